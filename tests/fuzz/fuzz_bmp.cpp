// BMP reader on arbitrary bytes, then the operations that walk the store.
#include <cstddef>
#include <cstdint>

#include "scene/obitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OBitmap b;
  if (b.LoadBmpFromMemory(data, size, "fuzz.bmp", true)) {
    OBitmap shared(b);
    b.SwapRedBlue();
    ORect r = {-3, 1, b.Width() + 5, b.Height() / 2};
    b.Fill(&r);
    b.ColorKeyToAlpha(-1);
    b.SwapRedBlue();
    volatile uint32_t sink = shared.PixelAt(shared.Width() - 1, 0) ^ b.PixelAt(0, b.Height() - 1);
    (void)sink;
  }
  return 0;
}

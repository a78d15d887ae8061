// TGA reader on arbitrary bytes, then the operations that walk the store.
#include <cstddef>
#include <cstdint>

#include "scene/obitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OBitmap b;
  if (b.LoadTgaFromMemory(data, size, "fuzz.tga")) {
    b.SetColorKey(-1);
    b.SwapRedBlue();
    b.Fill(nullptr);
    b.ColorKeyToAlpha(0x00FF00);
    volatile uint32_t sink = b.PixelAt(b.Width() - 1, b.Height() - 1);
    (void)sink;
  }
  return 0;
}

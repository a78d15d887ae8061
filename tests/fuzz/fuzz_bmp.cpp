// BMP reader on arbitrary bytes, then the operations that walk the store.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "scene/obitmap.h"
#include "scene/otexture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OBitmap b;
  if (b.LoadBmpFromMemory(data, size, "fuzz.bmp", true)) {
    OBitmap shared(b);
    b.SwapRedBlue();
    // The rectangle begins left of the bitmap and reaches past its right side, so Fill has to clip
    // it.
    ORect r = {-3, 1, b.Width() + 5, b.Height() / 2};
    b.Fill(&r);
    { std::unique_ptr<OTexture> t(CreateTextureFromBitmap(&b, 2, false)); }
    b.ColorKeyToAlpha(-1);
    { std::unique_ptr<OTexture> t(CreateTextureFromBitmap(&b, 2, true)); }
    b.SwapRedBlue();
    // Reading opposite corners of the copy and of b walks both stores to their ends, and the
    // volatile store keeps those reads from being dropped.
    volatile uint32_t sink = shared.PixelAt(shared.Width() - 1, 0) ^ b.PixelAt(0, b.Height() - 1);
    (void)sink;
  }
  return 0;
}

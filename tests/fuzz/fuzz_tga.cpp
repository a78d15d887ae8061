// TGA reader on arbitrary bytes, then the operations that walk the store.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "scene/obitmap.h"
#include "scene/otexture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OBitmap b;
  if (b.LoadTgaFromMemory(data, size, "fuzz.tga")) {
    b.SetColorKey(-1);
    b.SwapRedBlue();
    b.Fill(nullptr);
    { std::unique_ptr<OTexture> t(CreateTextureFromBitmap(&b, 2, false)); }
    b.ColorKeyToAlpha(0x00FF00);
    { std::unique_ptr<OTexture> t(CreateTextureFromBitmap(&b, 2, true)); }
    volatile uint32_t sink = b.PixelAt(b.Width() - 1, b.Height() - 1);
    (void)sink;
  }
  return 0;
}

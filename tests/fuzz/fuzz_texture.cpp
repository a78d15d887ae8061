// Texture chunks of .krz files on arbitrary bytes: the image sizes and pixel
// counts come from the file.
#include <cstddef>
#include <cstdint>

#include "foundation/ochunk.h"
#include "scene/otexture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OChunkReader reader;
  int n = reader.OpenMemory(data, size, "fuzz.krz");
  for (int i = 0; i < n && i < 4; ++i) {
    OTexture t;
    t.Load(&reader, i);
    if (t.image && t.image->pixels) {
      volatile unsigned char sink = t.image->pixels[t.image->PixelBytes() - 1];
      (void)sink;
    }
  }
  return 0;
}

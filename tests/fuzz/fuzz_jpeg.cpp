// Fuzz target of the JPEG decoder: any bytes, whole decoding, through both
// the line interface and the whole-picture form.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scene/ojpeg.h"
#include "scene/otexture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OJPEG_MemoryStream stream(data, size);
  TJPEG_Decoder decoder;
  bool begun = decoder.Begin(&stream) == 0;
  long pixels = static_cast<long>(decoder.GetWidth()) * decoder.GetHeight();
  if (begun) {
    // A header may promise up to 8192 x 8192 pixels from a few bytes; a
    // bounded number of lines keeps every run short while still reaching
    // the end of small pictures.
    int width = decoder.GetWidth();
    int budget = 4 * 1024 * 1024 / (width > 0 ? width : 1);
    void* line = nullptr;
    unsigned bytes = 0;
    uint32_t sum = 0;
    for (int i = 0; i < budget && decoder.Decode(&line, &bytes) == 0; ++i) {
      if (bytes != static_cast<unsigned>(width * decoder.GetBytesPerPixel())) __builtin_trap();
      const uint8_t* p = static_cast<const uint8_t*>(line);
      sum += p[0] + p[bytes - 1];
    }
    volatile uint32_t sink = sum;
    (void)sink;
  }
  if (begun && pixels <= 256 * 256) {
    OJpegImage image;
    int error = 0;
    DecodeJpegBuffer(data, size, &image, &error);
    // Into a texture, whose sizes are rounded down to powers of two.
    OJPEG_MemoryStream again(data, size);
    delete LoadJpegTexture(&again, "fuzz.jpg");
  }
  return 0;
}

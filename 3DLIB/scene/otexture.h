// Textures. OTexObject is the image as the renderer uploads it (size, pixel
// format, filter, pixel bytes, OpenGL name); OTexture is the render state
// that uses an image (wrap and coordinate-generation flags, environment
// mode, unit, optional matrices and colour). Several textures can share one
// image. LoadTexture builds a texture from an image file chosen by its
// extension.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/orefptr.h"
#include "scene/maths/omath.h"
#include "scene/o3dstate.h"

class OBitmap;
class OChunkReader;
class OChunkWriter;
class TJPEG_Stream;

// Pixel format codes of an image.
enum OTexFormat {
  kTexFormatGrey = 2,        // one-component JPEG
  kTexFormatGreyAlpha = 3,   // two-component JPEG
  kTexFormat8Bit = 4,        // 8-bit bitmaps
  kTexFormat16Bit = 8,       // 16-bit bitmaps
  kTexFormatRGB = 9,         // 24-bit bitmaps, RGB JPEG
  kTexFormatRGBA = 10,       // 32-bit bitmaps, four-component JPEG
};

// Bytes per pixel of a format code.
int TexFormatBytesPerPixel(int format);

class OTexObject {
 public:
  // imageFlags bits.
  enum : uint32_t {
    kFreePixelsAfterUpload = 1,
    kNeedsUpload = 2,
    kReleased = 8,
  };

  OTexObject() = default;
  OTexObject(const OTexObject&) = delete;
  OTexObject& operator=(const OTexObject&) = delete;
  virtual ~OTexObject();
  // Frees the pixels and, when the image has an OpenGL name, asks the
  // current renderer to delete it; leaves an image of no size.
  virtual void Release();

  // Pixel buffers are made with new[]: anyone replacing or dropping them
  // (the renderer after an upload) goes through these two.
  // AllocatePixels gives pitch * height zeroed bytes.
  bool AllocatePixels();
  void FreePixels();
  size_t PixelBytes() const { return pixels ? static_cast<size_t>(pitch) * height : 0; }

  int dimensions = 2;
  int format = kTexFormatRGB;
  int internalFormat = kTexFormatRGBA;
  uint32_t glName = 0;
  uint32_t imageFlags = 0;
  int16_t filter = 3;
  int16_t anisotropy = 0;
  float priority = 0.0f;
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  uint16_t bytesPerPixel = 0;
  int pitch = 0;
};

class OTexture : public virtual O3DState {
 public:
  // The flags every creator in the library passes.
  static constexpr uint64_t kDefaultFlags = 0x100000003ull;
  // Largest side an image is made with.
  static constexpr int kMaxSize = 16384;

  explicit OTexture(uint64_t flags = kDefaultFlags);
  OTexture(const OTexture& other);
  // An image of the bitmap's size (rounded down to powers of two) holding
  // its bottom-left part; the format follows the bitmap's depth.
  OTexture(OBitmap* bitmap, int dimensions, uint64_t flags);
  OTexture& operator=(const OTexture& other);
  ~OTexture() override;

  virtual int Save(OChunkWriter* writer, const char* name);
  virtual int Load(OChunkReader* reader, int index);
  // A new image (shared by no one) of the sizes rounded down to powers of
  // two; with allocate, zeroed pixels of pitch * height bytes.
  virtual void Create(int dimensions, int width, int height, int format, bool allocate);

  void Apply() override;
  void ResetImage();

  uint64_t flags;
  uint16_t unit = 0;
  ORefPtr<OTexObject> image;
  ORefPtr<OMatrix> texGenPlanes;
  ORefPtr<OMatrix> eyeMatrix;
  ORefPtr<OMatrix> textureMatrix;
  ORefPtr<OColor4> envColor;
};

// A new texture from a bitmap's pixels (red and blue of the bitmap swapped
// first when asked: the bitmap itself changes), or null when the bitmap
// holds no pixels. The caller owns the result.
OTexture* CreateTextureFromBitmap(OBitmap* bitmap, int dimensions, bool swapRedBlue);
// A new texture from a JPEG file, or null.
OTexture* LoadJpegTexture(const char* path);
// The same from any byte source; path only names the picture in the log.
OTexture* LoadJpegTexture(TJPEG_Stream* stream, const char* path);
// A new texture from a ".bmp", ".tga", ".jpg" or ".clp" file (extension in
// any case), or null.
OTexture* LoadTexture(const char* path, int dimensions, bool swapRedBlue);

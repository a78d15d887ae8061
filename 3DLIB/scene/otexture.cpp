/*
 * Builds and stores textures whose pixels live in a shared OTexObject. Create makes the image:
 * sizes are rounded down to powers of two, rows are padded to 4 bytes and the image is flagged for
 * upload. The bitmap constructor and the JPEG loader then fill its rows through CopyLineToRow,
 * bottom row first. LoadTexture picks a loader from the file extension. Save and Load write and
 * read a texture chunk with the image as a nested chunk, and Load rebuilds the image through
 * Create.
 */
#include "scene/otexture.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <typeinfo>

#include "foundation/ochunk.h"
#include "foundation/olog.h"
#include "render/orenderer.h"
#include "scene/obitmap.h"
#include "scene/oclip.h"
#include "scene/ojpeg.h"

// Maps the format codes to bytes per pixel. Grey (2) and 8-bit (4) give 1; grey-alpha (3) and
// 16-bit (8) give 2; RGB (9) gives 3. RGBA (10) and every code not listed give 4.
int TexFormatBytesPerPixel(int format) {
  switch (format) {
    case 1:
    case 2:
    case 4:
      return 1;
    case 3:
    case 5:
    case 8:
      return 2;
    case 6:
    case 9:
      return 3;
    default:
      return 4;
  }
}

// ---- image -------------------------------------------------------------

OTexObject::~OTexObject() { OTexObject::Release(); }

// imageFlags becomes just kReleased, dropping any other bits, and only when an OpenGL name
// existed. Width and height go to 0, so a later AllocatePixels refuses until the sizes are set
// again.
void OTexObject::Release() {
  FreePixels();
  if (glName != 0) {
    imageFlags = kReleased;
    if (gRenderer) gRenderer->DeleteTexture(this);
  }
  glName = 0;
  width = height = 0;
}

// Freeing first means a repeated call replaces the buffer rather than leaking it. The trailing ()
// zero-initialises every byte.
bool OTexObject::AllocatePixels() {
  FreePixels();
  if (width < 1 || height < 1 || pitch < 1) return false;
  pixels = new unsigned char[static_cast<size_t>(pitch) * height]();
  return true;
}

void OTexObject::FreePixels() {
  delete[] pixels;
  pixels = nullptr;
}

namespace {

// Copies one line of source pixels into a row of the image, clipped to both.
// Pixels of the image's own size (or of no whole byte count) go over as bytes;
// others one by one, keeping the leading channels.
void CopyLineToRow(OTexObject* img, int row, const unsigned char* src, size_t srcBytes, int srcBpp) {
  // Rows are pitch bytes apart, not width * bytesPerPixel. The pitch may include padding that is
  // never written.
  unsigned char* dst = img->pixels + static_cast<size_t>(row) * img->pitch;
  const int dstBpp = img->bytesPerPixel;
  if (srcBpp < 1 || srcBpp == dstBpp) {
    std::memcpy(dst, src, std::min(static_cast<size_t>(img->width) * dstBpp, srcBytes));
    return;
  }
  // For example, a 4-byte source into a 3-byte image copies the first 3 bytes of each pixel and
  // drops the fourth. A 1-byte source into a 3-byte image fills only the first byte and leaves the
  // rest zero.
  size_t pixels = std::min(static_cast<size_t>(img->width), srcBytes / static_cast<size_t>(srcBpp));
  size_t n = static_cast<size_t>(std::min(dstBpp, srcBpp));
  for (size_t x = 0; x < pixels; ++x) std::memcpy(dst + x * dstBpp, src + x * srcBpp, n);
}

}  // namespace

// ---- texture -------------------------------------------------------------

OTexture::OTexture(uint64_t f) : O3DState(true), flags(f) {}

// The default flags are only a starting value, because operator= overwrites them with the other
// texture's flags.
OTexture::OTexture(const OTexture& other) : O3DState(true), flags(kDefaultFlags) { *this = other; }

OTexture::OTexture(OBitmap* bitmap, int dimensions, uint64_t f) : O3DState(true), flags(f) {
  if (!bitmap) return;
  int bpp = bitmap->BitsPerPixel();
  // Any depth other than 8, 16 or 24 becomes RGBA. For example, a 300x200 24-bit bitmap gives a
  // 256x128 RGB image with pitch ((256*3*8+31)&~31)/8 = 768 bytes.
  int format = bpp == 8 ? kTexFormat8Bit : bpp == 16 ? kTexFormat16Bit : bpp == 24 ? kTexFormatRGB : kTexFormatRGBA;
  if (bitmap->Width() == 0 || bitmap->Height() == 0) return;
  Create(dimensions, bitmap->Width(), bitmap->Height(), format, true);
  OTexObject* img = image.Get();
  const OBitmapData* src = bitmap->data;
  // A depth that is not a whole number of bytes, such as 4 bits, gives srcBpp 0, so CopyLineToRow
  // copies plain bytes clipped to the row.
  if (!img || !img->pixels || !src->bits || src->pitch < 1) return;
  // Row by row, bottom row first on both sides, each with its own pitch: a
  // picture larger than the image gives its bottom-left part, and neither
  // buffer is left whatever the sizes.
  size_t srcRows = src->size / static_cast<size_t>(src->pitch);
  size_t rows = std::min<size_t>({static_cast<size_t>(img->height), static_cast<size_t>(src->height), srcRows});
  for (size_t r = 0; r < rows; ++r)
    CopyLineToRow(img, static_cast<int>(r), src->bits + r * src->pitch, static_cast<size_t>(src->pitch),
                  bpp % 8 == 0 ? bpp / 8 : 0);
}

OTexture& OTexture::operator=(const OTexture& other) {
  if (&other == this) return *this;
  // The enabled flag is copied only when both objects are exactly OTexture, not a derived type.
  if (typeid(*this) == typeid(OTexture) && typeid(other) == typeid(OTexture)) enabled = other.enabled;
  flags = other.flags;
  unit = other.unit;
  // The image pointer is copied, not the pixels, so both textures then share one image.
  image = other.image;
  texGenPlanes = other.texGenPlanes;
  eyeMatrix = other.eyeMatrix;
  textureMatrix = other.textureMatrix;
  envColor = other.envColor;
  return *this;
}

OTexture::~OTexture() { ResetImage(); }

// Drops only this texture's reference; other textures sharing the image keep it.
void OTexture::ResetImage() { image.Reset(nullptr); }

void OTexture::Apply() {
  if (gRenderer) gRenderer->SetTexture(this);
}

void OTexture::Create(int dimensions, int width, int height, int format, bool allocate) {
  // On a bad size the current image is left as it was.
  if (width < 1 || height < 1) {
    gLog.Error("Attempt to create texture with zero size");
    return;
  }
  // For example, 300x200 gives 256x128 and logs the rounding, while 20000 is first limited to
  // kMaxSize.
  int w = PowerOfTwoFloor(std::min(width, kMaxSize));
  int h = PowerOfTwoFloor(std::min(height, kMaxSize));
  if (w != width || h != height)
    gLog.Error("Attempt to create texture with size: %dx%d. Rounded down to power of 2: %dx%d\n", width, height, w,
               h);
  OTexObject* img = new OTexObject;
  img->dimensions = dimensions;
  img->width = w;
  img->height = h;
  img->format = format;
  img->internalFormat = format;
  img->bytesPerPixel = static_cast<uint16_t>(TexFormatBytesPerPixel(format));
  // Rows are padded to a multiple of 4 bytes. A 1-pixel-wide RGB row gives (24+31)&~31 = 32 bits,
  // so 4 bytes.
  img->pitch = ((w * img->bytesPerPixel * 8 + 31) & ~31) / 8;
  img->imageFlags = OTexObject::kFreePixelsAfterUpload | OTexObject::kNeedsUpload;
  // Replaces this texture's image reference. A previous image shared elsewhere stays with its
  // other holders.
  image.Reset(img);
  if (allocate) img->AllocatePixels();
}

// ---- loading by extension -----------------------------------------------

OTexture* CreateTextureFromBitmap(OBitmap* bitmap, int dimensions, bool swapRedBlue) {
  // A bitmap without pixel bits gives null, and in that case no red-blue swap is made.
  if (!bitmap || !bitmap->GetBits()) return nullptr;
  if (swapRedBlue) bitmap->SwapRedBlue();
  return new OTexture(bitmap, dimensions, OTexture::kDefaultFlags);
}

OTexture* LoadJpegTexture(const char* path) {
  OJPEG_FileStream stream;
  if (!path || !stream.Open(path)) return nullptr;
  OTexture* texture = LoadJpegTexture(&stream, path);
  // The stream is closed whether or not decoding succeeded.
  stream.Close();
  return texture;
}

OTexture* LoadJpegTexture(TJPEG_Stream* stream, const char* path) {
  if (!path) path = "";
  TJPEG_Decoder decoder;
  if (decoder.Begin(stream) != 0 || decoder.GetError() != 0 || decoder.GetWidth() == 0 ||
      decoder.GetHeight() == 0) {
    // A failed start with no error code is reported as a progressive file.
    if (decoder.GetError() != 0)
      gLog.Error("LoadJpegTexture: %s can't be decoded (error %d)", path, decoder.GetError());
    else
      gLog.Error("LoadJpegTexture: %s is a progressive JPEG file, which is not supported", path);
    return nullptr;
  }
  int format;
  switch (decoder.GetComponentCount()) {
    case 1: format = kTexFormatGrey; break;
    case 2: format = kTexFormatGreyAlpha; break;
    case 3: format = kTexFormatRGB; break;
    case 4: format = kTexFormatRGBA; break;
    // A component count outside 1 to 4 returns null without a log entry.
    default: return nullptr;
  }
  OTexture* texture = new OTexture(OTexture::kDefaultFlags);
  texture->Create(2, decoder.GetWidth(), decoder.GetHeight(), format, true);
  OTexObject* img = texture->image.Get();
  if (!img || !img->pixels) {
    delete texture;
    return nullptr;
  }
  // The first line (the top of the picture) goes to the last row, so the
  // image ends up bottom row first. A picture larger than the image (sizes
  // rounded down to powers of two) gives its top-left part.
  const int decodedBpp = decoder.GetBytesPerPixel();
  // For example, a 640x480 JPEG gives a 512x256 image. Its first 256 lines fill rows 255 down to
  // 0, each clipped to 512 pixels, and the remaining lines are never decoded.
  int row = 0;
  void* line = nullptr;
  unsigned lineBytes = 0;
  int result = 0;
  while (row < img->height && (result = decoder.Decode(&line, &lineBytes)) == 0) {
    CopyLineToRow(img, img->height - 1 - row, static_cast<const unsigned char*>(line), lineBytes, decodedBpp);
    ++row;
  }
  // A picture whose data break off is refused rather than shown in part.
  if (result < 0) {
    gLog.Error("LoadJpegTexture: %s can't be decoded (error %d)", path, decoder.GetError());
    delete texture;
    return nullptr;
  }
  return texture;
}

namespace {

bool SameText(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

OTexture* LoadTexture(const char* path, int dimensions, bool swapRedBlue) {
  if (!path) return nullptr;
  // The extension runs from the last dot, so "a.tar.bmp" is read as ".bmp". A path like
  // "dir.v/file" gives "/file" and returns null.
  const char* dot = std::strrchr(path, '.');
  if (!dot) return nullptr;
  std::string ext(dot);
  if (SameText(ext, ".bmp")) {
    OBitmap bitmap;
    if (!bitmap.LoadFromFile(path, false)) return nullptr;
    // The bitmap is local, but the texture copies its rows into its own image buffer, so the
    // result outlives it.
    return CreateTextureFromBitmap(&bitmap, dimensions, swapRedBlue);
  }
  if (SameText(ext, ".tga")) {
    OBitmap bitmap;
    if (!bitmap.LoadFromTgaFile(path)) return nullptr;
    // TGA pixels are already red, green, blue.
    return CreateTextureFromBitmap(&bitmap, dimensions, false);
  }
  // JPEG textures are always two-dimensional and keep the decoder's channel order. dimensions and
  // swapRedBlue are not used for them.
  if (SameText(ext, ".jpg")) return LoadJpegTexture(path);
  if (SameText(ext, ".clp")) {
    OClip clip;
    if (!clip.LoadFromFile(path)) return nullptr;
    // The clip's own first frame is used. Failing that, the first frame of the first sequence that
    // has frames.
    OBitmap* frame = clip.frames.empty() ? nullptr : clip.frames.front();
    for (size_t i = 0; !frame && i < clip.sequences.size(); ++i)
      if (!clip.sequences[i]->frames.empty()) frame = clip.sequences[i]->frames.front();
    if (!frame) return nullptr;
    if (swapRedBlue) frame->SwapRedBlue();
    if (frame->data->mask) frame->ColorKeyToAlpha(-1);
    // The swap and colour keying are already done on the frame, so CreateTextureFromBitmap is told
    // not to swap again.
    return CreateTextureFromBitmap(frame, dimensions, false);
  }
  return nullptr;
}

// ---- persistence ---------------------------------------------------------

namespace {

// Field ids of a texture chunk and of its nested image chunk.
enum {
  kFieldEnabled = 0,
  kFieldFlags = 1,
  kFieldUnit = 2,
  kFieldTextureMatrix = 11,
  kFieldEnvColor = 12,
  kFieldImage = 13,
  kFieldTexGenPlanes = 15,
  kImageFilter = 3,
  kImageInternalFormat = 4,
  kImageFormat = 5,
  kImageWidth = 8,
  kImageHeight = 9,
  kImagePixels = 10,
  kImageFlags = 16,
  kImageAnisotropy = 17,
  kImageDimensions = 18,
};

// Each type code is a chunk kind combined by OR with a flag bit.
const int kTypeImageRef = kChunkFlagByReference | kChunkClassImage;
const int kTypeMatrixRef = kChunkFlagByReference | kChunkMatrix;
const int kTypeColourRef = kChunkFlagByReference | kChunkColour;
const int kTypeByteArray = kChunkFlagArray | kChunkInt;

// The pitch and size Create gives an image of these sizes and format.
size_t CreatedImageBytes(int width, int height, int format) {
  if (width < 1 || height < 1) return 0;
  int w = PowerOfTwoFloor(std::min(width, OTexture::kMaxSize));
  int h = PowerOfTwoFloor(std::min(height, OTexture::kMaxSize));
  size_t pitch = ((static_cast<size_t>(w) * TexFormatBytesPerPixel(format) * 8 + 31) & ~size_t(31)) / 8;
  return pitch * static_cast<size_t>(h);
}

}  // namespace

// Writes enabled as one byte, then flags and unit. The image follows as a reference field and a
// nested image chunk, and the pixels are written only when a buffer exists. The matrices and
// colour are written only when set. eyeMatrix and priority are not written. Returns the writer's
// EndChunk result, or 0 for a null writer.
int OTexture::Save(OChunkWriter* writer, const char* name) {
  if (!writer) return 0;
  writer->BeginChunk(kChunkClassTexture, name, this);
  unsigned char on = enabled ? 1 : 0;
  writer->WriteField1(kChunkInt, kFieldEnabled, &on, 1);
  writer->WriteField8(kChunkInt, kFieldFlags, &flags, 1);
  writer->WriteField2(kChunkInt, kFieldUnit, &unit, 1);
  if (OTexObject* img = image.Get()) {
    writer->WriteField(kTypeImageRef, kFieldImage, nullptr, 1, 1);
    writer->BeginChunk(kChunkClassImage, nullptr, img);
    int32_t dimensions = img->dimensions, format = img->format, width = img->width, height = img->height;
    writer->WriteField4(kChunkInt, kImageDimensions, &dimensions, 1);
    writer->WriteField4(kChunkInt, kImageFormat, &format, 1);
    writer->WriteField4(kChunkInt, kImageWidth, &width, 1);
    writer->WriteField4(kChunkInt, kImageHeight, &height, 1);
    if (img->pixels)
      writer->WriteField1(kTypeByteArray, kImagePixels, img->pixels, static_cast<int>(img->PixelBytes()));
    writer->WriteField2(kChunkInt, kImageFilter, &img->filter, 1);
    writer->WriteField2(kChunkInt, kImageAnisotropy, &img->anisotropy, 1);
    int32_t internalFormat = img->internalFormat;
    uint32_t imageFlags = img->imageFlags;
    writer->WriteField4(kChunkInt, kImageInternalFormat, &internalFormat, 1);
    writer->WriteField4(kChunkInt, kImageFlags, &imageFlags, 1);
    writer->EndChunk();
  }
  if (textureMatrix) writer->WriteField64(kTypeMatrixRef, kFieldTextureMatrix, textureMatrix->m, 1);
  if (texGenPlanes) writer->WriteField64(kTypeMatrixRef, kFieldTexGenPlanes, texGenPlanes->m, 1);
  if (envColor) {
    float c[4] = {envColor->r, envColor->g, envColor->b, envColor->a};
    writer->WriteField16(kTypeColourRef, kFieldEnvColor, c, 1);
  }
  return writer->EndChunk();
}

int OTexture::Load(OChunkReader* reader, int index) {
  // The image is dropped before anything is checked, so a failed load still leaves the texture
  // without one.
  ResetImage();
  if (!reader || !reader->BeginChunk(kChunkClassTexture, index, this)) return 0;
  int count = 0;
  // A field that is missing, or that fails to read, leaves the current value.
  if (reader->FindField(kChunkInt, kFieldEnabled, &count) == 1) {
    unsigned char on = 0;
    if (reader->ReadField1(&on, 1) == 1) enabled = on != 0;
  }
  if (reader->FindField(kChunkInt, kFieldFlags, &count) == 1) {
    uint64_t f = 0;
    if (reader->ReadField8(&f, 1) == 1) flags = f;
  }
  if (reader->FindField(kChunkInt, kFieldUnit, &count) == 1) {
    uint16_t u = 0;
    if (reader->ReadField2(&u, 1) == 1) unit = u;
  }
  // The nested image chunk belongs to an object of its own.
  if (reader->FindField(kTypeImageRef, kFieldImage, &count) == 1 &&
      reader->BeginChunk(kChunkClassImage, 0, &image)) {
    // Defaults for fields absent from the file: a 2D RGB image of no size.
    int32_t dimensions = 2, width = 0, height = 0, format = kTexFormatRGB;
    if (reader->FindField(kChunkInt, kImageDimensions, &count) == 1) reader->ReadField4(&dimensions, 1);
    if (reader->FindField(kChunkInt, kImageFormat, &count) > 0) reader->ReadField4(&format, 1);
    if (reader->FindField(kChunkInt, kImageWidth, &count) > 0) reader->ReadField4(&width, 1);
    if (reader->FindField(kChunkInt, kImageHeight, &count) > 0) reader->ReadField4(&height, 1);
    int pixelCount = reader->FindField(kChunkInt, kImagePixels, &count);
    if (pixelCount <= 0) {
      // With no pixel field, the image is made without pixels. A width or height below 1 makes
      // Create log and leave no image at all.
      Create(dimensions, width, height, format, false);
    } else if (width >= 1 && height >= 1) {
      // Pixels are taken only when the file holds exactly the image's bytes;
      // otherwise the image is made without any.
      bool fits = static_cast<size_t>(pixelCount) == CreatedImageBytes(width, height, format);
      // Stored pixels with a bad width or height skip Create entirely. A count that does not match
      // CreatedImageBytes makes an image without pixels and leaves the field unread.
      Create(dimensions, width, height, format, fits);
      if (fits && image && image->pixels) {
        reader->ReadField1(image->pixels, pixelCount);
      }
    }
    if (OTexObject* img = image.Get()) {
      int16_t s = 0;
      int32_t v = 0;
      if (reader->FindField(kChunkInt, kImageFilter, &count) == 1 && reader->ReadField2(&s, 1) == 1) img->filter = s;
      if (reader->FindField(kChunkInt, kImageAnisotropy, &count) == 1 && reader->ReadField2(&s, 1) == 1)
        img->anisotropy = s;
      if (reader->FindField(kChunkInt, kImageInternalFormat, &count) == 1 && reader->ReadField4(&v, 1) == 1)
        img->internalFormat = v;
      // A stored imageFlags value replaces the upload flags Create set.
      if (reader->FindField(kChunkInt, kImageFlags, &count) > 0 && reader->ReadField4(&v, 1) == 1)
        img->imageFlags = static_cast<uint32_t>(v);
    }
    reader->EndChunk();
  }
  if (reader->FindField(kChunkMatrix, kFieldTextureMatrix, &count) > 0) {
    OMatrix m;
    // A matrix or colour is replaced only after a successful read; otherwise any existing one is
    // kept.
    if (reader->ReadField64(m.m, 1) == 1) textureMatrix.Reset(new OMatrix(m));
  }
  if (reader->FindField(kChunkMatrix, kFieldTexGenPlanes, &count) > 0) {
    OMatrix m;
    if (reader->ReadField64(m.m, 1) == 1) texGenPlanes.Reset(new OMatrix(m));
  }
  if (reader->FindField(kChunkColour, kFieldEnvColor, &count) == 1) {
    float c[4] = {0, 0, 0, 0};
    if (reader->ReadField16(c, 1) == 1) envColor.Reset(new OColor4(c[0], c[1], c[2], c[3]));
  }
  return reader->EndChunk();
}

/*
 * Keeps CPU-side pictures in reference-counted pixel stores and converts them to and from BMP and
 * TGA bytes. An OBitmap points at one OBitmapData. Assign and copies share a store by counting,
 * and ReleaseData deletes it once the count drops below one. Create and the loaders go through
 * AllocateStore, which first swaps in a fresh store, so a bitmap still holds some store after a
 * failed call. BMP loading decodes into a top-down BGR ODecodedImage and then copies into memory
 * rows, while TGA loading copies straight into memory rows. Saving walks picture rows through
 * RowAt into top-down arrays that EncodeBmp or EncodeTga turn into file bytes for the platform
 * layer.
 */
#include "scene/obitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/oplatform.h"
#include "foundation/olog.h"

namespace {

// Bytes per row rounded up to a multiple of four, computed in 64 bits so a wide row cannot
// overflow before the division. Example: width 3 at 24 bits gives 72 + 31 = 103, masked to 96
// bits, which is 12 bytes.
int RowBytes(int width, int bitsPerPixel) {
  return static_cast<int>(((static_cast<int64_t>(width) * bitsPerPixel + 31) & ~int64_t(31)) / 8);
}

// Little-endian readers and writers for the file headers. Wr32 writes the low half first, so
// 0x11223344 becomes bytes 44 33 22 11.
uint16_t Rd16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Rd32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Wr16(std::vector<unsigned char>& v, uint32_t x) {
  v.push_back(static_cast<unsigned char>(x));
  v.push_back(static_cast<unsigned char>(x >> 8));
}
void Wr32(std::vector<unsigned char>& v, uint32_t x) {
  Wr16(v, x & 0xFFFF);
  Wr16(v, x >> 16);
}

// Opens through the platform layer and reads everything; false when the
// file cannot be opened or read.
bool ReadFileBytes(const char* path, std::vector<unsigned char>* out) {
  if (!path) return false;
  return platform::ReadWholeFile(path, out);
}

}  // namespace

// ---- store -------------------------------------------------------------

OBitmapData::~OBitmapData() {
  std::free(bits);
  std::free(mask);
  // glName: texture names of stores are never made in this library (textures
  // copy their pixels out of bitmaps), so there is nothing to delete here.
}

// Sizes the mask from the store's width and height, so those must already be set. Example: 4 x 3
// gives 12 + 4 + 1 = 17 bytes.
bool OBitmapData::AllocateMask(unsigned char value) {
  if (width < 1 || height < 1) return false;
  size_t n = static_cast<size_t>(width) * height + width + 1;
  unsigned char* m = static_cast<unsigned char*>(std::malloc(n));
  if (!m) return false;
  std::memset(m, value, n);
  // The old mask is freed only after the new one exists, so a failed allocation leaves the
  // previous mask and maskSize as they were.
  std::free(mask);
  mask = m;
  maskSize = n;
  return true;
}

// ---- bitmap ------------------------------------------------------------

OBitmap::OBitmap() : data(new OBitmapData) { Reset(); }

// A 24-bit picture filled with white (fill -1).
OBitmap::OBitmap(int width, int height) : data(new OBitmapData) {
  Reset();
  Create(width, height, -1, 24);
}

// Starts with its own fresh store so that Assign has one to release; Assign then drops that store
// and shares the other bitmap's.
OBitmap::OBitmap(const OBitmap& other) : data(new OBitmapData) {
  Reset();
  Assign(&other);
}

OBitmap::~OBitmap() { ReleaseData(); }

// Leaves data null, so every caller must install another store before anything reads through data.
void OBitmap::ReleaseData() {
  if (data && --data->refCount < 1) delete data;
  data = nullptr;
}

void OBitmap::Reset() {
  stepMode = stepTarget = stepArg = 0;
  stepDX = stepDY = 0;
  tag = 0;
  fillColor = 0xFFFFFF;
  colorKey = -1;
}

// Copies the store, tag, colour key and origin only. fillColor and the step fields keep this
// bitmap's values.
bool OBitmap::Assign(const OBitmap* other) {
  if (!other) return false;
  if (other == this) return true;
  if (other->data != data) {
    OBitmapData* shared = other->data;
    // The shared store is counted before this bitmap's own store is released.
    shared->refCount++;
    ReleaseData();
    data = shared;
  }
  tag = other->tag;
  colorKey = other->colorKey;
  originX = other->originX;
  originY = other->originY;
  return true;
}

// The old store is dropped and an empty one installed before any check. A false return therefore
// leaves an empty store with no bits, not the previous picture.
bool OBitmap::AllocateStore(int width, int height, int bitsPerPixel) {
  ReleaseData();
  data = new OBitmapData;
  if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize) return false;
  if (bitsPerPixel < 1 || bitsPerPixel > 32) return false;
  int pitch = RowBytes(width, bitsPerPixel);
  // One row beyond the picture is allocated (the spare row), and calloc zeroes every byte,
  // including the padding and any alpha byte.
  size_t size = static_cast<size_t>(pitch) * (static_cast<size_t>(height) + 1);
  unsigned char* bits = static_cast<unsigned char*>(std::calloc(size, 1));
  if (!bits) return false;
  data->bits = bits;
  data->size = size;
  data->width = width;
  data->height = height;
  data->bitsPerPixel = bitsPerPixel;
  data->pitch = pitch;
  return true;
}

bool OBitmap::Create(int width, int height, int fill, uint16_t bitsPerPixel) {
  if (!AllocateStore(width, height, bitsPerPixel)) return false;
  // -1 stands for white. Any other value is used as given, low byte first in memory.
  fillColor = fill == -1 ? 0xFFFFFFu : static_cast<uint32_t>(fill);
  Fill(nullptr);
  return true;
}

// Rect coordinates are picture coordinates from the top-left. They are clipped to the picture, and
// an empty or inverted rectangle writes nothing. Example: {2, 1, 5, 3} on a 4-wide picture fills x
// 2..3 of rows 1..2.
void OBitmap::Fill(const ORect* rect) {
  OBitmapData* d = data;
  if (!d->bits) return;
  int bytes = d->bitsPerPixel / 8;
  // Only whole-byte colour pixels take a fill colour.
  if (d->bitsPerPixel != 24 && d->bitsPerPixel != 32) return;
  int x0 = 0, y0 = 0, x1 = d->width, y1 = d->height;
  if (rect) {
    x0 = std::max(rect->left, 0);
    y0 = std::max(rect->top, 0);
    x1 = std::min(rect->right, d->width);
    y1 = std::min(rect->bottom, d->height);
  }
  if (x0 >= x1 || y0 >= y1) return;
  // Only three bytes per pixel are written, so the fourth byte of a 32-bit pixel keeps whatever it
  // held.
  unsigned char c0 = fillColor & 0xFF, c1 = (fillColor >> 8) & 0xFF, c2 = (fillColor >> 16) & 0xFF;
  for (int y = y0; y < y1; ++y) {
    unsigned char* row = d->bits + static_cast<size_t>(d->pitch) * (d->height - 1 - y);
    for (int x = x0; x < x1; ++x) {
      unsigned char* p = row + static_cast<size_t>(x) * bytes;
      p[0] = c0;
      p[1] = c1;
      p[2] = c2;
    }
  }
}

// Any key other than -1 is stored as given. -1 means the key is taken from the picture's top-left
// pixel.
void OBitmap::SetColorKey(int key) {
  if (key != -1) {
    colorKey = key;
    return;
  }
  const OBitmapData* d = data;
  // Every store row holds at least 4 bytes, so three bytes at a row's start
  // are always inside it.
  if (!d->bits || d->height < 1 || d->pitch < 3) {
    colorKey = -1;
    return;
  }
  // Memory row height - 1 is picture row 0, so this is the top-left pixel, packed as byte0 | byte1
  // << 8 | byte2 << 16.
  const unsigned char* p = d->bits + static_cast<size_t>(d->pitch) * (d->height - 1);
  colorKey = static_cast<int>((p[0] | (p[1] << 8) | (p[2] << 16)) & 0xFFFFFF);
}

unsigned char* OBitmap::GetBits() { return data->bits; }

// Drawing into bitmaps writes the store directly; there is no drawing
// context to select, so BeginDraw only tells whether there are pixels.
bool OBitmap::BeginDraw() {
  EndDraw();
  return data->bits != nullptr;
}

void OBitmap::EndDraw() { savedObject = nullptr; }

// Swaps bytes 0 and 2 of each pixel in place. Memory rows are walked directly, since row order
// does not matter for a per-pixel swap. Rows shorter than pitch skip their padding by restarting
// from the row start.
void OBitmap::SwapRedBlue() {
  OBitmapData* d = data;
  if (!d->bits || (d->bitsPerPixel != 24 && d->bitsPerPixel != 32)) return;
  int bytes = d->bitsPerPixel / 8;
  for (int r = 0; r < d->height; ++r) {
    unsigned char* p = d->bits + static_cast<size_t>(d->pitch) * r;
    for (int x = 0; x < d->width; ++x, p += bytes) std::swap(p[0], p[2]);
  }
}

// Replaces the picture with a 32-bit copy whose fourth byte is alpha. With key -1 the key is the
// top-left pixel, as in SetColorKey.
bool OBitmap::ColorKeyToAlpha(int key) {
  SetColorKey(key);
  if (fillColor > 0xFFFFFF) fillColor = 0xFFFFFFFFu;
  OBitmapData* old = data;
  if (!old->bits || (old->bitsPerPixel != 24 && old->bitsPerPixel != 32)) return false;
  // Keep the old store alive while the new one is made.
  old->refCount++;
  int width = old->width, height = old->height;
  int oldBytes = old->bitsPerPixel / 8;
  int oldPitch = old->pitch;
  // Create releases old through ReleaseData. Because of the extra count above, old stays readable
  // and is deleted only at the final decrement, and only if no other bitmap shares it.
  bool ok = Create(width, height, static_cast<int>(fillColor), 32);
  if (ok) {
    OBitmapData* d = data;
    // The old mask is used only when it covers at least one byte per pixel. It is read by memory
    // row, with a mask byte of 255 giving alpha 0.
    bool useMask = old->mask && old->maskSize >= static_cast<size_t>(width) * height;
    for (int r = 0; r < height; ++r) {
      const unsigned char* src = old->bits + static_cast<size_t>(oldPitch) * r;
      unsigned char* dst = d->bits + static_cast<size_t>(d->pitch) * r;
      const unsigned char* m = useMask ? old->mask + static_cast<size_t>(width) * r : nullptr;
      for (int x = 0; x < width; ++x, src += oldBytes, dst += 4) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        if (m) {
          dst[3] = static_cast<unsigned char>(255 - m[x]);
        } else {
          int colour = src[0] | (src[1] << 8) | (src[2] << 16);
          // Without a mask, a pixel is transparent (alpha 0) only when its three bytes equal
          // colorKey exactly. A key of -1 matches no pixel, so all alpha is 255.
          dst[3] = colour == colorKey ? 0 : 255;
        }
      }
    }
    d->bitsPerPixel = 32;
  }
  if (--old->refCount < 1) delete old;
  return ok;
}

bool OBitmap::LoadFromFile(const char* path, bool keyFromCorner) {
  std::vector<unsigned char> file;
  // A failed read leaves an empty buffer, which DecodeBmp rejects because it is shorter than 26
  // bytes, so the failure is logged as "can't open".
  if (!ReadFileBytes(path, &file)) file.clear();
  return LoadBmpFromMemory(file.data(), file.size(), path, keyFromCorner);
}

bool OBitmap::LoadBmpFromMemory(const unsigned char* file, size_t size, const char* name, bool keyFromCorner) {
  ODecodedImage img;
  if (!DecodeBmp(file, size, &img)) {
    gLog.Error("OBitmap::LoadFromFile: can't open %s", name ? name : "");
    return false;
  }
  // The store is always 24-bit, whatever the file's depth. The white fill is then fully
  // overwritten by the decoded rows.
  if (!Create(img.width, img.height, -1, 24)) return false;
  OBitmapInfo& info = data->bitmapInfo;
  info.bmType = 0;
  info.bmWidth = img.width;
  info.bmHeight = img.height;
  // bitmapInfo records the file's row bytes and bit depth, not those of the store, whose pitch is
  // recomputed for 24 bits.
  info.bmWidthBytes = img.fileRowBytes;
  info.bmPlanes = 1;
  info.bmBitsPixel = static_cast<uint16_t>(img.fileBitsPerPixel);
  info.bmBits = nullptr;
  size_t rowBytes = static_cast<size_t>(img.width) * 3;
  for (int y = 0; y < img.height; ++y) {
    // Decoded row y counts from the top, so it goes to memory row height - 1 - y. Only width * 3
    // bytes are copied, and the row padding stays zero.
    std::memcpy(data->bits + static_cast<size_t>(data->pitch) * (img.height - 1 - y),
                img.bgr.data() + rowBytes * y, rowBytes);
  }
  if (keyFromCorner) SetColorKey(-1);
  return true;
}

bool OBitmap::LoadFromTgaFile(const char* path) {
  const char* name = path ? path : "";
  std::vector<unsigned char> file;
  if (!ReadFileBytes(path, &file)) {
    gLog.Error("OBitmap::LoadFromTgaFile: can't open %s", name);
    return false;
  }
  return LoadTgaFromMemory(file.data(), file.size(), name);
}

bool OBitmap::LoadTgaFromMemory(const unsigned char* file, size_t size, const char* name) {
  if (!name) name = "";
  // 18 bytes is the fixed TGA header size.
  if (!file || size < 18) {
    gLog.Error("OBitmap::LoadFromTgaFile: Cant read header");
    return false;
  }
  const unsigned char* header = file;
  static const unsigned char kTrueColour[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  static const unsigned char kGrey[12] = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The first 12 header bytes must match exactly: no id field, no colour map, image type 2 (true
  // colour) or 3 (grey), and zero colour-map and origin fields. Run-length coded types are
  // rejected here.
  if (std::memcmp(header, kTrueColour, 12) != 0 && std::memcmp(header, kGrey, 12) != 0) {
    gLog.Error("OBitmap::LoadFromTgaFile: %s has unrecognized image type %d", name, header[2]);
    return false;
  }
  int depth = header[16];
  if ((header[2] == 2 && depth != 24 && depth != 32) || (header[2] == 3 && depth != 8)) {
    gLog.Error("OBitmap::LoadFromTgaFile: %s : has wrong color depth", name);
    return false;
  }
  // Reset clears the tag and step fields, restores white fill, and sets colorKey to -1 before
  // loading.
  Reset();
  int width = Rd16(header + 12);
  int height = Rd16(header + 14);
  int bytes = depth / 8;
  size_t rowBytes = static_cast<size_t>(width) * bytes;
  // Sizes are checked against the file before anything is allocated.
  bool ok = width >= 1 && height >= 1 && width <= kMaxSize && height <= kMaxSize &&
            rowBytes * height <= size - 18;
  if (!ok || !AllocateStore(width, height, depth)) {
    // On failure the bitmap is left with an empty store that remembers only the requested depth.
    ReleaseData();
    data = new OBitmapData;
    data->bitsPerPixel = depth;
    gLog.Write("OBitmap::LoadFromTgaFile:  %s can't read data", name);
    return false;
  }
  // Rows are kept bottom row first: files whose descriptor says the first
  // row is the top one are turned over.
  bool topFirst = (header[17] & 0x20) != 0;
  const unsigned char* pixels = file + 18;
  for (int r = 0; r < height; ++r) {
    // TGA rows are bottom first by default, which matches memory order, so file row r is memory
    // row r unless the descriptor bit flips it.
    int memRow = topFirst ? height - 1 - r : r;
    unsigned char* dst = data->bits + static_cast<size_t>(data->pitch) * memRow;
    std::memcpy(dst, pixels + rowBytes * r, rowBytes);
    if (bytes >= 3) {
      // File pixels are blue, green, red. The swap leaves red, green, blue in memory, which is the
      // order SaveToTgaFile expects to undo.
      for (int x = 0; x < width; ++x, dst += bytes) std::swap(dst[0], dst[2]);
    }
  }
  return true;
}

uint32_t OBitmap::PixelAt(int x, int y) const {
  const unsigned char* row = RowAt(y);
  if (!row || x < 0 || x >= data->width) return 0;
  // Depths below 8 bits are read as one byte per pixel, and at most four bytes are packed.
  // Example: 24-bit bytes 10 20 30 give 0x302010.
  int bytes = std::max(1, data->bitsPerPixel / 8);
  const unsigned char* p = row + static_cast<size_t>(x) * bytes;
  uint32_t v = 0;
  for (int i = 0; i < bytes && i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}

const unsigned char* OBitmap::RowAt(int y) const {
  const OBitmapData* d = data;
  if (!d->bits || y < 0 || y >= d->height) return nullptr;
  return d->bits + static_cast<size_t>(d->pitch) * (d->height - 1 - y);
}

bool OBitmap::SaveToTgaFile(const char* path) const {
  const OBitmapData* d = data;
  int bpp = d->bitsPerPixel;
  if (!path || !d->bits || (bpp != 8 && bpp != 24 && bpp != 32)) return false;
  int bytes = bpp / 8;
  // Gathers the picture into top-down, unpadded rows, swapping bytes 0 and 2 back to blue, green,
  // red for the file.
  std::vector<unsigned char> rows(static_cast<size_t>(d->width) * d->height * bytes);
  unsigned char* out = rows.data();
  for (int y = 0; y < d->height; ++y) {
    const unsigned char* src = RowAt(y);
    for (int x = 0; x < d->width; ++x, src += bytes, out += bytes) {
      std::memcpy(out, src, bytes);
      if (bytes >= 3) std::swap(out[0], out[2]);
    }
  }
  // With topLeftOrigin false, EncodeTga writes the bottom row first, which is the loader's default
  // order.
  std::vector<unsigned char> file = EncodeTga(d->width, d->height, bpp, rows.data(), false);
  return !file.empty() && platform::WriteFileAtomically(path, file.data(), file.size());
}

bool OBitmap::SaveToBmpFile(const char* path) const { return SaveToBmpFile(path, OBmpWriteOptions()); }

bool OBitmap::SaveToBmpFile(const char* path, const OBmpWriteOptions& options) const {
  const OBitmapData* d = data;
  int bpp = d->bitsPerPixel;
  if (!path || !d->bits || (bpp != 8 && bpp != 24 && bpp != 32)) return false;
  int inBytes = bpp / 8;
  // 8-bit stores are expanded to grey triples, so only 32-bit stores produce 4 bytes per pixel.
  // Whether the fourth byte is written depends on options.bitsPerPixel.
  int outBytes = bpp == 32 ? 4 : 3;
  std::vector<unsigned char> rows(static_cast<size_t>(d->width) * d->height * outBytes);
  unsigned char* out = rows.data();
  for (int y = 0; y < d->height; ++y) {
    const unsigned char* src = RowAt(y);
    for (int x = 0; x < d->width; ++x, src += inBytes, out += outBytes) {
      if (inBytes == 1) {
        out[0] = out[1] = out[2] = src[0];
      } else {
        std::memcpy(out, src, outBytes);
      }
    }
  }
  std::vector<unsigned char> file = EncodeBmp(d->width, d->height, outBytes, rows.data(), options);
  return !file.empty() && platform::WriteFileAtomically(path, file.data(), file.size());
}

// ---- BMP ----------------------------------------------------------------

namespace {

struct ChannelMask {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  // Finds the lowest set bit as the shift and counts the run of set bits above it. Example: 0x03E0
  // gives shift 5 and bits 5. Bits above a gap in the mask are not counted.
  void Set(uint32_t m) {
    mask = m;
    shift = 0;
    bits = 0;
    if (!m) return;
    while (!((m >> shift) & 1u)) ++shift;
    uint32_t v = m >> shift;
    while (bits < 32 && ((v >> bits) & 1u)) ++bits;
  }
  // Scales a channel to 0..255. Wider channels keep their top 8 bits, and narrower ones are
  // rounded proportionally. Example with 5 bits: 31 gives (7905 + 15) / 31 = 255 and 16 gives 4095
  // / 31 = 132.
  unsigned char Extract(uint32_t px) const {
    if (!bits) return 0;
    uint32_t v = (px & mask) >> shift;
    if (bits > 8) return static_cast<unsigned char>(v >> (bits - 8));
    if (bits == 8) return static_cast<unsigned char>(v);
    uint32_t top = (1u << bits) - 1;
    return static_cast<unsigned char>(((v & top) * 255 + top / 2) / top);
  }
};

// Run-length pictures are bounded by pixel count, not by the file size.
const size_t kMaxRlePixels = size_t(1) << 22;

}  // namespace

bool DecodeBmp(const unsigned char* data, size_t size, ODecodedImage* out) {
  // 26 bytes covers the 14-byte file header plus the smallest (12-byte) info header.
  if (!data || !out || size < 14 + 12) return false;
  if (data[0] != 'B' || data[1] != 'M') return false;
  uint32_t offBits = Rd32(data + 10);
  uint32_t headerSize = Rd32(data + 14);
  // The info header must fit in the file after the file header, so every fixed header field read
  // below is inside the buffer.
  if (headerSize < 12 || headerSize > size - 14) return false;
  const unsigned char* h = data + 14;
  int64_t width, height;
  int bpp;
  uint32_t compression = 0, coloursUsed = 0;
  size_t paletteEntry = 4;
  bool core = headerSize == 12;
  if (core) {
    // Core headers hold 16-bit unsigned sizes, so they can never be negative or top-down.
    width = Rd16(h + 4);
    height = Rd16(h + 6);
    bpp = Rd16(h + 10);
    paletteEntry = 3;
  } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 64 ||
             headerSize == 108 || headerSize == 124) {
    width = static_cast<int32_t>(Rd32(h + 4));
    height = static_cast<int32_t>(Rd32(h + 8));
    bpp = Rd16(h + 14);
    compression = Rd32(h + 16);
    coloursUsed = Rd32(h + 32);
  } else {
    return false;
  }
  // A negative height in an info header means rows are stored from the top down.
  bool topDown = height < 0;
  if (topDown) height = -height;
  if (width < 1 || height < 1 || width > OBitmap::kMaxSize || height > OBitmap::kMaxSize) return false;

  // Which pixel layout.
  bool rle = false;
  ChannelMask red, green, blue;
  size_t afterHeader = 14 + static_cast<size_t>(headerSize);
  switch (compression) {
    case 0:  // plain
      if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
      // Plain 16-bit pixels use the 5-5-5 layout with the top bit ignored.
      if (bpp == 16) {
        red.Set(0x7C00);
        green.Set(0x03E0);
        blue.Set(0x001F);
      }
      break;
    case 1:  // run-length, 8 bits
      if (bpp != 8 || topDown) return false;
      rle = true;
      break;
    case 2:  // run-length, 4 bits
      if (bpp != 4 || topDown) return false;
      rle = true;
      break;
    case 3:    // bit fields
    case 6: {  // bit fields with alpha
      // Masks are read from the header when it is at least 52 bytes long. Otherwise they follow
      // the 40-byte header as three masks, or four with alpha, and the palette and pixels are then
      // expected after them.
      if ((bpp != 16 && bpp != 32) || core || headerSize == 64) return false;
      const unsigned char* m;
      if (headerSize >= 52) {
        m = h + 40;
      } else {
        size_t count = compression == 6 ? 16 : 12;
        if (afterHeader + count > size) return false;
        m = data + afterHeader;
        afterHeader += count;
      }
      red.Set(Rd32(m));
      green.Set(Rd32(m + 4));
      blue.Set(Rd32(m + 8));
      break;
    }
    default:
      return false;
  }

  // The palette, bounded by the depth and by the file.
  std::vector<unsigned char> palette;  // 3 bytes per entry: blue, green, red
  size_t entries = 0;
  if (bpp <= 8) {
    size_t most = size_t(1) << bpp;
    // coloursUsed of 0 means the full palette for the depth, and larger values are capped.
    // Example: 8 bits with coloursUsed 300 gives 256.
    entries = coloursUsed && !core ? std::min<size_t>(coloursUsed, most) : most;
    // The palette must lie in the file, in front of the pixels.
    size_t room = size - afterHeader;
    // A pixel offset that points past the palette's start limits the room for palette entries. An
    // offset out of range is left to the check after the palette.
    if (offBits >= afterHeader && offBits <= size) room = std::min<size_t>(room, offBits - afterHeader);
    entries = std::min(entries, room / paletteEntry);
    if (!entries) return false;
    // The table always has 2^bpp entries. Indices beyond those read from the file stay zero and
    // decode as black.
    palette.resize(most * 3, 0);
    for (size_t i = 0; i < entries; ++i) {
      const unsigned char* e = data + afterHeader + i * paletteEntry;
      palette[i * 3 + 0] = e[0];
      palette[i * 3 + 1] = e[1];
      palette[i * 3 + 2] = e[2];
    }
  }
  if (offBits < afterHeader || offBits > size) return false;
  const unsigned char* pixels = data + offBits;
  size_t available = size - offBits;

  int w = static_cast<int>(width), ht = static_cast<int>(height);
  size_t total = static_cast<size_t>(w) * ht;
  if (rle && total > kMaxRlePixels) return false;
  size_t stride = static_cast<size_t>(RowBytes(w, bpp));
  // Plain pixels must fit in full, padded rows. Run-length data is instead bounded by
  // kMaxRlePixels and read only as far as the bytes allow.
  if (!rle && stride * ht > available) return false;

  out->width = w;
  out->height = ht;
  out->fileBitsPerPixel = bpp;
  out->fileRowBytes = static_cast<int>(stride);
  out->bgr.assign(total * 3, 0);
  auto put = [&](int x, int fileRow, const unsigned char* bgr) {
    // File row 0 is the bottom row unless the file is top-down. Output rows always count from the
    // top.
    int y = topDown ? fileRow : ht - 1 - fileRow;
    unsigned char* p = out->bgr.data() + (static_cast<size_t>(y) * w + x) * 3;
    p[0] = bgr[0];
    p[1] = bgr[1];
    p[2] = bgr[2];
  };

  if (rle) {
    // Rows bottom up; pixels that the stream never reaches stay black.
    const unsigned char* p = pixels;
    const unsigned char* end = pixels + available;
    int x = 0, row = 0;
    // Writes one palette entry at the cursor and advances it. Pixels past the row's end are
    // dropped, and x stays at w until an end-of-line code.
    auto paint = [&](int index) {
      if (x < w && row < ht) put(x, row, &palette[static_cast<size_t>(index) * 3]);
      if (x < w) ++x;
    };
    while (end - p >= 2 && row < ht) {
      int count = p[0], value = p[1];
      p += 2;
      if (count > 0) {
        for (int i = 0; i < count; ++i) {
          if (bpp == 8) paint(value);
          else paint((i & 1) ? (value & 0x0F) : (value >> 4));
        }
      } else if (value == 0) {  // end of line
        x = 0;
        ++row;
      } else if (value == 1) {  // end of picture
        break;
      } else if (value == 2) {  // move
        if (end - p < 2) break;
        // The move code adds its first byte to x, clamped to the width, and its second byte to the
        // row count (rows go upward).
        x = std::min(x + p[0], w);
        row += p[1];
        p += 2;
      } else {  // literal run
        int n = value;
        size_t bytes = bpp == 8 ? static_cast<size_t>(n) : (static_cast<size_t>(n) + 1) / 2;
        // Literal runs are padded to an even byte count. Example: 5 pixels at 4 bits need 3 bytes
        // and skip 4.
        size_t padded = (bytes + 1) & ~size_t(1);
        // A literal run that would read past the data ends decoding. Whatever was painted so far
        // is kept, and the call still returns true.
        if (static_cast<size_t>(end - p) < bytes) break;
        for (int i = 0; i < n; ++i) {
          if (bpp == 8) paint(p[i]);
          else paint((i & 1) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4));
        }
        p += std::min(padded, static_cast<size_t>(end - p));
      }
    }
    return true;
  }

  for (int row = 0; row < ht; ++row) {
    const unsigned char* src = pixels + stride * row;
    for (int x = 0; x < w; ++x) {
      unsigned char bgr[3];
      switch (bpp) {
        case 1:
        case 4:
        case 8: {
          int perByte = 8 / bpp;
          int byte = src[x / perByte];
          // Pixels are packed from the high bits down. Example at 4 bits: x = 1 uses shift 8 - 4 *
          // 2 = 0, which is the low nibble.
          int shift = 8 - bpp * (x % perByte + 1);
          int index = (byte >> shift) & ((1 << bpp) - 1);
          std::memcpy(bgr, &palette[static_cast<size_t>(index) * 3], 3);
          break;
        }
        case 16:
        case 32: {
          uint32_t px = bpp == 16 ? Rd16(src + x * 2) : Rd32(src + x * 4);
          // Plain 32-bit pixels are taken as stored bytes blue, green, red, and the fourth byte is
          // ignored.
          if (bpp == 32 && compression == 0) {
            bgr[0] = src[x * 4];
            bgr[1] = src[x * 4 + 1];
            bgr[2] = src[x * 4 + 2];
          } else {
            bgr[0] = blue.Extract(px);
            bgr[1] = green.Extract(px);
            bgr[2] = red.Extract(px);
          }
          break;
        }
        default:  // 24
          std::memcpy(bgr, src + x * 3, 3);
          break;
      }
      put(x, row, bgr);
    }
  }
  return true;
}

std::vector<unsigned char> EncodeBmp(int width, int height, int bytesPerPixel,
                                     const unsigned char* pixels, const OBmpWriteOptions& options) {
  std::vector<unsigned char> file;
  int bpp = options.bitsPerPixel;
  if (!pixels || width < 1 || height < 1 || width > OBitmap::kMaxSize || height > OBitmap::kMaxSize ||
      (bytesPerPixel != 3 && bytesPerPixel != 4) || (bpp != 8 && bpp != 24 && bpp != 32))
    return file;
  std::vector<uint32_t> colours;  // palette of an 8-bit file, 0xRRGGBB
  std::vector<unsigned char> indices;
  // Builds a palette in first-seen order with a linear search, giving up as soon as a 257th
  // distinct colour appears.
  if (bpp == 8) {
    indices.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < indices.size(); ++i) {
      const unsigned char* p = pixels + i * bytesPerPixel;
      // c packs blue, green, red from the low byte up, so Wr32 writes palette entries as blue,
      // green, red, 0, as the format expects.
      uint32_t c = p[0] | (p[1] << 8) | (p[2] << 16);
      auto it = std::find(colours.begin(), colours.end(), c);
      if (it == colours.end()) {
        if (colours.size() == 256) return file;
        colours.push_back(c);
        it = colours.end() - 1;
      }
      indices[i] = static_cast<unsigned char>(it - colours.begin());
    }
  }
  uint32_t stride = static_cast<uint32_t>(RowBytes(width, bpp));
  uint32_t paletteBytes = static_cast<uint32_t>(colours.size()) * 4;
  uint32_t offBits = 14 + 40 + paletteBytes;
  uint32_t imageBytes = stride * static_cast<uint32_t>(height);
  file.reserve(offBits + imageBytes);
  file.push_back('B');
  file.push_back('M');
  Wr32(file, offBits + imageBytes);
  Wr32(file, 0);
  Wr32(file, offBits);
  Wr32(file, 40);
  Wr32(file, static_cast<uint32_t>(width));
  // A top-down file stores a negative height and its rows from the top. Otherwise the bottom row
  // is written first.
  Wr32(file, static_cast<uint32_t>(options.topDown ? -height : height));
  Wr16(file, 1);
  Wr16(file, static_cast<uint32_t>(bpp));
  Wr32(file, 0);
  Wr32(file, imageBytes);
  // 2835 pixels per metre, about 72 per inch, for both resolutions.
  Wr32(file, 2835);
  Wr32(file, 2835);
  Wr32(file, static_cast<uint32_t>(colours.size()));
  Wr32(file, 0);
  for (uint32_t c : colours) Wr32(file, c);
  for (int r = 0; r < height; ++r) {
    int y = options.topDown ? r : height - 1 - r;
    size_t start = file.size();
    for (int x = 0; x < width; ++x) {
      size_t i = static_cast<size_t>(y) * width + x;
      const unsigned char* p = pixels + i * bytesPerPixel;
      if (bpp == 8) {
        file.push_back(indices[i]);
      } else {
        file.insert(file.end(), p, p + 3);
        // 32-bit files take the fourth input byte when there is one, and 0 otherwise.
        if (bpp == 32) file.push_back(bytesPerPixel == 4 ? p[3] : 0);
      }
    }
    // Pads each row with zeros to the 4-byte stride.
    file.resize(start + stride, 0);
  }
  return file;
}

// ---- TGA ----------------------------------------------------------------

std::vector<unsigned char> EncodeTga(int width, int height, int depth, const unsigned char* pixels,
                                     bool topLeftOrigin) {
  std::vector<unsigned char> file;
  // Width and height must fit the header's 16-bit fields.
  if (!pixels || width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF ||
      (depth != 8 && depth != 24 && depth != 32))
    return file;
  size_t rowBytes = static_cast<size_t>(width) * (depth / 8);
  file.reserve(18 + rowBytes * height);
  unsigned char header[18] = {0};
  header[2] = depth == 8 ? 3 : 2;
  header[12] = width & 0xFF;
  header[13] = (width >> 8) & 0xFF;
  header[14] = height & 0xFF;
  header[15] = (height >> 8) & 0xFF;
  header[16] = static_cast<unsigned char>(depth);
  // Descriptor bits 0-3 give 8 alpha bits for 32-bit pictures, and bit 5 marks the first file row
  // as the top one.
  header[17] = static_cast<unsigned char>((depth == 32 ? 8 : 0) | (topLeftOrigin ? 0x20 : 0));
  file.insert(file.end(), header, header + 18);
  for (int r = 0; r < height; ++r) {
    // Without topLeftOrigin the rows are written bottom row first, so the top-down input is read
    // from its last row upward.
    int y = topLeftOrigin ? r : height - 1 - r;
    const unsigned char* src = pixels + rowBytes * y;
    file.insert(file.end(), src, src + rowBytes);
  }
  return file;
}

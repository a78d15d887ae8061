// CPU-side pictures: a shared pixel store with a fill colour, a colour key,
// an optional 8-bit alpha mask and the step record used by clip frames.
// Rows are stored bottom row first: picture row y (from the top) is memory
// row height - 1 - y. Stores made by Create have one spare row above the
// picture (memory row height) that is never part of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Size record of a loaded BMP (the classic 24-byte bitmap record).
struct OBitmapInfo {
  int32_t bmType = 0;
  int32_t bmWidth = 0;
  int32_t bmHeight = 0;
  int32_t bmWidthBytes = 0;
  uint16_t bmPlanes = 0;
  uint16_t bmBitsPixel = 0;
  void* bmBits = nullptr;
};

// A rectangle, right and bottom exclusive.
struct ORect {
  int left, top, right, bottom;
};

// How EncodeBmp writes a picture.
struct OBmpWriteOptions {
  int bitsPerPixel = 24;  // 8 (palette built from the colours), 24 or 32
  bool topDown = false;   // negative height, rows from the top
};

// The shared pixel store.
struct OBitmapData {
  unsigned char* bits = nullptr;  // pixel bytes, owned
  unsigned char* mask = nullptr;  // width * height + width + 1 bytes, owned
  int width = 0;
  int height = 0;
  int bitsPerPixel = 24;
  int pitch = 0;
  void* dib = nullptr;            // never set here: stores live on the heap
  OBitmapInfo bitmapInfo;
  uint32_t glName = 0;
  int refCount = 1;
  size_t size = 0;                // bytes allocated at bits
  size_t maskSize = 0;            // bytes allocated at mask

  OBitmapData() = default;
  OBitmapData(const OBitmapData&) = delete;
  OBitmapData& operator=(const OBitmapData&) = delete;
  ~OBitmapData();

  // Replaces the mask with one of width * height + width + 1 bytes of the
  // given value; false when the picture has no size.
  bool AllocateMask(unsigned char value);
};

class OBitmap {
 public:
  // Largest width and height the readers and Create accept.
  static constexpr int kMaxSize = 16384;

  OBitmap();
  OBitmap(int width, int height);
  OBitmap(const OBitmap& other);
  OBitmap& operator=(const OBitmap& other) {
    Assign(&other);
    return *this;
  }
  virtual ~OBitmap();

  void Reset();
  bool Assign(const OBitmap* other);
  bool Create(int width, int height, int fillColor, uint16_t bitsPerPixel);
  void Fill(const ORect* rect = nullptr);
  void SetColorKey(int key);
  unsigned char* GetBits();
  bool BeginDraw();
  void EndDraw();
  void SwapRedBlue();
  bool ColorKeyToAlpha(int key);
  bool LoadFromFile(const char* path, bool keyFromCorner);
  bool LoadFromTgaFile(const char* path);
  // The readers on bytes in memory; name is used in the log lines.
  bool LoadBmpFromMemory(const unsigned char* file, size_t size, const char* name, bool keyFromCorner);
  bool LoadTgaFromMemory(const unsigned char* file, size_t size, const char* name);

  // Writers, each the inverse of its loader: SaveToTgaFile takes the memory
  // bytes as the TGA loader leaves them (red, green, blue[, alpha], or grey),
  // SaveToBmpFile as the BMP loader leaves them (blue, green, red; a 32-bit
  // store keeps its fourth byte, an 8-bit one is written as grey). False when
  // there is nothing to write or the file cannot be written; the file is
  // replaced atomically.
  bool SaveToTgaFile(const char* path) const;
  bool SaveToBmpFile(const char* path, const OBmpWriteOptions& options) const;
  bool SaveToBmpFile(const char* path) const;

  // Convenience readers of one pixel of the picture (x, y from the top-left),
  // bytes in memory order packed little-endian; 0 outside the picture.
  uint32_t PixelAt(int x, int y) const;
  // Start of picture row y (from the top), or null outside the picture.
  const unsigned char* RowAt(int y) const;

  int Width() const { return data->width; }
  int Height() const { return data->height; }
  int BitsPerPixel() const { return data->bitsPerPixel; }
  int Pitch() const { return data->pitch; }

  OBitmapData* data;
  int originX = 0;
  int originY = 0;
  uint32_t fillColor = 0xFFFFFF;
  int tag = 0;
  int stepMode = 0;
  int stepTarget = 0;
  int stepArg = 0;
  int stepDX = 0;
  int stepDY = 0;
  void* savedObject = nullptr;
  int colorKey = -1;

 private:
  void ReleaseData();
  // Takes a fresh store of width x height at bitsPerPixel with a spare row;
  // false when the sizes are out of range.
  bool AllocateStore(int width, int height, int bitsPerPixel);
};

// ---- image file codecs --------------------------------------------------
// A decoded picture: 3 bytes per pixel (blue, green, red), rows from the top
// row down, no padding.
struct ODecodedImage {
  int width = 0;
  int height = 0;
  int fileBitsPerPixel = 0;
  int fileRowBytes = 0;
  std::vector<unsigned char> bgr;
};

// Reads a BMP held in memory: core and info headers (up to the latest
// version), 1, 4 and 8-bit palettes, 16 and 32 bits (plain or with bit
// fields), 24 bits, run-length coded 4 and 8 bits, both row orders. False
// for anything malformed, truncated or out of range.
bool DecodeBmp(const unsigned char* data, size_t size, ODecodedImage* out);

// Encodes a picture given as rows from the top down, 3 bytes per pixel
// (blue, green, red) or 4 with alpha (blue, green, red, alpha).
// Empty result when the picture cannot be encoded (an 8-bit picture with
// more than 256 colours, bad sizes).
std::vector<unsigned char> EncodeBmp(int width, int height, int bytesPerPixel,
                                     const unsigned char* topDownPixels,
                                     const OBmpWriteOptions& options = OBmpWriteOptions());

// Encodes an uncompressed TGA: depth 24 or 32 (type 2, pixels blue, green,
// red[, alpha]) or 8 (type 3, grey). Pixels are given as rows from the top
// down with depth / 8 bytes each; the file's rows are written bottom row
// first unless topLeftOrigin is set (descriptor bit 5).
std::vector<unsigned char> EncodeTga(int width, int height, int depth,
                                     const unsigned char* topDownPixels,
                                     bool topLeftOrigin = false);

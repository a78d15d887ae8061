/*
 * Tests OBitmap: creating the pixel store, filling, colour keys, conversion to 32 bits with alpha,
 * the red-blue swap, and one store shared by several bitmaps through a reference count. It then
 * tests the TGA reader and writer and the BMP decoder. Their input comes from EncodeTga and
 * EncodeBmp or is laid out byte by byte, including damaged and hostile files. Fixture files go in
 * bitmap_fixtures under the working directory. Memory rows are bottom-up while PixelAt counts from
 * the top, as the tests that touch raw rows show.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "log_watch.h"
#include "platform/oplatform.h"
#include "scene/obitmap.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A small picture with a distinct colour per pixel, rows from the top,
// blue-green-red.
Bytes Picture(int w, int h, int bytes = 3) {
  // Each colour byte depends on x or y, so a swapped row or column shows up as a wrong colour. For
  // example, x=1, y=0 gives blue 30, green 200, red 8. Four-byte pictures add the pixel index as
  // alpha.
  Bytes p;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      p.push_back(static_cast<unsigned char>(10 + x * 20));  // blue
      p.push_back(static_cast<unsigned char>(200 - y * 30));  // green
      p.push_back(static_cast<unsigned char>(x * 7 + y * 50 + 1));  // red
      if (bytes == 4) p.push_back(static_cast<unsigned char>(x + y * w));
    }
  return p;
}

// Packs blue into the low byte and red into bits 16-23, the layout PixelAt returns for 24-bit
// bitmaps once its top byte is masked off.
uint32_t Bgr(const Bytes& pic, int w, int x, int y, int bytes = 3) {
  const unsigned char* p = &pic[(static_cast<size_t>(y) * w + x) * bytes];
  return p[0] | (p[1] << 8) | (p[2] << 16);
}

std::string FixtureDir() {
  // mkdir fails harmlessly when the directory already exists; the result is not checked.
  mkdir("bitmap_fixtures", 0755);
  return "bitmap_fixtures/";
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  // An ASSERT in a void helper only returns from the helper; the calling test goes on.
  ASSERT_TRUE(platform::WriteFileAtomically(path, bytes.data(), bytes.size())) << path;
}

// Every pixel of a 24-bit bitmap equals the picture's colour.
void ExpectPicture(const OBitmap& b, const Bytes& pic, int w, int h, const char* what) {
  ASSERT_EQ(w, b.Width()) << what;
  ASSERT_EQ(h, b.Height()) << what;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(Bgr(pic, w, x, y), b.PixelAt(x, y) & 0xFFFFFF) << what << " at " << x << "," << y;
}

// BMP fields are little-endian, so the low byte is appended first.
void Le16(Bytes& v, uint32_t x) {
  v.push_back(x & 0xFF);
  v.push_back((x >> 8) & 0xFF);
}
void Le32(Bytes& v, uint32_t x) {
  Le16(v, x & 0xFFFF);
  Le16(v, x >> 16);
}

// A BMP with a 40-byte (or larger) info header, laid out by hand.
Bytes HandBmp(int w, int h, int bpp, uint32_t compression, const std::vector<uint32_t>& palette,
              const Bytes& pixelData, const std::vector<uint32_t>& masks = {}, uint32_t headerSize = 40) {
  // With a 40-byte header the masks follow it and move the pixel offset. With a larger header the
  // masks sit in its first four slots, and the header is zero-padded to its size. Example: a
  // 40-byte header with a 4-entry palette gives offset 14 + 40 + 16 = 70.
  Bytes v;
  uint32_t extra = headerSize == 40 ? static_cast<uint32_t>(masks.size()) * 4 : 0;
  uint32_t off = 14 + headerSize + extra + static_cast<uint32_t>(palette.size()) * 4;
  v.push_back('B');
  v.push_back('M');
  Le32(v, off + static_cast<uint32_t>(pixelData.size()));
  Le32(v, 0);
  Le32(v, off);
  Le32(v, headerSize);
  Le32(v, static_cast<uint32_t>(w));
  Le32(v, static_cast<uint32_t>(h));
  Le16(v, 1);
  Le16(v, static_cast<uint32_t>(bpp));
  Le32(v, compression);
  Le32(v, static_cast<uint32_t>(pixelData.size()));
  Le32(v, 2835);
  Le32(v, 2835);
  Le32(v, static_cast<uint32_t>(palette.size()));
  Le32(v, 0);
  if (headerSize > 40) {
    for (size_t i = 0; i < 4; ++i) Le32(v, i < masks.size() ? masks[i] : 0);
    v.resize(14 + headerSize, 0);
  } else {
    for (uint32_t m : masks) Le32(v, m);
  }
  for (uint32_t c : palette) Le32(v, c);
  v.insert(v.end(), pixelData.begin(), pixelData.end());
  return v;
}

// ---- store and drawing -----------------------------------------------------

TEST(Bitmap, CreateMakesAWhitePictureWithASpareRow) {
  OBitmap b;
  // A fill of -1 gives white. A 3-pixel row is 9 bytes, padded to 12, and the store holds 12 × 3
  // bytes.
  ASSERT_TRUE(b.Create(3, 2, -1, 24));
  EXPECT_EQ(12, b.Pitch());
  EXPECT_EQ(36u, b.data->size);  // three rows: the picture and the spare one
  EXPECT_EQ(0xFFFFFFu, b.fillColor);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(0xFFFFFFu, b.PixelAt(x, y));
  // Five 3-byte pixels take 15 bytes, padded to a pitch of 16.
  OBitmap sized(5, 4);
  EXPECT_EQ(16, sized.Pitch());
  EXPECT_EQ(0xFFFFFFu, sized.PixelAt(4, 3));
}

TEST(Bitmap, CreateRefusesSizesOutOfRange) {
  OBitmap b;
  // Zero, negative and just-over-limit sizes are refused in either dimension. GetBits stays null,
  // so BeginDraw has nothing to draw into.
  for (int s : {0, -1, OBitmap::kMaxSize + 1}) {
    EXPECT_FALSE(b.Create(s, 4, -1, 24)) << s;
    EXPECT_FALSE(b.Create(4, s, -1, 24)) << s;
    EXPECT_EQ(nullptr, b.GetBits());
  }
  EXPECT_FALSE(b.BeginDraw());
}

TEST(Bitmap, FillClipsTheRectangle) {
  OBitmap b;
  ASSERT_TRUE(b.Create(3, 2, 0, 24));
  b.fillColor = 0x123456;
  // The rectangle's right edge is clipped to the width of 3. Only row 0 from x=1 is filled, so its
  // last two values are exclusive ends.
  ORect r = {1, 0, 10, 1};
  b.Fill(&r);
  EXPECT_EQ(0u, b.PixelAt(0, 0));
  EXPECT_EQ(0x123456u, b.PixelAt(1, 0));
  EXPECT_EQ(0x123456u, b.PixelAt(2, 0));
  for (int x = 0; x < 3; ++x) EXPECT_EQ(0u, b.PixelAt(x, 1));
  // memory order is the colour's low byte first
  EXPECT_EQ(0x56, b.RowAt(0)[3]);
  // Zero width: nothing is filled, even though the bottom reaches past the picture.
  ORect empty = {2, 1, 2, 5};
  b.fillColor = 0xFFFFFF;
  b.Fill(&empty);
  EXPECT_EQ(0u, b.PixelAt(2, 1));
}

TEST(Bitmap, ColorKeyFromTheTopLeftPixel) {
  OBitmap b;
  ASSERT_TRUE(b.Create(2, 2, 0xFF0000, 24));
  unsigned char* topLeft = b.GetBits() + b.Pitch() * 1;  // memory row height - 1
  topLeft[0] = 0x00;
  topLeft[1] = 0xFF;
  topLeft[2] = 0x00;
  // -1 takes the key from the top-left pixel. Its bytes 00 FF 00 read as 0x00FF00. Any other value
  // is kept as given.
  b.SetColorKey(-1);
  EXPECT_EQ(0x00FF00, b.colorKey);
  b.SetColorKey(0x123);
  EXPECT_EQ(0x123, b.colorKey);
}

TEST(Bitmap, ColorKeyToAlphaWithoutAndWithMask) {
  OBitmap b;
  ASSERT_TRUE(b.Create(3, 2, 0x00FF00, 24));
  ORect r = {0, 0, 1, 1};
  b.fillColor = 0x0000FF;
  b.Fill(&r);  // pixel (0,0) differs from the key
  // The bitmap becomes 32 bits with a pitch of 3 × 4 = 12. Pixels equal to the key get alpha 0 and
  // keep their colour; the rest get alpha 0xFF.
  ASSERT_TRUE(b.ColorKeyToAlpha(0x00FF00));
  EXPECT_EQ(32, b.BitsPerPixel());
  EXPECT_EQ(12, b.Pitch());
  EXPECT_EQ(0xFF0000FFu, b.PixelAt(0, 0));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      if (x || y) {
        EXPECT_EQ(0x0000FF00u, b.PixelAt(x, y)) << x << "," << y;
      }
    }

  OBitmap m;
  ASSERT_TRUE(m.Create(2, 2, 0x00FF00, 24));
  // With a mask, alpha is 255 minus the mask byte and the key colour is ignored: mask 200 gives
  // 55, mask 0 gives 255.
  ASSERT_TRUE(m.data->AllocateMask(0));
  m.data->mask[1] = 200;  // memory row 0 = bottom picture row, x = 1
  ASSERT_TRUE(m.ColorKeyToAlpha(0x00FF00));
  EXPECT_EQ(255u, m.PixelAt(0, 0) >> 24);  // mask 0 gives opaque even on the key colour
  EXPECT_EQ(55u, m.PixelAt(1, 1) >> 24);
  EXPECT_EQ(255u, m.PixelAt(0, 1) >> 24);
}

TEST(Bitmap, SwapRedBlueOnThreeAndFourBytePixels) {
  OBitmap b;
  ASSERT_TRUE(b.Create(3, 1, 0x010203, 24));
  // At 3 bytes per pixel, bytes 0 and 2 swap: 0x010203 becomes 0x030201. After conversion to 32
  // bits (key 0 matches nothing, so all pixels are opaque), a second swap restores it with alpha
  // 0xFF.
  b.SwapRedBlue();
  EXPECT_EQ(0x030201u, b.PixelAt(2, 0));
  ASSERT_TRUE(b.ColorKeyToAlpha(0));
  b.SwapRedBlue();
  EXPECT_EQ(0xFF010203u, b.PixelAt(1, 0));
}

TEST(Bitmap, SharedStoreOutlivesOneHolder) {
  OBitmap* a = new OBitmap(2, 2);
  a->tag = 7;
  a->colorKey = 0x10;
  a->originX = 3;
  a->originY = 4;
  a->stepMode = 5;
  // The copy shares the store and raises its count to 2. It copies tag, key and origin, but not
  // the step mode.
  OBitmap b(*a);
  EXPECT_EQ(a->data, b.data);
  EXPECT_EQ(2, b.data->refCount);
  EXPECT_EQ(7, b.tag);
  EXPECT_EQ(0x10, b.colorKey);
  EXPECT_EQ(3, b.originX);
  EXPECT_EQ(4, b.originY);
  EXPECT_EQ(0, b.stepMode);  // the step record is not copied
  // Assigning a bitmap to itself succeeds without touching the count; a null source is refused.
  EXPECT_TRUE(b.Assign(&b));
  EXPECT_EQ(2, b.data->refCount);
  // Deleting one holder drops the count to 1, and the other still reads the pixels.
  delete a;
  EXPECT_EQ(1, b.data->refCount);
  EXPECT_EQ(0xFFFFFFu, b.PixelAt(1, 1));
  EXPECT_FALSE(b.Assign(nullptr));
  OBitmap c(1, 1);
  // c gives up its own 1 × 1 store and takes b's.
  c = b;
  EXPECT_EQ(c.data, b.data);
}

// ---- TGA -------------------------------------------------------------------

TEST(BitmapTga, TrueColourAndGreyInBothRowOrders) {
  // Each case writes a TGA with EncodeTga, loads it, checks every pixel, then saves it again and
  // compares the files.
  std::string dir = FixtureDir();
  struct Case {
    int w, h, depth;
    bool topLeft;
  } cases[] = {
      {4, 2, 24, false}, {4, 2, 24, true}, {3, 3, 24, false}, {1, 2, 24, true},
      {2, 3, 32, false}, {3, 2, 32, true}, {4, 4, 8, false},  {3, 2, 8, true}, {1, 1, 8, false},
  };
  for (const Case& c : cases) {
    int bytes = c.depth / 8;
    Bytes pic;
    if (bytes == 1) {
      // Grey pictures get one distinct byte per pixel; colour depths use Picture.
      for (int i = 0; i < c.w * c.h; ++i) pic.push_back(static_cast<unsigned char>(i * 17 + 3));
    } else {
      pic = Picture(c.w, c.h, bytes);
    }
    // Size, depth and row order are part of the name, so every case has its own fixture.
    std::string path = dir + "t" + std::to_string(c.w) + std::to_string(c.h) + std::to_string(c.depth) +
                       (c.topLeft ? "top" : "bottom") + ".tga";
    WriteFile(path, EncodeTga(c.w, c.h, c.depth, pic.data(), c.topLeft));
    OBitmap b;
    ASSERT_TRUE(b.LoadFromTgaFile(path.c_str())) << path;
    EXPECT_EQ(c.w, b.Width());
    EXPECT_EQ(c.h, b.Height());
    EXPECT_EQ(c.depth, b.BitsPerPixel());
    // Pitch is the row's bits rounded up to 32: 3 pixels at 24 bits is 72 bits, rounded to 96,
    // which is 12 bytes.
    EXPECT_EQ(((c.w * c.depth + 31) & ~31) / 8, b.Pitch()) << path;
    EXPECT_GE(b.data->size, static_cast<size_t>(b.Pitch()) * c.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const unsigned char* p = &pic[(static_cast<size_t>(y) * c.w + x) * bytes];
        // Grey reads back as the byte itself. Colour comes back with the file's blue-green-red
        // order reversed and alpha on top.
        uint32_t want;
        if (bytes == 1) want = p[0];
        else if (bytes == 3) want = p[2] | (p[1] << 8) | (p[0] << 16);  // red first in memory
        else want = p[2] | (p[1] << 8) | (p[0] << 16) | (static_cast<uint32_t>(p[3]) << 24);
        ASSERT_EQ(want, b.PixelAt(x, y)) << path << " at " << x << "," << y;
      }
    // The loaded store is laid out like any other: the writer gives the same file back.
    std::string again = path + ".again.tga";
    ASSERT_TRUE(b.SaveToTgaFile(again.c_str()));
    Bytes first, second;
    ASSERT_TRUE(platform::ReadWholeFile(path, &first));
    ASSERT_TRUE(platform::ReadWholeFile(again, &second));
    // Byte equality is checked only for bottom-first sources. A top-first source must give the
    // same pixels, but its saved file is not compared.
    if (!c.topLeft) {
      EXPECT_EQ(first, second) << path;
    }
  }
}

TEST(BitmapTga, RefusesWhatItDoesNotRead) {
  std::string dir = FixtureDir();
  Bytes pic = Picture(2, 2);
  Bytes good = EncodeTga(2, 2, 24, pic.data());
  struct Case {
    const char* name;
    int offset;  // byte to change, -1 none
    int value;
    size_t keep;  // bytes of the file kept (0 = all)
  } cases[] = {
      {"rle", 2, 10, 0},          {"colourmapped", 2, 1, 0}, {"hasid", 0, 5, 0},
      {"hasmap", 1, 1, 0},        {"originx", 8, 1, 0},      {"depth16", 16, 16, 0},
      {"grey24", 2, 3, 0},        {"zerowidth", 12, 0, 0},   {"short", -1, 0, 10},
      {"truncated", -1, 0, 18 + 11}, {"headeronly", -1, 0, 18},
  };
  for (const Case& c : cases) {
    Bytes f = good;
    // Offsets are in the standard 18-byte TGA header: 0 ID length, 1 colour-map type, 2 image
    // type, 8 x origin, 12 width, 16 depth.
    if (c.offset >= 0) f[c.offset] = static_cast<unsigned char>(c.value);
    if (c.keep) f.resize(c.keep);
    std::string path = dir + c.name + ".tga";
    WriteFile(path, f);
    OBitmap b;
    EXPECT_FALSE(b.LoadFromTgaFile(path.c_str())) << c.name;
  }
  // The log says why, in the reader's words.
  struct Logged {
    const char* name;
    std::string line;
    bool error;
  } logged[] = {
      {"rle", "OBitmap::LoadFromTgaFile: " + dir + "rle.tga has unrecognized image type 10", true},
      {"depth16", "OBitmap::LoadFromTgaFile: " + dir + "depth16.tga : has wrong color depth", true},
      {"short", "OBitmap::LoadFromTgaFile: Cant read header", true},
      {"truncated", "OBitmap::LoadFromTgaFile:  " + dir + "truncated.tga can't read data", false},
      {"missing", "OBitmap::LoadFromTgaFile: can't open " + dir + "missing.tga", true},
  };
  // A fresh LogWatch for each load, so each one sees only that load's lines. The loop rereads the
  // files written above. "missing" is never written, and the truncated file is logged but not as
  // an error.
  for (const Logged& l : logged) {
    LogWatch log;
    OBitmap b;
    EXPECT_FALSE(b.LoadFromTgaFile((dir + l.name + ".tga").c_str()));
    EXPECT_TRUE(log.Saw(l.line)) << l.line;
    EXPECT_EQ(l.error, log.SawError(l.line)) << l.line;
  }
  // A header promising a huge picture with a few bytes behind it is refused
  // before anything is allocated.
  Bytes huge = good;
  // Width and height (bytes 12-15) both become 65535, far more than the few pixel bytes that
  // follow.
  huge[12] = huge[13] = huge[14] = huge[15] = 0xFF;
  OBitmap b;
  EXPECT_FALSE(b.LoadTgaFromMemory(huge.data(), huge.size(), "huge"));
  EXPECT_EQ(nullptr, b.GetBits());
  EXPECT_FALSE(b.LoadFromTgaFile((dir + "missing.tga").c_str()));
  EXPECT_FALSE(b.LoadFromTgaFile(nullptr));
}

// ---- BMP -------------------------------------------------------------------

TEST(BitmapBmp, WrittenVariantsDecodeToTheSamePicture) {
  std::string dir = FixtureDir();
  struct Case {
    int w, h, bpp;
    bool topDown;
  } cases[] = {
      {4, 2, 24, false}, {4, 2, 24, true}, {3, 3, 24, false}, {1, 1, 24, false}, {3, 2, 8, false},
      {5, 3, 8, true},   {3, 2, 32, false}, {2, 3, 32, true},
  };
  // The same 24-bit picture is encoded at each file depth and row order. It must always load back
  // as a 24-bit store, while bitmapInfo keeps the file's depth. With false, no colour key is
  // taken.
  for (const Case& c : cases) {
    Bytes pic = Picture(c.w, c.h);
    OBmpWriteOptions o;
    o.bitsPerPixel = c.bpp;
    o.topDown = c.topDown;
    Bytes file = EncodeBmp(c.w, c.h, 3, pic.data(), o);
    ASSERT_FALSE(file.empty());
    std::string path = dir + "b" + std::to_string(c.w) + std::to_string(c.h) + "_" + std::to_string(c.bpp) +
                       (c.topDown ? "td" : "bu") + ".BMP";
    WriteFile(path, file);
    OBitmap b;
    ASSERT_TRUE(b.LoadFromFile(path.c_str(), false)) << path;
    EXPECT_EQ(24, b.BitsPerPixel());
    EXPECT_EQ(((c.w * 24 + 31) & ~31) / 8, b.Pitch());
    // As with Create, one spare row beyond the picture.
    EXPECT_EQ(static_cast<size_t>(b.Pitch()) * (c.h + 1), b.data->size);  // spare row
    EXPECT_EQ(c.bpp, b.data->bitmapInfo.bmBitsPixel);
    EXPECT_EQ(c.w, b.data->bitmapInfo.bmWidth);
    EXPECT_EQ(-1, b.colorKey);
    ExpectPicture(b, pic, c.w, c.h, path.c_str());
  }
}

TEST(BitmapBmp, HandMadeVariants) {
  // 2 x 2 picture: top row red, blue; bottom row green, white (0xRRGGBB).
  const uint32_t want[2][2] = {{0xFF0000, 0x0000FF}, {0x00FF00, 0xFFFFFF}};
  std::vector<uint32_t> pal = {0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF};
  struct Case {
    const char* name;
    Bytes file;
  };
  // Every case must decode to the 2 × 2 picture in want. DecodeBmp writes rows top first,
  // blue-green-red. In the 1-bit case, bit 7 of 0x40 picks entry 0 (green) and bit 6 picks entry 1
  // (white), in both rows.
  std::vector<Case> cases;
  // 1 bit: two palettes are not enough for four colours, so a 2-colour picture.
  cases.push_back({"1bit", HandBmp(2, 2, 1, 0, {0x00FF00, 0xFFFFFF, 0, 0},
                                   // rows bottom up: (green, white), (green, white)
                                   {0x40, 0, 0, 0, 0x40, 0, 0, 0})});
  // Two indices per byte, high nibble first: bottom row 0x23 is green, white; top row 0x01 is red,
  // blue. Each row is padded to 4 bytes.
  cases.push_back({"4bit", HandBmp(2, 2, 4, 0, pal, {0x23, 0, 0, 0, 0x01, 0, 0, 0})});
  cases.push_back({"8bit_fewer_entries", HandBmp(2, 2, 8, 0, pal, {2, 3, 0, 0, 0, 1, 0, 0})});
  // 16 bits, 5-5-5 without bit fields.
  cases.push_back({"16bit555", HandBmp(2, 2, 16, 0, {},
                                       {0xE0, 0x03, 0xFF, 0x7F, 0x00, 0x7C, 0x1F, 0x00})});
  // 16 bits, 5-6-5 bit fields after a 40-byte header.
  cases.push_back({"16bit565", HandBmp(2, 2, 16, 3, {},
                                       {0xE0, 0x07, 0xFF, 0xFF, 0x00, 0xF8, 0x1F, 0x00},
                                       {0xF800, 0x07E0, 0x001F})});
  // 32 bits with bit fields in a version-5 header (red in the low byte).
  cases.push_back({"32bitfields_v5",
                   HandBmp(2, 2, 32, 3, {},
                           {0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0},
                           {0x000000FF, 0x0000FF00, 0x00FF0000}, 124)});
  // Run-length, 8 bits: bottom row as a run and a literal, top row as literal.
  cases.push_back({"rle8", HandBmp(2, 2, 8, 1, pal,
                                   {1, 2, 1, 3, 0, 0,  // green, white, end of line
                                    0, 3, 0, 1, 0, 0, 0, 0, 0, 1})});  // literal 3 (0, 1, pad) ... end
  // Run-length, 4 bits.
  cases.push_back({"rle4", HandBmp(2, 2, 4, 2, pal, {2, 0x23, 0, 0, 2, 0x01, 0, 1})});
  // Core header, 24 bits.
  {
    // Core header: 12 bytes with 16-bit width and height, so the pixels start at 14 + 12 = 26.
    // Each 6-byte row is padded to 8.
    Bytes v = {'B', 'M'};
    Le32(v, 26 + 16);
    Le32(v, 0);
    Le32(v, 26);
    Le32(v, 12);
    Le16(v, 2);
    Le16(v, 2);
    Le16(v, 1);
    Le16(v, 24);
    Bytes px = {0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0};
    v.insert(v.end(), px.begin(), px.end());
    cases.push_back({"core24", v});
  }
  // Core header, 8 bits with a 3-byte palette of 256 entries.
  {
    // Core palettes use 3 bytes per entry, so 256 entries take 768 bytes. A zero file-size field
    // is accepted.
    Bytes v = {'B', 'M'};
    Le32(v, 0);
    Le32(v, 0);
    Le32(v, 26 + 768);
    Le32(v, 12);
    Le16(v, 2);
    Le16(v, 2);
    Le16(v, 1);
    Le16(v, 8);
    for (int i = 0; i < 256; ++i) {
      uint32_t c = i < 4 ? pal[i] : 0;
      v.push_back(c & 0xFF);
      v.push_back((c >> 8) & 0xFF);
      v.push_back((c >> 16) & 0xFF);
    }
    Bytes px = {2, 3, 0, 0, 0, 1, 0, 0};
    v.insert(v.end(), px.begin(), px.end());
    cases.push_back({"core8", v});
  }
  for (const Case& c : cases) {
    ODecodedImage img;
    ASSERT_TRUE(DecodeBmp(c.file.data(), c.file.size(), &img)) << c.name;
    ASSERT_EQ(2, img.width);
    ASSERT_EQ(2, img.height);
    // Only the 1-bit case uses two colours: green on the left, white on the right.
    bool twoColour = std::strcmp(c.name, "1bit") == 0;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) {
        const unsigned char* p = &img.bgr[(y * 2 + x) * 3];
        uint32_t got = p[2] << 16 | p[1] << 8 | p[0];
        uint32_t expect = twoColour ? (x ? 0xFFFFFF : 0x00FF00) : want[y][x];
        EXPECT_EQ(expect, got) << c.name << " at " << x << "," << y;
      }
  }
}

TEST(BitmapBmp, HostileFilesAreRefusedOrBounded) {
  Bytes pic = Picture(3, 2);
  OBmpWriteOptions eight;
  eight.bitsPerPixel = 8;
  // For both 24-bit and 8-bit files, every prefix shorter than the whole file is refused.
  for (const OBmpWriteOptions& o : {OBmpWriteOptions(), eight}) {
    Bytes good = EncodeBmp(3, 2, 3, pic.data(), o);
    ODecodedImage img;
    ASSERT_TRUE(DecodeBmp(good.data(), good.size(), &img));
    // Every shorter prefix is refused.
    for (size_t n = 0; n < good.size(); ++n)
      EXPECT_FALSE(DecodeBmp(good.data(), n, &img)) << "prefix " << n << " of " << o.bitsPerPixel;
  }
  Bytes good = EncodeBmp(3, 2, 3, pic.data());
  struct Patch {
    const char* name;
    size_t offset;
    uint32_t value;
  } patches[] = {
      {"magic", 0, 0x4D41},           {"header size", 14, 41},      {"width 0", 18, 0},
      {"width huge", 18, 0x7FFFFFFF}, {"height huge", 22, 0x40000}, {"height min", 22, 0x80000000},
      {"offset past end", 10, 1000},  {"offset in header", 10, 20}, {"depth 7", 28, 7},
      {"jpeg inside", 30, 4},         {"rle on 24 bits", 30, 1},
  };
  // Standard BMP offsets: 0 magic, 10 pixel offset, 14 header size, 18 width, 22 height, 28 depth,
  // 30 compression. Magic and depth are 2 bytes; the rest are 4. "height min" is INT_MIN, and
  // compression 4 is JPEG.
  for (const Patch& p : patches) {
    Bytes f = good;
    size_t bytes = (p.offset == 0 || p.offset == 28) ? 2 : 4;
    for (size_t i = 0; i < bytes; ++i) f[p.offset + i] = (p.value >> (8 * i)) & 0xFF;
    ODecodedImage img;
    EXPECT_FALSE(DecodeBmp(f.data(), f.size(), &img)) << p.name;
  }
  // A palette count far beyond the depth is bounded, not trusted.
  std::vector<uint32_t> pal = {0x112233, 0x445566};
  Bytes many = HandBmp(2, 1, 8, 0, pal, {0, 1, 0, 0});
  // Bytes 46-47 are the low half of the colours-used field (14 + 32). At 65535 entries it is far
  // past what the file holds, yet decoding still succeeds.
  many[46] = 0xFF;
  many[47] = 0xFF;
  ODecodedImage img;
  EXPECT_TRUE(DecodeBmp(many.data(), many.size(), &img));
  // Run-length streams that move outside the picture, stop early or end in
  // the middle of a literal stay inside it.
  std::vector<Bytes> streams = {
      {0, 2, 255, 255, 5, 1},         {255, 1, 255, 1, 0, 0, 255, 1},
      {0, 200, 1, 2},                  {0, 2, 1},
      {3, 1},                          {},
  };
  // Deltas past the edge, overlong runs, a cut-off literal and an empty stream all decode to
  // exactly 2 × 2 × 3 = 12 bytes.
  for (const Bytes& s : streams) {
    Bytes f = HandBmp(2, 2, 8, 1, pal, s);
    ASSERT_TRUE(DecodeBmp(f.data(), f.size(), &img));
    EXPECT_EQ(12u, img.bgr.size());
  }
  // Run-length with rows from the top is not a thing.
  Bytes topDown = HandBmp(2, 2, 8, 1, pal, {0, 1});
  // Height -2 means rows from the top, which is refused together with run-length compression.
  topDown[22] = 0xFE;
  topDown[23] = topDown[24] = topDown[25] = 0xFF;
  EXPECT_FALSE(DecodeBmp(topDown.data(), topDown.size(), &img));
}

TEST(BitmapBmp, LoadFromFileFindsThePathAndKeysFromTheCorner) {
  // The file is written with mixed case but loaded through an upper-case path with backslashes, so
  // the lookup has to match names without regard to case or separator. true takes the key from the
  // top-left pixel.
  mkdir("bitmap_fixtures/Sub", 0755);
  Bytes pic = Picture(3, 2);
  WriteFile("bitmap_fixtures/Sub/Pic.Bmp", EncodeBmp(3, 2, 3, pic.data()));
  OBitmap b;
  ASSERT_TRUE(b.LoadFromFile("BITMAP_FIXTURES\\sub\\pic.bmp", true));
  ExpectPicture(b, pic, 3, 2, "pic");
  EXPECT_EQ(static_cast<int>(Bgr(pic, 3, 0, 0)), b.colorKey);
  LogWatch log;
  EXPECT_FALSE(b.LoadFromFile("bitmap_fixtures/none.bmp", false));
  EXPECT_TRUE(log.SawError("OBitmap::LoadFromFile: can't open bitmap_fixtures/none.bmp"));
  WriteFile("bitmap_fixtures/garbage.bmp", Bytes(100, 'B'));
  // 100 'B' bytes fail the magic check.
  EXPECT_FALSE(b.LoadFromFile("bitmap_fixtures/garbage.bmp", false));

  // The writer's 8-bit form of a loaded picture loads back equal.
  OBmpWriteOptions o;
  o.bitsPerPixel = 8;
  // The picture has only six colours, so its 8-bit palette form loads back equal.
  ASSERT_TRUE(b.SaveToBmpFile("bitmap_fixtures/again8.bmp", o));
  OBitmap c;
  ASSERT_TRUE(c.LoadFromFile("bitmap_fixtures/again8.bmp", false));
  ExpectPicture(c, pic, 3, 2, "again8");
}

}  // namespace

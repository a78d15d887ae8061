// Textures and glyph sheets of the generated data set, read back with the
// game's own loaders.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data_set.h"
#include "scene/obitmap.h"
#include "scene/ojpeg.h"
#include "scene/otexture.h"

namespace {

// v & (v - 1) clears the lowest set bit, leaving zero only for powers of two: 64 & 63 = 0, but 96
// & 95 = 64.
bool PowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

TEST(TextureData, EveryTextureLoadsAtAPowerOfTwoSize) {
  ASSERT_FALSE(DataSetFolder().empty());
  const char* files[] = {"data/gr3.tga", "data/numbers.tga", "data/abc.tga", "data/abc_rus.tga", "data/lu1.tga",
                         "data/lu2.tga", "data/lu3.tga", "data/lu4.tga", "data/lu5.tga", "data/lu6.tga", "data/lu7.tga",
                         "DATA/environment.tga", "DATA/path.tga", "DATA/shine.tga", "DATA/glow.tga", "DATA/cursor.tga",
                         "DATA/cursor2.tga", "DATA/caustics.bmp", "DATA/water_sphere_reflection.tga", "DATA/f_arc.jpg",
                         "DATA/f_str.jpg"};
  for (const char* f : files) {
    SCOPED_TRACE(f);
    std::string path = DataSetFolder() + "/" + f;
    // JPEGs go through the decoder, while the other formats go through LoadTexture below.
    if (std::string(f).find(".jpg") != std::string::npos) {
      // The game's own decoder; a baseline file (start-of-frame 0).
      OJpegImage image;
      ASSERT_TRUE(DecodeJpegFile(path.c_str(), &image));
      EXPECT_TRUE(PowerOfTwo(image.width) && PowerOfTwo(image.height));
      EXPECT_EQ(3, image.components);
      std::vector<unsigned char> bytes = ReadDataFile(f);
      bool sof0 = false, progressive = false;
      // Scans the whole file for the baseline marker FF C0 and the progressive marker FF C2.
      for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        sof0 |= bytes[i] == 0xFF && bytes[i + 1] == 0xC0;
        progressive |= bytes[i] == 0xFF && bytes[i + 1] == 0xC2;
      }
      EXPECT_TRUE(sof0);
      EXPECT_FALSE(progressive);
      continue;
    }
    // The unique_ptr owns the returned texture and frees it at the end of each pass.
    std::unique_ptr<OTexture> t(LoadTexture(path.c_str(), 2, true));
    ASSERT_NE(nullptr, t);
    ASSERT_NE(nullptr, t->image.get());
    EXPECT_TRUE(PowerOfTwo(t->image->width)) << t->image->width;
    EXPECT_TRUE(PowerOfTwo(t->image->height)) << t->image->height;
    EXPECT_GE(t->image->width, 64);
  }
}

TEST(TextureData, TexturesWithAlphaCarryIt) {
  for (const char* f : {"data/numbers.tga", "data/abc.tga", "data/abc_rus.tga", "DATA/path.tga", "DATA/glow.tga",
                        "DATA/cursor.tga", "DATA/cursor2.tga"}) {
    SCOPED_TRACE(f);
    OBitmap b;
    ASSERT_TRUE(b.LoadFromTgaFile((DataSetFolder() + "/" + f).c_str()));
    EXPECT_EQ(32, b.BitsPerPixel());
    // Transparent in the corner or fully opaque somewhere: a real mask.
    int clear = 0, solid = 0;
    // Samples every second pixel on both axes, so a quarter of the picture.
    for (int y = 0; y < b.Height(); y += 2)
      for (int x = 0; x < b.Width(); x += 2) {
        // Alpha is the top byte of PixelAt's value.
        uint32_t a = b.PixelAt(x, y) >> 24;
        clear += a == 0;
        solid += a > 200;
      }
    EXPECT_GT(clear, 0);
    EXPECT_GT(solid, 0);
  }
}

TEST(TextureData, BubbleGlossAddsNothingOutsideItsDisc) {
  // The bursts draw this picture added to the scene (its alpha unused): the
  // corners of each square must be black, or every spark shows its square.
  OBitmap b;
  ASSERT_TRUE(b.LoadFromTgaFile((DataSetFolder() + "/data/gr3.tga").c_str()));
  const int w = b.Width(), h = b.Height();
  int outside = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Maps each pixel centre to the range -1 to 1; with w = 64, x = 0 gives 0.5 / 64 * 2 - 1 =
      // -0.984.
      const float nx = (x + 0.5f) / w * 2 - 1, ny = (y + 0.5f) / h * 2 - 1;
      if (nx * nx + ny * ny < 1.0f) continue;
      ++outside;
      // The mask keeps only the three colour bytes, so alpha may be anything.
      ASSERT_EQ(0u, b.PixelAt(x, y) & 0xFFFFFFu) << "colour at " << x << ", " << y;
    }
  // The corners outside an inscribed circle are 1 - pi/4, about 21.5% of the square, so more than
  // a fifth means the disc is not smaller than the square.
  EXPECT_GT(outside, w * h / 5);
  EXPECT_GT(b.PixelAt(w / 2, h / 2) & 0xFFFFFFu, 0u) << "the disc has its gloss";
}

TEST(TextureData, ArrowCursorPointsFromTheTopLeftCorner) {
  OBitmap b;
  ASSERT_TRUE(b.LoadFromTgaFile((DataSetFolder() + "/DATA/cursor2.tga").c_str()));
  // Opaque near the top-left corner and clear at the opposite one.
  EXPECT_GT(b.PixelAt(2, 2) >> 24, 128u) << "the tip";
  EXPECT_EQ(0u, b.PixelAt(b.Width() - 2, b.Height() - 2) >> 24);
  OBitmap c;
  ASSERT_TRUE(c.LoadFromTgaFile((DataSetFolder() + "/DATA/cursor.tga").c_str()));
  EXPECT_GT(c.PixelAt(c.Width() / 2, c.Height() / 2) >> 24, 128u) << "centred";
}

// Ink (alpha) inside one cell of a glyph grid.
int InkInCell(const OBitmap& b, float x0, float y0, float w, float h) {
  // Skips a one-pixel border on each side, so ink crossing a cell edge is not counted; for x0 = 0
  // and w = 25.6, x runs from 1 to 23.
  int ink = 0;
  for (int y = int(y0) + 1; y < int(y0 + h) - 1; ++y)
    for (int x = int(x0) + 1; x < int(x0 + w) - 1; ++x) ink += (b.PixelAt(x, y) >> 24) > 128;
  return ink;
}

// One glyph grid: cells run left to right, then top to bottom, and the first glyphs cells hold
// glyphs.
struct Sheet {
  const char* file;
  int cols, rows, glyphs;
  float usedWidth;  // share of the width the grid spans
  int blankCell;    // -1 for none
};

TEST(TextureData, GlyphSheetsHoldEveryGlyphInItsCell) {
  const Sheet sheets[] = {
      {"data/abc.tga", 10, 8, 76, 0.9765625f, 75},
      {"data/numbers.tga", 10, 1, 10, 0.9765625f, -1},
      {"data/abc_rus.tga", 11, 8, 66, 1.0f, -1},
  };
  for (const Sheet& s : sheets) {
    SCOPED_TRACE(s.file);
    OBitmap b;
    ASSERT_TRUE(b.LoadFromTgaFile((DataSetFolder() + "/" + s.file).c_str()));
    // Cell width covers only usedWidth of the sheet: a 256-wide sheet with 10 columns gives 256 *
    // 0.9765625 / 10 = 25 px.
    float cw = b.Width() * s.usedWidth / s.cols, ch = float(b.Height()) / s.rows;
    // Every cell is checked, including those past the glyph count, which must hold no ink.
    for (int i = 0; i < s.cols * s.rows; ++i) {
      int ink = InkInCell(b, (i % s.cols) * cw, (i / s.cols) * ch, cw, ch);
      // A blankCell of -1 matches no index; abc.tga has 80 cells, 76 glyphs, and cell 75 is left
      // empty.
      if (i < s.glyphs && i != s.blankCell)
        EXPECT_GT(ink, 20) << "cell " << i;
      else
        EXPECT_EQ(0, ink) << "cell " << i << " is empty";
    }
  }
}

}  // namespace

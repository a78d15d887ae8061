/*
 * Tests how OTexture builds its image: Create's rounding of sides down to powers of two and its
 * row padding, the sharing of one image between copies, textures made from bitmaps and from BMP,
 * TGA and clip files chosen by name, and saving to and loading from chunk files. Fixture files are
 * written into texture_fixtures/ under the working directory and read back through LoadTexture.
 * Texture pixels are kept bottom row first, so each check maps texture row y to picture row h - 1
 * - y. Expected log lines are caught by a LogWatch made before the call that logs them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/ochunk.h"
#include "log_watch.h"
#include "platform/oplatform.h"
#include "scene/obitmap.h"
#include "scene/oclip.h"
#include "scene/otexture.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Creates the fixture folder when it is absent; mkdir failing because the folder already exists is
// ignored.
std::string Dir() {
  mkdir("texture_fixtures", 0755);
  return "texture_fixtures/";
}

// Fails the calling test, naming the path, when the file cannot be written; the ASSERT returns
// only from this helper.
void WriteFile(const std::string& path, const Bytes& bytes) {
  ASSERT_TRUE(platform::WriteFileAtomically(path, bytes.data(), bytes.size())) << path;
}

// Rows from the top, blue-green-red, a distinct colour per pixel.
Bytes Picture(int w, int h, int bytes = 3) {
  // Byte c of pixel (x, y) is (3x + 101y + 57c) mod 256, so pixel (1, 0) starts 3, 60, 117.
  Bytes p;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < bytes; ++c) p.push_back(static_cast<unsigned char>((x * 3 + y * 101 + c * 57) & 0xFF));
  return p;
}

// Byte c of the texture pixel (x, y), y counted from the bottom row.
int TexByte(const OTexture& t, int x, int y, int c) {
  const OTexObject* img = t.image.Get();
  // Rows are pitch bytes apart, which may exceed width times bytesPerPixel: a 2 x 1 image of
  // 3-byte pixels has a pitch of 8.
  return img->pixels[static_cast<size_t>(img->pitch) * y + static_cast<size_t>(x) * img->bytesPerPixel + c];
}

// ---- Create -----------------------------------------------------------------

TEST(Texture, CreateRoundsDownToPowersOfTwo) {
  // Each case gives the requested size and format and what Create must make of them. Pitch is the
  // row length rounded up to a multiple of 4: 3 x 3 of format 4 becomes 2 x 2 at one byte per
  // pixel, so 2 bytes grow to 4, while 64 x 32 of format 10 takes 4 bytes a pixel, 256 per row,
  // unchanged. Format 77 gets 4 bytes per pixel as well.
  struct Case {
    int w, h, format;
    int outW, outH, bytesPerPixel, pitch;
    bool rounded;
  } cases[] = {
      {100, 64, 9, 64, 64, 3, 192, true}, {3, 3, 4, 2, 2, 1, 4, true},     {64, 32, 10, 64, 32, 4, 256, false},
      {2, 1, 9, 2, 1, 3, 8, false},       {1, 1, 3, 1, 1, 2, 4, false},    {8, 8, 77, 8, 8, 4, 32, false},
      {5, 9, 2, 4, 8, 1, 4, true},        {16, 16, 6, 16, 16, 3, 48, false},
  };
  for (const Case& c : cases) {
    LogWatch log;
    OTexture t;
    // The last argument decides whether pixel memory is allocated: true here, and false at the
    // Create below, which leaves pixels null.
    t.Create(2, c.w, c.h, c.format, true);
    ASSERT_TRUE(t.image) << c.w << "x" << c.h;
    const OTexObject& img = *t.image;
    EXPECT_EQ(c.outW, img.width);
    EXPECT_EQ(c.outH, img.height);
    EXPECT_EQ(c.bytesPerPixel, img.bytesPerPixel);
    EXPECT_EQ(c.pitch, img.pitch);
    EXPECT_EQ(static_cast<size_t>(c.pitch) * c.outH, img.PixelBytes());
    EXPECT_EQ(c.format, img.format);
    EXPECT_EQ(c.format, img.internalFormat);
    // Every Create in these cases sets imageFlags to 3.
    EXPECT_EQ(3u, img.imageFlags);
    std::string line = "Attempt to create texture with size: " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                       ". Rounded down to power of 2: " + std::to_string(c.outW) + "x" + std::to_string(c.outH);
    // The error line is expected exactly when a side was rounded: 100 x 64 becomes 64 x 64 and
    // logs, while 64 x 32 logs nothing.
    EXPECT_EQ(c.rounded, log.SawError(line)) << line;
  }
  OTexture t;
  t.Create(2, 4, 4, 9, false);
  EXPECT_EQ(nullptr, t.image->pixels);
  OTexObject* before = t.image.Get();
  // A zero or negative side is refused with an error, and the texture keeps the very image it
  // already had.
  for (auto size : {std::make_pair(0, 16), std::make_pair(16, 0), std::make_pair(-5, 4)}) {
    LogWatch log;
    t.Create(2, size.first, size.second, 9, true);
    EXPECT_EQ(before, t.image.Get());
    EXPECT_TRUE(log.SawError("Attempt to create texture with zero size"));
  }
  // Sides beyond the largest size are brought down to it.
  t.Create(2, 1 << 30, 1, 4, false);
  EXPECT_EQ(OTexture::kMaxSize, t.image->width);
}

// ---- sharing, applying, releasing ----------------------------------------------

TEST(Texture, AssignmentSharesTheImage) {
  OTexture a(0x100000003ull);
  a.Create(2, 4, 4, 9, true);
  a.unit = 3;
  a.enabled = false;
  a.textureMatrix.Reset(new OMatrix);
  a.envColor.Reset(new OColor4(1, 0, 0, 1));
  OTexture b(0);
  // Assignment copies unit, flags and enabled, and b ends up holding the same image as a.
  b = a;
  EXPECT_EQ(a.image, b.image);
  EXPECT_EQ(a.textureMatrix, b.textureMatrix);
  EXPECT_EQ(a.envColor, b.envColor);
  EXPECT_EQ(3, b.unit);
  EXPECT_EQ(0x100000003ull, b.flags);
  EXPECT_FALSE(b.enabled);
  OTexture c(a);
  EXPECT_EQ(a.image, c.image);
  // The three holders are a, b and c; ResetImage drops a's, leaving the 2 checked at the end.
  EXPECT_EQ(3, a.image.UseCount());
  OTexObject* img = a.image.Get();
  a.ResetImage();
  c.image->Release();  // releasing the image frees its pixels for everyone who shares it...
  EXPECT_EQ(img, b.image.Get());  // ...but the image itself lives on with its holders
  EXPECT_EQ(0, b.image->width);
  EXPECT_EQ(2, b.image.UseCount());
}

// ---- from bitmaps ----------------------------------------------------------------

TEST(TextureFromBitmap, FormatFollowsTheDepthAndRowsKeepTheirOrder) {
  // Depth in bits per pixel and the format the texture must get; depth 1 is expected to give
  // format 10, as 32 does.
  struct Case {
    int bpp, format;
  } cases[] = {{8, 4}, {16, 8}, {24, 9}, {32, 10}, {1, 10}};
  for (const Case& c : cases) {
    OBitmap b;
    ASSERT_TRUE(b.Create(4, 2, 0x010203, static_cast<uint16_t>(c.bpp)));
    // Each byte gets its own position plus one, so a row placed at the wrong offset shows.
    for (size_t i = 0; i < static_cast<size_t>(b.Pitch()) * 2; ++i) b.GetBits()[i] = static_cast<unsigned char>(i + 1);
    std::unique_ptr<OTexture> t(CreateTextureFromBitmap(&b, 2, false));
    ASSERT_TRUE(t && t->image) << c.bpp;
    EXPECT_EQ(c.format, t->image->format) << c.bpp;
    EXPECT_EQ(0x100000003ull, t->flags);
    EXPECT_TRUE(t->enabled);
    // memory row 0 (the bottom row) lands in the texture's row 0
    size_t rowBytes = std::min<size_t>(4u * t->image->bytesPerPixel, b.Pitch());
    for (int r = 0; r < 2; ++r)
      for (size_t i = 0; i < rowBytes; ++i)
        ASSERT_EQ(b.GetBits()[r * b.Pitch() + i], t->image->pixels[r * t->image->pitch + i]) << c.bpp;
  }
  OBitmap empty;
  // An empty bitmap and a null pointer both give no texture.
  EXPECT_EQ(nullptr, CreateTextureFromBitmap(&empty, 2, false));
  EXPECT_EQ(nullptr, CreateTextureFromBitmap(nullptr, 2, false));
}

TEST(TextureFromBitmap, LargerPicturesGiveTheirBottomLeftPart) {
  // Sizes that are not powers of two, and widths whose rows are padded
  // differently in the bitmap and in the texture.
  struct Case {
    int w, h, depth;
  } cases[] = {{100, 64, 24}, {3, 3, 24}, {2, 2, 8}, {1, 2, 24}, {5, 3, 8}, {6, 5, 32}, {2, 1, 24}};
  for (const Case& c : cases) {
    // Depth 8 gives one byte per pixel, 24 three and 32 four; the picture is made with that many.
    int bytes = c.depth / 8;
    Bytes pic = Picture(c.w, c.h, bytes);
    std::string path = Dir() + "crop" + std::to_string(c.w) + "x" + std::to_string(c.h) + "_" +
                       std::to_string(c.depth) + ".tga";
    WriteFile(path, EncodeTga(c.w, c.h, c.depth, pic.data()));
    // Loaded with swap set; the channel mapping checked below is what that gives for these TGA
    // files.
    std::unique_ptr<OTexture> t(LoadTexture(path.c_str(), 2, true));
    ASSERT_TRUE(t && t->image) << path;
    const OTexObject& img = *t->image;
    // The 100 x 64 picture becomes 64 x 64 and the 3 x 3 one 2 x 2, both taken from the picture's
    // bottom left.
    EXPECT_EQ(PowerOfTwoFloor(c.w), img.width);
    EXPECT_EQ(PowerOfTwoFloor(c.h), img.height);
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        for (int k = 0; k < bytes; ++k) {
          // texture row y is the picture's row h - 1 - y; TGA pixels are red first (not swapped)
          int fileByte = bytes >= 3 && k != 1 && k != 3 ? 2 - k : k;
          int want = pic[(static_cast<size_t>(c.h - 1 - y) * c.w + x) * bytes + fileByte];
          ASSERT_EQ(want, TexByte(*t, x, y, k)) << path << " " << x << "," << y << "," << k;
        }
  }
}

TEST(TextureFromBitmap, BmpPicturesAreCutTheSameWay) {
  for (int w : {100, 3, 1}) {
    // Widths 100, 3 and 1 with heights 64, 3 and 3, so the texture is 64 x 64, 2 x 2 or 1 x 2.
    int h = w == 100 ? 64 : 3;
    Bytes pic = Picture(w, h);
    std::string path = Dir() + "crop" + std::to_string(w) + ".bmp";
    WriteFile(path, EncodeBmp(w, h, 3, pic.data()));
    // Without swap the BMP bytes reach the texture in the picture's own order.
    std::unique_ptr<OTexture> t(LoadTexture(path.c_str(), 2, false));
    ASSERT_TRUE(t && t->image) << path;
    const OTexObject& img = *t->image;
    ASSERT_EQ(PowerOfTwoFloor(w), img.width);
    ASSERT_EQ(PowerOfTwoFloor(h), img.height);
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        for (int k = 0; k < 3; ++k)
          ASSERT_EQ(pic[(static_cast<size_t>(h - 1 - y) * w + x) * 3 + k], TexByte(*t, x, y, k))
              << path << " " << x << "," << y;
  }
}

// ---- by extension -----------------------------------------------------------------

TEST(TextureLoad, ChoosesTheReaderByExtension) {
  std::string dir = Dir();
  Bytes pic = Picture(4, 2);
  // The loads below of pic.bmp, PIC.BMP, pic.tga, PIC.TGA and Pic.CLP must find these files though
  // the case of their names differs.
  WriteFile(dir + "Pic.BMP", EncodeBmp(4, 2, 3, pic.data()));
  WriteFile(dir + "pic.Tga", EncodeTga(4, 2, 24, pic.data()));
  OClipPlane plane;
  plane.width = 4;
  plane.height = 2;
  plane.bgr = pic;
  WriteFile(dir + "pic.clp", EncodeClip({plane}, {}));
  // BMP bytes under a .png name are expected to give no texture: the name, not the content, picks
  // the reader.
  WriteFile(dir + "pic.png", EncodeBmp(4, 2, 3, pic.data()));
  WriteFile(dir + "noext", EncodeBmp(4, 2, 3, pic.data()));
  // The dot is only in the folder's name, so the file inside has no extension and must not load.
  mkdir((dir + "folder.v1").c_str(), 0755);
  WriteFile(dir + "folder.v1/file", EncodeBmp(4, 2, 3, pic.data()));

  // Top-left pixel in the texture's top row (row 1): blue, green, red in the file.
  const unsigned char* tl = &pic[0];
  struct Case {
    const char* path;
    // For BMP and clip files swap turns the first byte from tl[0] to tl[2]; for TGA both settings
    // give tl[2].
    bool swap;
    bool loads;
    int firstByte;  // of the top-left pixel
  } cases[] = {
      {"pic.bmp", false, true, tl[0]},      {"PIC.BMP", true, true, tl[2]},   {"pic.tga", true, true, tl[2]},
      {"PIC.TGA", false, true, tl[2]},      {"Pic.CLP", false, true, tl[0]},  {"pic.clp", true, true, tl[2]},
      {"pic.png", false, false, 0},         {"noext", false, false, 0},       {"folder.v1/file", false, false, 0},
      {"missing.bmp", false, false, 0},     {"missing.tga", false, false, 0}, {"missing.clp", false, false, 0},
  };
  for (const Case& c : cases) {
    std::string path = dir + c.path;
    std::unique_ptr<OTexture> t(LoadTexture(path.c_str(), 2, c.swap));
    EXPECT_EQ(c.loads, t != nullptr) << c.path;
    if (!t) continue;
    ASSERT_TRUE(t->image);
    EXPECT_EQ(4, t->image->width);
    EXPECT_EQ(9, t->image->format) << c.path;
    // Row 1 is the top row of the two-row texture.
    EXPECT_EQ(c.firstByte, TexByte(*t, 0, 1, 0)) << c.path;
  }
  // A null path gives no texture.
  EXPECT_EQ(nullptr, LoadTexture(nullptr, 2, false));
}

TEST(TextureLoad, ClipsGiveTheirFirstFrameWithAlphaFromTheMask) {
  std::string dir = Dir();
  OClipPlane a, b;
  a.width = b.width = 2;
  a.height = b.height = 2;
  // Plane a is one flat value, so the check on b.bgr[3] shows which plane was used.
  a.bgr = Bytes(12, 0x40);
  b.bgr = Picture(2, 2);
  b.kind = 4;
  b.mask = {0, 255, 128, 0};  // rows from the top
  OClipFrameRecord r;
  r.plane = 1;
  // the first sequence is empty: the texture comes from the second
  WriteFile(dir + "seq.clp", EncodeClip({a, b}, {{}, {r}, {}}));
  std::unique_ptr<OTexture> t(LoadTexture((dir + "seq.clp").c_str(), 2, false));
  ASSERT_TRUE(t && t->image);
  // The mask makes the texture format 10, with a fourth byte per pixel.
  EXPECT_EQ(10, t->image->format);
  // Alpha is 255 minus the mask: the top row's mask 0 and 255 give 255 and 0, and the bottom-left
  // 128 gives 127.
  EXPECT_EQ(255, TexByte(*t, 0, 1, 3));
  EXPECT_EQ(0, TexByte(*t, 1, 1, 3));
  EXPECT_EQ(127, TexByte(*t, 0, 0, 3));
  // Byte 0 of the top-right pixel is picture pixel (1, 0)'s first byte: nothing is swapped without
  // the flag.
  EXPECT_EQ(b.bgr[3], TexByte(*t, 1, 1, 0));

  WriteFile(dir + "none.clp", EncodeClip({a}, {{}, {}}));
  // No sequence has a frame, so no texture comes out.
  EXPECT_EQ(nullptr, LoadTexture((dir + "none.clp").c_str(), 2, false));
}

// ---- .krz ---------------------------------------------------------------------------

TEST(TextureFile, SavesAndLoadsBack) {
  // Settings away from their defaults, so that a field the file does not keep would show after
  // loading.
  OTexture t(0x1000F00030ull);
  t.unit = 2;
  t.enabled = false;
  t.Create(2, 4, 2, 10, true);
  for (size_t i = 0; i < t.image->PixelBytes(); ++i) t.image->pixels[i] = static_cast<unsigned char>(i * 7);
  t.image->filter = 1;
  t.image->anisotropy = 4;
  // internalFormat is set apart from format, which Create made equal, so both are checked as
  // stored.
  t.image->internalFormat = 3;
  t.image->imageFlags = 2;
  OMatrix m;
  m.SetTranslation(OVector3(1, 2, 3));
  t.textureMatrix.Reset(new OMatrix(m));
  m.SetScaling(OVector3(4, 5, 6));
  t.texGenPlanes.Reset(new OMatrix(m));
  t.envColor.Reset(new OColor4(0.25f, 0.5f, 0.75f, 1));
  OTexture bare(0x100000003ull);

  OChunkWriter w;
  // Save returns 1 for each texture written; the second has no name, image or matrices.
  ASSERT_EQ(1, t.Save(&w, "tex"));
  ASSERT_EQ(1, bare.Save(&w, nullptr));
  Bytes file;
  ASSERT_TRUE(w.SaveToMemory(&file));

  OChunkReader r;
  // OpenMemory is expected to report 2 here, one for each texture saved.
  ASSERT_EQ(2, r.OpenMemory(file.data(), file.size(), "tex.krz"));
  OTexture back(0);
  // A colour is already in place, so the check below shows Load replacing it with the saved one.
  back.envColor.Reset(new OColor4);
  ASSERT_NE(0, back.Load(&r, 0));
  EXPECT_FALSE(back.enabled);
  EXPECT_EQ(0x1000F00030ull, back.flags);
  EXPECT_EQ(2, back.unit);
  ASSERT_TRUE(back.image);
  EXPECT_EQ(4, back.image->width);
  EXPECT_EQ(2, back.image->height);
  EXPECT_EQ(10, back.image->format);
  EXPECT_EQ(3, back.image->internalFormat);
  EXPECT_EQ(1, back.image->filter);
  EXPECT_EQ(4, back.image->anisotropy);
  EXPECT_EQ(2u, back.image->imageFlags);
  ASSERT_NE(nullptr, back.image->pixels);
  for (size_t i = 0; i < back.image->PixelBytes(); ++i)
    ASSERT_EQ(t.image->pixels[i], back.image->pixels[i]) << i;
  ASSERT_TRUE(back.textureMatrix && back.texGenPlanes && back.envColor);
  EXPECT_EQ(*t.textureMatrix, *back.textureMatrix);
  EXPECT_EQ(*t.texGenPlanes, *back.texGenPlanes);
  EXPECT_EQ(*t.envColor, *back.envColor);

  OTexture second(0);
  // Load takes the texture's index in the file: index 1 is the bare texture, and index 2, past the
  // end, returns 0.
  ASSERT_NE(0, second.Load(&r, 1));
  EXPECT_TRUE(second.enabled);
  EXPECT_EQ(0x100000003ull, second.flags);
  // The bare texture had no image or matrix, and loading gives none.
  EXPECT_FALSE(second.image);
  EXPECT_FALSE(second.textureMatrix);
  EXPECT_EQ(0, second.Load(&r, 2));
}

TEST(TextureFile, ImagesWhosePixelsDoNotFitGetNone) {
  // An image chunk that promises a huge picture with a few bytes of pixels.
  OChunkWriter w;
  // Only its address is passed when the image chunk is begun.
  int marker = 0;
  w.BeginChunk(kChunkClassTexture, "big", &w);
  // The texture's field 13 is written with kChunkFlagByReference and no data of its own, ahead of
  // the image chunk it goes with.
  w.WriteField(kChunkFlagByReference | kChunkClassImage, 13, nullptr, 1, 1);
  w.BeginChunk(kChunkClassImage, nullptr, &marker);
  // Sides of 1 << 20, that is 1048576, against only 16 bytes of pixels.
  int32_t side = 1 << 20, format = 9;
  unsigned char pixels[16] = {0};
  w.WriteField4(kChunkInt, 5, &format, 1);
  w.WriteField4(kChunkInt, 8, &side, 1);
  w.WriteField4(kChunkInt, 9, &side, 1);
  w.WriteField1(kChunkFlagArray | kChunkInt, 10, pixels, 16);
  w.EndChunk();
  w.EndChunk();
  Bytes file;
  ASSERT_TRUE(w.SaveToMemory(&file));
  OChunkReader r;
  // The file holds a single texture.
  ASSERT_EQ(1, r.OpenMemory(file.data(), file.size(), "big.krz"));
  OTexture back;
  LogWatch log;
  ASSERT_NE(0, back.Load(&r, 0));
  ASSERT_TRUE(back.image);
  // 16 bytes cannot fill even the clamped 16384 x 16384 image, so it is left without pixels while
  // its size still follows the rounding.
  EXPECT_EQ(nullptr, back.image->pixels);
  EXPECT_EQ(OTexture::kMaxSize, back.image->width);
  EXPECT_TRUE(log.SawError("Attempt to create texture with size: 1048576x1048576. Rounded down to power of 2: 16384x16384"));
}

}  // namespace

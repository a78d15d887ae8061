/*
 * Tests JPEG texture loading. Pictures from an external encoder are written to files, loaded as
 * textures, and compared pixel by pixel with the lines this project's own decoder gives for the
 * same bytes. Larger pictures are cut to power-of-two textures and rows are stored bottom first,
 * while refused inputs give no texture.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "jpeg_oracle.h"
#include "platform/oplatform.h"
#include "scene/ojpeg.h"
#include "scene/otexture.h"

namespace {

// The lines our own decoder gives for a file, top line first.
std::vector<std::vector<unsigned char>> DecodedLines(const std::vector<uint8_t>& file, int* bytesPerPixel) {
  OJPEG_MemoryStream stream(file.data(), file.size());
  TJPEG_Decoder decoder;
  std::vector<std::vector<unsigned char>> lines;
  // A failed Begin returns no lines, which makes the row-count assertion fail.
  if (decoder.Begin(&stream) != 0) return lines;
  *bytesPerPixel = decoder.GetBytesPerPixel();
  void* line = nullptr;
  unsigned bytes = 0;
  while (decoder.Decode(&line, &bytes) == 0) {
    const unsigned char* p = static_cast<const unsigned char*>(line);
    lines.emplace_back(p, p + bytes);
  }
  return lines;
}

TEST(TextureJpeg, LinesGoBottomRowFirstAndLargerPicturesAreCut) {
  mkdir("texture_jpeg", 0755);
  // Each texture side is the largest power of two not above the picture's: 100 gives 64, 17 gives
  // 16 and 3 gives 2. The pitch is the width times bytes per pixel rounded up to 4, so 16·3 = 48,
  // while a one-pixel grey row takes 4.
  struct Case {
    int w, h, components;
    int format, texW, texH, pitch;
  } cases[] = {
      {4, 2, 3, 9, 4, 2, 12},   {100, 64, 3, 9, 64, 64, 192}, {6, 3, 1, 2, 4, 2, 4},
      {1, 1, 1, 2, 1, 1, 4},    {17, 9, 3, 9, 16, 8, 48},
  };
  for (const Case& c : cases) {
    jpeg_oracle::EncodeOptions o;
    o.width = c.w;
    o.height = c.h;
    o.components = c.components;
    std::vector<uint8_t> file = jpeg_oracle::Encode(o);
    ASSERT_FALSE(file.empty());
    // The upper-case extension must load too, as the assertion below requires.
    std::string path = "texture_jpeg/p" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".JPG";
    ASSERT_TRUE(platform::WriteFileAtomically(path, file.data(), file.size()));
    std::unique_ptr<OTexture> t(LoadTexture(path.c_str(), 2, true));
    ASSERT_TRUE(t && t->image) << path;
    const OTexObject& img = *t->image;
    EXPECT_EQ(c.format, img.format) << path;
    EXPECT_EQ(c.texW, img.width);
    EXPECT_EQ(c.texH, img.height);
    EXPECT_EQ(c.pitch, img.pitch);
    int decBytes = 0;
    auto lines = DecodedLines(file, &decBytes);
    ASSERT_EQ(static_cast<size_t>(c.h), lines.size());
    for (int row = 0; row < img.height; ++row) {
      // Decoder line row lands in texture row height - 1 - row, so the first decoded line becomes
      // the bottom row. Only the first texW pixels of the first texH lines are compared.
      const unsigned char* dst = img.pixels + static_cast<size_t>(img.pitch) * (img.height - 1 - row);
      for (int x = 0; x < img.width; ++x)
        for (int k = 0; k < img.bytesPerPixel; ++k)
          ASSERT_EQ(lines[row][static_cast<size_t>(x) * decBytes + k], dst[x * img.bytesPerPixel + k])
              << path << " line " << row << " x " << x;
    }
  }
}

TEST(TextureJpeg, RefusedFilesGiveNoTexture) {
  mkdir("texture_jpeg", 0755);
  jpeg_oracle::EncodeOptions o;
  o.progressive = true;
  std::vector<uint8_t> progressive = jpeg_oracle::Encode(o);
  ASSERT_TRUE(platform::WriteFileAtomically("texture_jpeg/prog.jpg", progressive.data(), progressive.size()));
  // Both loaders refuse a progressive file, and the checks that follow refuse a missing file, a
  // null path and 64 bytes of 0xFF.
  EXPECT_EQ(nullptr, LoadTexture("texture_jpeg/prog.jpg", 2, false));
  EXPECT_EQ(nullptr, LoadJpegTexture("texture_jpeg/prog.jpg"));
  EXPECT_EQ(nullptr, LoadJpegTexture("texture_jpeg/none.jpg"));
  EXPECT_EQ(nullptr, LoadJpegTexture(nullptr));
  std::vector<uint8_t> junk(64, 0xFF);
  ASSERT_TRUE(platform::WriteFileAtomically("texture_jpeg/junk.jpg", junk.data(), junk.size()));
  EXPECT_EQ(nullptr, LoadTexture("texture_jpeg/junk.jpg", 2, false));
}

}  // namespace

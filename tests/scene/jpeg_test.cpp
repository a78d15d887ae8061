// JPEG decoder: agreement with the reference library on pictures it encodes,
// the refusals and their codes, and robustness against broken files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/orandom.h"
#include "jpeg_oracle.h"
#include "log_watch.h"
#include "scene/ojpeg.h"
#include "scene/otexture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The outcome of one run of TJPEG_Decoder, kept for comparison with the reference.
struct Ours {
  int begin = 0;
  int error = 0;
  int width = 0, height = 0, components = 0, bpp = 0;
  int lines = 0;       // lines delivered
  int last = 0;        // result of the call after the last line (or of the failing call)
  unsigned lineBytes = 0;
  Bytes pixels;        // top row first
};

// Calls Begin, stops at once if it fails, then reads lines until Decode returns non-zero. The
// guard allows height + 2 calls, room for every line plus the final result, so a decoder that
// never stops cannot hang the test. If the loop ends by the guard or by maxLines, last stays 0.
Ours DecodeOurs(const Bytes& file, int maxLines = 1 << 30) {
  Ours o;
  OJPEG_MemoryStream stream(file.data(), file.size());
  TJPEG_Decoder d;
  o.begin = d.Begin(&stream);
  o.error = d.GetError();
  if (o.begin != 0) return o;
  o.width = d.GetWidth();
  o.height = d.GetHeight();
  o.components = d.GetComponentCount();
  o.bpp = d.GetBytesPerPixel();
  for (int guard = 0; guard <= o.height + 1 && o.lines < maxLines; ++guard) {
    void* line = nullptr;
    unsigned bytes = 0;
    int r = d.Decode(&line, &bytes);
    if (r != 0) {
      o.last = r;
      break;
    }
    o.lineBytes = bytes;
    const uint8_t* p = static_cast<const uint8_t*>(line);
    o.pixels.insert(o.pixels.end(), p, p + bytes);
    ++o.lines;
  }
  // Read again so an error raised inside Decode is seen, not only one from Begin.
  o.error = d.GetError();
  return o;
}

// ---- a hand-made file: 8-bit grey, tiny tables ------------------------------
// DC table: one code "0" for size 0; AC table: one code "0" for end of block.
// Every block is then the two bits 00 and decodes to a flat 128.
struct Handmade {
  int width = 8, height = 8;
  int precision = 8;
  int components = 1;
  int sampling = 0x11;
  int quantTable = 0;
  int frameMarker = 0xC0;
  // Marker, length 0x43 = 67 = 2 + 1 + 64, then table 0 with 8-bit entries; the constructor
  // appends the 64 entries, all 1.
  Bytes dqt = {0xFF, 0xDB, 0x00, 0x43, 0x00};  // + 64 ones
  // Length 0x26 = 38 = 2 + 2 x 18: each table is a class and slot byte (0x00 DC 0, 0x10 AC 0),
  // sixteen counts with one code of length 1, and one symbol.
  Bytes dht = {0xFF, 0xC4, 0x00, 0x26,
               0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00,
               0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00};
  int scanTables = 0x00;
  int scanSelector = 1;
  Bytes extra;   // segments placed before the frame header
  Bytes between; // segments placed between the frame and the scan
  Bytes data;    // entropy-coded data; empty: enough 00 bytes for every block
  bool withScan = true;
  Handmade() { dqt.insert(dqt.end(), 64, 1); }

  Bytes Build() const {
    Bytes f = {0xFF, 0xD8};
    f.insert(f.end(), extra.begin(), extra.end());
    f.insert(f.end(), dqt.begin(), dqt.end());
    f.insert(f.end(), dht.begin(), dht.end());
    int n = components;
    // Frame header length 8 + 3n, e.g. 11 for grey; each component gets its id, sampling (only the
    // first may differ from 1x1) and quantisation table.
    Bytes sof = {0xFF, static_cast<uint8_t>(frameMarker), 0, static_cast<uint8_t>(8 + 3 * n),
                 static_cast<uint8_t>(precision), static_cast<uint8_t>(height >> 8),
                 static_cast<uint8_t>(height), static_cast<uint8_t>(width >> 8),
                 static_cast<uint8_t>(width), static_cast<uint8_t>(n)};
    for (int i = 0; i < n; ++i) {
      sof.push_back(static_cast<uint8_t>(i + 1));
      sof.push_back(static_cast<uint8_t>(i == 0 ? sampling : 0x11));
      sof.push_back(static_cast<uint8_t>(quantTable));
    }
    f.insert(f.end(), sof.begin(), sof.end());
    f.insert(f.end(), between.begin(), between.end());
    if (withScan) {
      // Scan header length 6 + 2n; the trailing 0, 63, 0 are spectral start, end and successive
      // approximation.
      Bytes sos = {0xFF, 0xDA, 0, static_cast<uint8_t>(6 + 2 * n), static_cast<uint8_t>(n)};
      for (int i = 0; i < n; ++i) {
        sos.push_back(static_cast<uint8_t>(i == 0 ? scanSelector : i + 1));
        sos.push_back(static_cast<uint8_t>(scanTables));
      }
      sos.insert(sos.end(), {0, 63, 0});
      f.insert(f.end(), sos.begin(), sos.end());
      if (data.empty()) {
        // At two bits per block a byte holds four blocks, and six blocks are budgeted per 8x8
        // area; 13x11 gives 2 x 2 x 6 = 24 blocks, so 7 zero bytes. A 00 byte never forms a
        // marker.
        size_t blocks = static_cast<size_t>((width + 7) / 8) * ((height + 7) / 8) * 6;
        f.insert(f.end(), blocks / 4 + 1, 0x00);
      } else {
        f.insert(f.end(), data.begin(), data.end());
      }
    }
    f.insert(f.end(), {0xFF, 0xD9});
    return f;
  }
};

// Returns the first FF followed by marker at or after from. Coded data stuffs FF as FF 00, so
// after the scan header this finds real markers only.
size_t FindMarker(const Bytes& f, uint8_t marker, size_t from = 0) {
  for (size_t i = from; i + 1 < f.size(); ++i)
    if (f[i] == 0xFF && f[i + 1] == marker) return i;
  return std::string::npos;
}

struct Layout {
  const char* name;
  int components, h, v;
};
// h and v are the sampling factors of the first component; chroma stays 1x1.
const Layout kLayouts[] = {
    {"grey", 1, 1, 1}, {"4:4:4", 3, 1, 1}, {"4:2:2", 3, 2, 1}, {"4:4:0", 3, 1, 2}, {"4:2:0", 3, 2, 2},
};

}  // namespace

// ---- agreement with the reference ------------------------------------------------

TEST(JpegDecoder, AgreesWithReferenceOnEncodedPictures) {
  // Sizes include 1x1 and widths and heights that are not multiples of 8 or 16, so partial MCUs at
  // the right and bottom are decoded.
  const int sizes[][2] = {{1, 1}, {17, 9}, {9, 17}, {33, 47}, {64, 48}, {127, 5}};
  const int qualities[] = {5, 10, 50, 90, 100};
  const int restarts[] = {0, 1, 3};
  int cases = 0;
  long exact = 0, samples = 0;
  // With and without the processor's vector unit.
  for (bool vector : {true, false})
  for (const Layout& layout : kLayouts)
    for (const auto& size : sizes)
      for (int quality : qualities)
        for (int restart : restarts) {
          jpeg_oracle::EncodeOptions o;
          o.width = size[0];
          o.height = size[1];
          o.components = layout.components;
          o.lumaH = layout.h;
          o.lumaV = layout.v;
          o.quality = quality;
          o.restartInterval = restart;
          // Every second case asks for optimised Huffman tables; the seed below also changes per
          // case, giving 900 different files.
          o.optimize = (cases % 2) == 1;
          ++cases;
          JpegSetVectorCode(vector);
          SCOPED_TRACE(std::string(vector ? "vector " : "plain ") + layout.name + " " + std::to_string(o.width) + "x" +
                       std::to_string(o.height) + " q" + std::to_string(quality) + " restart " +
                       std::to_string(restart) + (o.optimize ? " optimised" : ""));
          Bytes file = jpeg_oracle::Encode(o, static_cast<uint32_t>(cases));
          ASSERT_FALSE(file.empty());
          jpeg_oracle::Reference ref;
          ASSERT_TRUE(jpeg_oracle::Decode(file, &ref));
          Ours ours = DecodeOurs(file);
          ASSERT_EQ(0, ours.begin);
          ASSERT_EQ(0, ours.error);
          ASSERT_EQ(ref.width, ours.width);
          ASSERT_EQ(ref.height, ours.height);
          ASSERT_EQ(layout.components, ours.components);
          ASSERT_EQ(ours.height, ours.lines);
          // After the last line Decode returns 1 rather than 0.
          ASSERT_EQ(1, ours.last);
          // Colour lines carry four bytes per pixel, grey lines one.
          int bpp = layout.components == 1 ? 1 : 4;
          ASSERT_EQ(bpp, ours.bpp);
          ASSERT_EQ(static_cast<unsigned>(ours.width * bpp), ours.lineBytes);
          int worst = 0;
          for (int y = 0; y < ref.height; ++y)
            for (int x = 0; x < ref.width; ++x)
              for (int c = 0; c < ref.components; ++c) {
                // Ours is read with a stride of bpp and the reference with its component count, so
                // the fourth colour byte is not compared here.
                int a = ours.pixels[(static_cast<size_t>(y) * ours.width + x) * bpp + c];
                int b = ref.pixels[(static_cast<size_t>(y) * ref.width + x) * ref.components + c];
                int d = std::abs(a - b);
                if (d > worst) worst = d;
                exact += d == 0;
                ++samples;
              }
          if (layout.components == 1) {
            ASSERT_EQ(0, worst) << "grey must match exactly";
          } else {
            ASSERT_LE(worst, 1);
            // The fourth byte of every colour pixel is 0.
            for (int i = 0; i < ours.width * ours.height; ++i) ASSERT_EQ(0, ours.pixels[i * 4 + 3]);
          }
        }
  JpegSetVectorCode(true);
  // The red term's constant differs by one unit from the reference's, so a
  // few colour samples round the other way; nearly all are exact.
  EXPECT_GT(static_cast<double>(exact) / samples, 0.99);
}

TEST(JpegDecoder, LargerPictureMatchesAndLinesComeTopFirst) {
  for (bool vector : {true, false})
  for (const Layout& layout : kLayouts) {
    JpegSetVectorCode(vector);
    SCOPED_TRACE(std::string(vector ? "vector " : "plain ") + layout.name);
    jpeg_oracle::EncodeOptions o;
    // 301x203 matches no MCU size, so the last MCU row and column are partial for every layout.
    o.width = 301;
    o.height = 203;
    o.components = layout.components;
    o.lumaH = layout.h;
    o.lumaV = layout.v;
    o.quality = 85;
    Bytes file = jpeg_oracle::Encode(o, 7);
    jpeg_oracle::Reference ref;
    ASSERT_TRUE(jpeg_oracle::Decode(file, &ref));
    OJpegImage image;
    // Set to non-zero so the check below shows the call writes 0.
    int error = 1;
    ASSERT_TRUE(DecodeJpegBuffer(file.data(), file.size(), &image, &error));
    EXPECT_EQ(0, error);
    ASSERT_EQ(301, image.width);
    ASSERT_EQ(203, image.height);
    EXPECT_EQ(layout.components, image.components);
    ASSERT_EQ(image.width * image.bytesPerPixel, image.pitch);
    // The whole-picture form keeps rows bottom row first.
    int worst = 0;
    for (int y = 0; y < ref.height; ++y) {
      // Reference row y lives at image row height - 1 - y, e.g. y = 0 reads row 202.
      const uint8_t* row = image.pixels.data() + static_cast<size_t>(image.height - 1 - y) * image.pitch;
      for (int x = 0; x < ref.width; ++x)
        for (int c = 0; c < ref.components; ++c) {
          int a = row[x * image.bytesPerPixel + c];
          int b = ref.pixels[(static_cast<size_t>(y) * ref.width + x) * ref.components + c];
          worst = std::max(worst, std::abs(a - b));
        }
    }
    EXPECT_LE(worst, layout.components == 1 ? 0 : 1);
  }
  JpegSetVectorCode(true);
}

TEST(JpegDecoder, VectorAndPlainCodeGiveTheSamePixels) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    jpeg_oracle::EncodeOptions o;
    o.width = 77;
    o.height = 45;
    o.components = layout.components;
    o.lumaH = layout.h;
    o.lumaV = layout.v;
    o.quality = 95;
    Bytes file = jpeg_oracle::Encode(o, 5);
    JpegSetVectorCode(false);
    Ours plain = DecodeOurs(file);
    // Left on, the setting the other tests restore at their end.
    JpegSetVectorCode(true);
    Ours vector = DecodeOurs(file);
    ASSERT_EQ(45, plain.lines);
    EXPECT_EQ(plain.pixels, vector.pixels);
  }
}

TEST(JpegDecoder, GreyAndColourLineFormats) {
  jpeg_oracle::EncodeOptions o;
  o.width = 4;
  o.height = 2;
  o.components = 1;
  Ours grey = DecodeOurs(jpeg_oracle::Encode(o));
  EXPECT_EQ(1, grey.components);
  EXPECT_EQ(1, grey.bpp);
  EXPECT_EQ(4u, grey.lineBytes);
  o.components = 3;
  Ours colour = DecodeOurs(jpeg_oracle::Encode(o));
  EXPECT_EQ(3, colour.components);
  EXPECT_EQ(4, colour.bpp);
  // Four pixels of four bytes each.
  EXPECT_EQ(16u, colour.lineBytes);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(0, colour.pixels[i * 4 + 3]);
}

TEST(JpegDecoder, AfterTheLastLineOneThenMinusOne) {
  Bytes file = Handmade().Build();
  OJPEG_MemoryStream stream(file.data(), file.size());
  TJPEG_Decoder d;
  void* line = nullptr;
  unsigned bytes = 0;
  // Decode before any Begin returns -1.
  EXPECT_EQ(-1, d.Decode(&line, &bytes));  // not begun
  ASSERT_EQ(0, d.Begin(&stream));
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(0, d.Decode(&line, &bytes));
    ASSERT_EQ(8u, bytes);
    for (int x = 0; x < 8; ++x) ASSERT_EQ(128, static_cast<uint8_t*>(line)[x]);
  }
  // After the eight lines comes 1, and every further call gives -1, with no error code set.
  EXPECT_EQ(1, d.Decode(&line, &bytes));
  EXPECT_EQ(-1, d.Decode(&line, &bytes));
  EXPECT_EQ(0, d.GetError());
}

TEST(JpegDecoder, DecoderCanBeginAgain) {
  jpeg_oracle::EncodeOptions o;
  o.width = 40;
  o.height = 24;
  o.lumaH = o.lumaV = 2;
  Bytes colour = jpeg_oracle::Encode(o);
  o.components = 1;
  Bytes grey = jpeg_oracle::Encode(o);
  TJPEG_Decoder d;
  for (int round = 0; round < 2; ++round) {
    // One decoder alternates a 4:2:0 colour file and a grey one, twice; each Begin must reset what
    // the previous file left so every pass gives 24 lines.
    for (const Bytes* f : {&colour, &grey}) {
      OJPEG_MemoryStream s(f->data(), f->size());
      ASSERT_EQ(0, d.Begin(&s));
      void* line;
      unsigned bytes;
      int n = 0;
      while (d.Decode(&line, &bytes) == 0) ++n;
      EXPECT_EQ(24, n);
      EXPECT_EQ(0, d.GetError());
    }
  }
}

TEST(JpegDecoder, StartFoundAfterGarbage) {
  jpeg_oracle::EncodeOptions o;
  o.width = 20;
  o.height = 12;
  Bytes file = jpeg_oracle::Encode(o);
  Ours plain = DecodeOurs(file);
  ASSERT_EQ(0, plain.begin);

  Bytes garbage(100, 0x5A);
  garbage.insert(garbage.end(), file.begin(), file.end());
  Ours shifted = DecodeOurs(garbage);
  // A lead of 100 non-marker bytes is skipped and the pictures match.
  EXPECT_EQ(0, shifted.begin);
  EXPECT_EQ(plain.pixels, shifted.pixels);

  Bytes far(600, 0x5A);
  far.insert(far.end(), file.begin(), file.end());
  Ours tooFar = DecodeOurs(far);
  // A 600-byte lead is refused with kJpegErrNoStart, which bounds how far the start is looked for.
  EXPECT_EQ(-1, tooFar.begin);
  EXPECT_EQ(kJpegErrNoStart, tooFar.error);

  Bytes noNext(50, 0x11);
  noNext.insert(noNext.end(), {0xFF, 0xD8, 0x00});
  noNext.insert(noNext.end(), file.begin() + 2, file.end());
  // A start marker followed by 00 instead of a marker counts as no start.
  EXPECT_EQ(kJpegErrNoStart, DecodeOurs(noNext).error);

  EXPECT_EQ(kJpegErrNoStart, DecodeOurs(Bytes()).error);
}

TEST(JpegDecoder, ProgressiveRefusedWithoutErrorCode) {
  jpeg_oracle::EncodeOptions o;
  o.progressive = true;
  Ours r = DecodeOurs(jpeg_oracle::Encode(o));
  EXPECT_EQ(-1, r.begin);
  // Progressive files are refused by Begin without setting an error code.
  EXPECT_EQ(0, r.error);
  OJpegImage image;
  // Preset so the check below shows DecodeJpegBuffer writes 0.
  int error = 5;
  Bytes file = jpeg_oracle::Encode(o);
  EXPECT_FALSE(DecodeJpegBuffer(file.data(), file.size(), &image, &error));
  EXPECT_EQ(0, error);
  EXPECT_TRUE(image.pixels.empty());
}

TEST(JpegDecoder, RefusedEncodedFiles) {
  struct Case {
    const char* name;
    jpeg_oracle::EncodeOptions options;
    int error;
  };
  std::vector<Case> cases;
  jpeg_oracle::EncodeOptions o;
  o.arithmetic = true;
  cases.push_back({"arithmetic", o, kJpegErrArithmetic});
  o = {};
  o.components = 4;
  cases.push_back({"CMYK", o, kJpegErrColourFormat});
  o = {};
  o.lumaH = 4;
  // A luma factor of 4 is outside the layouts the decoder takes.
  cases.push_back({"4:1:1", o, kJpegErrSampling});
  o = {};
  o.separateScans = true;
  // The first scan names one of three components, which the decoder refuses as a scan header.
  cases.push_back({"one scan per component", o, kJpegErrScanHeader});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = jpeg_oracle::Encode(c.options);
    ASSERT_FALSE(file.empty());
    Ours r = DecodeOurs(file);
    EXPECT_EQ(-1, r.begin);
    EXPECT_EQ(c.error, r.error);
  }
  // 12-bit samples: the precision byte of the frame header says so.
  Bytes file = jpeg_oracle::Encode(jpeg_oracle::EncodeOptions());
  size_t sof = FindMarker(file, 0xC0);
  ASSERT_NE(std::string::npos, sof);
  // Offset 4 is the precision byte: FF, C0, two length bytes, then precision.
  file[sof + 4] = 12;
  Ours r = DecodeOurs(file);
  EXPECT_EQ(-1, r.begin);
  EXPECT_EQ(kJpegErrPrecision, r.error);
}

TEST(JpegDecoder, RestartNumbersMustFollowInOrder) {
  jpeg_oracle::EncodeOptions o;
  o.width = 64;
  o.height = 32;
  // Without subsampling an MCU is 8x8, so 64x32 has 32 MCUs with a restart marker after each,
  // numbered D0, D1, ... in turn.
  o.restartInterval = 1;
  Bytes file = jpeg_oracle::Encode(o);
  EXPECT_EQ(0, DecodeOurs(file).error);
  size_t sos = FindMarker(file, 0xDA);
  size_t rst = FindMarker(file, 0xD1, sos);
  ASSERT_NE(std::string::npos, rst);
  // D1 follows the second MCU, inside the first row of eight MCUs, so the failure comes before any
  // line is delivered.
  file[rst + 1] = 0xD2;  // the numbers skip D1
  Ours r = DecodeOurs(file);
  EXPECT_EQ(0, r.begin);
  EXPECT_EQ(kJpegErrData, r.last);
  EXPECT_EQ(kJpegErrRestart, r.error);
  EXPECT_EQ(0, r.lines);

  // A restart marker that is missing altogether.
  Bytes cut = jpeg_oracle::Encode(o);
  rst = FindMarker(cut, 0xD0, FindMarker(cut, 0xDA));
  ASSERT_NE(std::string::npos, rst);
  // Overwriting the first marker with two data bytes leaves the decoder without a restart where
  // one is due.
  cut[rst] = 0x12;
  cut[rst + 1] = 0x34;
  EXPECT_EQ(kJpegErrRestart, DecodeOurs(cut).error);
}

TEST(JpegDecoder, HandmadeFileDecodes) {
  Handmade h;
  h.width = 13;
  h.height = 11;
  Ours r = DecodeOurs(h.Build());
  ASSERT_EQ(0, r.begin);
  EXPECT_EQ(11, r.lines);
  EXPECT_EQ(1, r.last);
  // Every block of the hand-made file decodes to flat 128, over 13x11 including the partial
  // blocks.
  for (uint8_t v : r.pixels) ASSERT_EQ(128, v);
}

TEST(JpegDecoder, HeaderRefusals) {
  struct Case {
    const char* name;
    Handmade file;
    int error;
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, int error, auto edit) {
    Handmade h;
    edit(h);
    cases.push_back({name, h, error});
  };
  // dht[4] is the class and slot byte of the first table: slot 4 here, class 2 in the next case.
  add("DHT slot number 4", kJpegErrHuffmanSlot, [](Handmade& h) { h.dht[4] = 0x04; });
  add("DHT class 2", kJpegErrHuffmanSlot, [](Handmade& h) { h.dht[4] = 0x20; });
  add("DHT more than 255 codes", kJpegErrHuffmanCodes, [](Handmade& h) {
    // Length 0x113 = 275 = 2 + 1 + 16 + 256: a count of 16 at each length lists 256 codes.
    h.dht = {0xFF, 0xC4, 0x01, 0x13, 0x00};
    for (int i = 0; i < 16; ++i) h.dht.push_back(16);
    h.dht.insert(h.dht.end(), 256, 0);
  });
  add("DHT overfull code space", kJpegErrHuffmanCodes, [](Handmade& h) {
    // Three codes of length 1, though only two one-bit codes exist; length 0x16 = 22 = 2 + 1 + 16
    // + 3.
    h.dht = {0xFF, 0xC4, 0x00, 0x16, 0x00, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2};
  });
  // One byte short of 38, so the second table's symbol falls outside the segment.
  add("DHT segment too short", kJpegErrHuffmanLength, [](Handmade& h) { h.dht[3] = 0x25; });
  add("DQT length below 2", kJpegErrQuantLength, [](Handmade& h) { h.dqt = {0xFF, 0xDB, 0x00, 0x01}; });
  add("DQT table number 4", kJpegErrQuantNumber, [](Handmade& h) { h.dqt[4] = 0x04; });
  // 0x10 asks for 16-bit entries, 128 bytes, but the segment holds 64.
  add("DQT too short", kJpegErrQuantShort, [](Handmade& h) { h.dqt[4] = 0x10; });
  add("precision 12", kJpegErrPrecision, [](Handmade& h) { h.precision = 12; });
  add("height 0", kJpegErrHeight, [](Handmade& h) { h.height = 0; });
  add("height 8193", kJpegErrHeight, [](Handmade& h) { h.height = 8193; });
  add("width 0", kJpegErrWidth, [](Handmade& h) { h.width = 0; });
  add("width 8193", kJpegErrWidth, [](Handmade& h) { h.width = 8193; });
  add("five components", kJpegErrComponents, [](Handmade& h) { h.components = 5; });
  add("frame length", kJpegErrFrameLength, [](Handmade& h) {
    // A frame header whose length says 12 while one component needs 11.
    h.extra = {0xFF, 0xC0, 0x00, 0x0C, 8, 0, 8, 0, 8, 1, 1, 0x11, 0};
  });
  add("skipped segment length 1", kJpegErrSkipLength, [](Handmade& h) { h.extra = {0xFF, 0xE0, 0x00, 0x01}; });
  // A restart interval segment must be 4 bytes long, not 5.
  add("DRI length 5", kJpegErrRestartLength, [](Handmade& h) { h.extra = {0xFF, 0xDD, 0x00, 0x05, 0, 1, 0}; });
  add("scan of no component", kJpegErrScanHeader, [](Handmade& h) {
    h.withScan = false;
    h.between = {0xFF, 0xDA, 0x00, 0x06, 0x00, 0, 63, 0};
  });
  add("scan length", kJpegErrScanHeader, [](Handmade& h) {
    h.withScan = false;
    // Length 9 where a one-component scan header is 8.
    h.between = {0xFF, 0xDA, 0x00, 0x09, 0x01, 1, 0, 0, 63, 0};
  });
  add("scan component unknown", kJpegErrScanComponent, [](Handmade& h) { h.scanSelector = 9; });
  add("DAC marker", kJpegErrArithmetic, [](Handmade& h) { h.extra = {0xFF, 0xCC, 0x00, 0x06, 0x00, 0x10}; });
  add("SOF9", kJpegErrArithmetic, [](Handmade& h) { h.frameMarker = 0xC9; });
  add("TEM marker", kJpegErrMarker, [](Handmade& h) { h.extra = {0xFF, 0x01}; });
  add("RST before the frame", kJpegErrMarker, [](Handmade& h) { h.extra = {0xFF, 0xD3}; });
  add("JPG marker", kJpegErrMarker, [](Handmade& h) { h.extra = {0xFF, 0xC8}; });
  add("no scan", kJpegErrMarker, [](Handmade& h) { h.withScan = false; });
  add("second frame instead of a scan", kJpegErrMarker, [](Handmade& h) {
    h.between = {0xFF, 0xC0, 0x00, 0x0B, 8, 0, 8, 0, 8, 1, 1, 0x11, 0};
  });
  add("SOF3 lossless", kJpegErrFrameType, [](Handmade& h) { h.frameMarker = 0xC3; });
  // This frame type is refused as a frame type, not as arithmetic coding.
  add("SOF10", kJpegErrFrameType, [](Handmade& h) { h.frameMarker = 0xCA; });
  add("frame quantisation table 4", kJpegErrQuantMissing, [](Handmade& h) { h.quantTable = 4; });
  add("frame quantisation table 255", kJpegErrQuantMissing, [](Handmade& h) { h.quantTable = 255; });
  // Slot 2 is in range but no table was ever given for it.
  add("quantisation table never given", kJpegErrQuantMissing, [](Handmade& h) { h.quantTable = 2; });
  // The scan's table byte holds the DC slot in its high nibble and the AC slot in its low one.
  add("scan DC table 4", kJpegErrHuffmanMissing, [](Handmade& h) { h.scanTables = 0x40; });
  add("scan AC table 5", kJpegErrHuffmanMissing, [](Handmade& h) { h.scanTables = 0x05; });
  add("scan AC table 15", kJpegErrHuffmanMissing, [](Handmade& h) { h.scanTables = 0x0F; });
  add("scan DC table never given", kJpegErrHuffmanMissing, [](Handmade& h) { h.scanTables = 0x20; });
  add("two components", kJpegErrColourFormat, [](Handmade& h) { h.components = 2; });
  add("no component", kJpegErrColourFormat, [](Handmade& h) {
    h.components = 0;
    // No scan is written, so the frame itself is what gets refused.
    h.withScan = false;
  });
  add("grey sampling 0", kJpegErrSampling, [](Handmade& h) { h.sampling = 0x00; });
  // 0x10 is horizontal 1, vertical 0.
  add("grey sampling 1x0", kJpegErrSampling, [](Handmade& h) { h.sampling = 0x10; });
  add("luma 3x1", kJpegErrSampling, [](Handmade& h) {
    h.components = 3;
    h.sampling = 0x31;
  });
  add("luma 2x3", kJpegErrSampling, [](Handmade& h) {
    h.components = 3;
    h.sampling = 0x23;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ours r = DecodeOurs(c.file.Build());
    EXPECT_EQ(-1, r.begin);
    EXPECT_EQ(c.error, r.error);
  }
  // A grey frame with larger sampling factors is still one block per MCU.
  Handmade big;
  // Grey with 2x2 sampling, 20 wide and the default 8 high, still decodes to 8 lines.
  big.sampling = 0x22;
  big.width = 20;
  Ours r = DecodeOurs(big.Build());
  EXPECT_EQ(0, r.begin);
  EXPECT_EQ(8, r.lines);
}

TEST(JpegDecoder, BadCodedDataFailsInDecode) {
  struct Case {
    const char* name;
    Bytes dht;
    Bytes data;
  };
  const Bytes dcOnly = {0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00};
  // Builds one table with a single code of length 1 for symbol; tc is its class and slot byte.
  auto table = [](uint8_t tc, uint8_t symbol) {
    return Bytes{tc, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, symbol};
  };
  auto segment = [](const Bytes& a, const Bytes& b) {
    // Segment length is 2 plus both tables, e.g. 2 + 18 + 18 = 38.
    Bytes s = {0xFF, 0xC4, 0, static_cast<uint8_t>(2 + a.size() + b.size())};
    s.insert(s.end(), a.begin(), a.end());
    s.insert(s.end(), b.begin(), b.end());
    return s;
  };
  std::vector<Case> cases;
  // DC size 16 from a table that lists it.
  cases.push_back({"DC size above 15", segment(table(0x00, 16), table(0x10, 0x00)), Bytes(16, 0)});
  // AC run of 15 zeros then a value, again and again: past position 63.
  cases.push_back({"run beyond 63", segment(dcOnly, table(0x10, 0xF1)), Bytes(16, 0)});
  // Zero runs of 16, again and again.
  cases.push_back({"zero runs beyond 63", segment(dcOnly, table(0x10, 0xF0)), Bytes(16, 0)});
  // Only the code "0" exists; the bits 1... match nothing.
  cases.push_back({"code not in the table", segment(dcOnly, table(0x10, 0x00)), Bytes(16, 0xAA)});
  // A long code: 9 bits, then bits that leave the tree.
  {
    // One code of length 9 (the count sits at length 9), that is nine zero bits; 0xFE starts with
    // one bits.
    Bytes longDc = {0x00, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x00};
    cases.push_back({"long code, unknown bits", segment(longDc, table(0x10, 0x00)), Bytes(16, 0xFE)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Handmade h;
    h.dht = c.dht;
    h.data = c.data;
    Ours r = DecodeOurs(h.Build());
    ASSERT_EQ(0, r.begin);
    EXPECT_EQ(kJpegErrData, r.last);
    EXPECT_EQ(kJpegErrData, r.error);
    // Bad coded data fails the first Decode call with no line delivered.
    EXPECT_EQ(0, r.lines);
  }
  // A long code that is in the table decodes: nine zero bits give DC size 0.
  Handmade h;
  h.dht = segment(Bytes{0x00, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x00}, table(0x10, 0x00));
  // Each block takes 9 bits for the DC code plus 1 for the end of block, so 8 zero bytes cover the
  // single block.
  h.data = Bytes(8, 0x00);
  Ours ok = DecodeOurs(h.Build());
  EXPECT_EQ(0, ok.begin);
  EXPECT_EQ(8, ok.lines);
}

namespace {

// Hands out the head bytes on the first read and fails every later read with -1.
class FailingStream : public TJPEG_Stream {
 public:
  explicit FailingStream(const Bytes& head) : m_head(head) {}
  int Read(void* buffer, int maxBytes, bool* endOfFile) override {
    if (m_given) return -1;
    m_given = true;
    int n = std::min<int>(maxBytes, static_cast<int>(m_head.size()));
    std::memcpy(buffer, m_head.data(), n);
    *endOfFile = false;
    return n;
  }

 private:
  Bytes m_head;
  bool m_given = false;
};

// Gives one byte at a time and never says it has ended.
class StingyStream : public TJPEG_Stream {
 public:
  explicit StingyStream(const Bytes& data) : m_data(data) {}
  int Read(void* buffer, int maxBytes, bool* endOfFile) override {
    *endOfFile = false;
    // At the end returns 0 bytes but never sets endOfFile.
    if (m_pos >= m_data.size() || maxBytes < 1) return 0;
    static_cast<uint8_t*>(buffer)[0] = m_data[m_pos++];
    return 1;
  }

 private:
  Bytes m_data;
  size_t m_pos = 0;
};

}  // namespace

TEST(JpegDecoder, StreamFailures) {
  jpeg_oracle::EncodeOptions o;
  o.width = 200;
  o.height = 200;
  o.quality = 100;
  Bytes file = jpeg_oracle::Encode(o);
  // Quality 100 at 200x200 makes the file larger than 8000 bytes, so a 4096-byte head ends inside
  // the coded data.
  ASSERT_GT(file.size(), 8000u);
  {
    // The header fits the first read; the second read fails inside Decode.
    FailingStream s(Bytes(file.begin(), file.begin() + 4096));
    TJPEG_Decoder d;
    ASSERT_EQ(0, d.Begin(&s));
    void* line;
    unsigned bytes;
    int r;
    while ((r = d.Decode(&line, &bytes)) == 0) {
    }
    EXPECT_EQ(kJpegErrData, r);
    EXPECT_EQ(kJpegErrRead, d.GetError());
    // After the failure Decode gives -1 from then on.
    EXPECT_EQ(-1, d.Decode(&line, &bytes));
  }
  {
    FailingStream s(Bytes(file.begin(), file.begin() + 10));
    TJPEG_Decoder d;
    // Ten bytes are too few for the headers, so Begin itself fails with a read error.
    EXPECT_EQ(-1, d.Begin(&s));
    EXPECT_EQ(kJpegErrRead, d.GetError());
  }
  {
    // A source that never reports its end still comes to an end.
    StingyStream s(file);
    TJPEG_Decoder d;
    ASSERT_EQ(0, d.Begin(&s));
    void* line;
    unsigned bytes;
    int n = 0;
    while (d.Decode(&line, &bytes) == 0) ++n;
    // All 200 lines still come although the stream never reports its end.
    EXPECT_EQ(200, n);
  }
  {
    TJPEG_Decoder d;
    EXPECT_EQ(-1, d.Begin(nullptr));
    EXPECT_EQ(kJpegErrNoStart, d.GetError());
  }
}

TEST(JpegDecoder, FileStreamAndWholeFileDecoding) {
  jpeg_oracle::EncodeOptions o;
  o.width = 30;
  o.height = 10;
  Bytes file = jpeg_oracle::Encode(o);
  const char* path = "jpeg_test_picture.jpg";
  FILE* f = std::fopen(path, "wb");
  ASSERT_NE(nullptr, f);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);

  OJPEG_FileStream stream;
  EXPECT_FALSE(stream.Open("no such folder/none.jpg"));
  char buf[8];
  bool eof = false;
  // A stream that is not open reads 0 bytes.
  EXPECT_EQ(0, stream.Read(buf, 8, &eof));
  ASSERT_TRUE(stream.Open(path));
  EXPECT_EQ(std::string(path), stream.GetPath());
  EXPECT_EQ(8, stream.Read(buf, 8, &eof));
  EXPECT_FALSE(eof);
  EXPECT_EQ(8, stream.GetPosition());
  stream.Close();
  // Close resets the position to 0.
  EXPECT_EQ(0, stream.GetPosition());

  OJpegImage fromFile, fromMemory;
  int error = 1;
  ASSERT_TRUE(DecodeJpegFile(path, &fromFile, &error));
  EXPECT_EQ(0, error);
  ASSERT_TRUE(DecodeJpegBuffer(file.data(), file.size(), &fromMemory));
  EXPECT_EQ(fromMemory.pixels, fromFile.pixels);
  EXPECT_EQ(30, fromFile.width);
  EXPECT_EQ(10, fromFile.height);
  EXPECT_EQ(3, fromFile.components);
  // Three components delivered with four bytes per pixel.
  EXPECT_EQ(4, fromFile.bytesPerPixel);
  EXPECT_FALSE(DecodeJpegFile("no such folder/none.jpg", &fromFile, &error));
  std::remove(path);
}

// ---- robustness --------------------------------------------------------------------

namespace {

Bytes RobustnessFixture(int which) {
  jpeg_oracle::EncodeOptions o;
  // Fixture 0 is 4:2:0 colour with a restart every two MCUs; fixture 1 is grey with optimised
  // tables.
  if (which == 0) {
    o.width = 33;
    o.height = 29;
    o.lumaH = o.lumaV = 2;
    o.restartInterval = 2;
    o.quality = 80;
  } else {
    o.width = 17;
    o.height = 9;
    o.components = 1;
    o.quality = 95;
    o.optimize = true;
  }
  return jpeg_oracle::Encode(o, 3);
}

}  // namespace

TEST(JpegDecoder, EveryPrefixIsHandled) {
  for (int which = 0; which < 2; ++which) {
    Bytes file = RobustnessFixture(which);
    // Every length from the empty file to the whole file is tried.
    for (size_t n = 0; n <= file.size(); ++n) {
      Bytes prefix(file.begin(), file.begin() + n);
      Ours r = DecodeOurs(prefix);
      if (r.begin == 0) {
        // Lines after the cut read as end-of-image: the decoder gives every
        // line or fails, and never more lines than the picture has.
        ASSERT_LE(r.lines, r.height);
        ASSERT_TRUE(r.last == 1 || r.last == kJpegErrData) << n;
      } else {
        ASSERT_EQ(-1, r.begin);
      }
    }
  }
}

TEST(JpegDecoder, FlippedBytesAreHandled) {
  ORandomGenerator random(20260101u);
  for (int which = 0; which < 2; ++which) {
    const Bytes file = RobustnessFixture(which);
    for (int round = 0; round < 2000; ++round) {
      Bytes broken = file;
      // One to four bytes of each copy are set to random values.
      int flips = 1 + random.Next() % 4;
      for (int i = 0; i < flips; ++i) {
        size_t at = static_cast<size_t>(random.Next()) % broken.size();
        broken[at] = static_cast<uint8_t>(random.Next() & 255);
      }
      // At most 64 lines per broken file keeps the 4000 rounds short; only a sane width and no
      // line beyond the height are asked.
      Ours r = DecodeOurs(broken, 64);
      if (r.begin == 0) {
        ASSERT_GT(r.width, 0);
        ASSERT_LE(r.lines, r.height);
      }
    }
  }
}

TEST(JpegDecoder, VectorAndPlainInverseDctAgree) {
  ORandomGenerator random(77u);
  int16_t block[64];
  // Rows are 10 bytes apart, so bytes 8 and 9 of each row lie outside the block's output.
  uint8_t plain[8 * 10], vector[8 * 10];
  for (int round = 0; round < 20000; ++round) {
    // Sparse blocks with coefficients in the range real pictures give, and
    // now and then full blocks of extreme values (only a defined result is
    // asked of those).
    bool extreme = round % 50 == 0;
    // Every third round fills all 64 positions in order; otherwise 1..12 random positions, which
    // may repeat.
    int terms = round % 3 == 0 ? 64 : 1 + random.Next() % 12;
    std::memset(block, 0, sizeof(block));
    for (int i = 0; i < terms; ++i) {
      int at = round % 3 == 0 ? i : random.Next() % 64;
      // Values are -2048..2048, or the int16 limits in every 50th round.
      int v = extreme ? (random.Next() % 2 ? 32767 : -32768) : random.Next() % 4097 - 2048;
      block[at] = static_cast<int16_t>(v);
    }
    // 0xAB marks bytes the call must not touch.
    std::memset(plain, 0xAB, sizeof(plain));
    std::memset(vector, 0xAB, sizeof(vector));
    JpegInverseDctForTest(block, plain, 10, false);
    // The vector form returns false where no vector unit exists.
    if (!JpegInverseDctForTest(block, vector, 10, true)) {
      GTEST_SKIP() << "no vector unit";
    }
    for (int r = 0; r < 8; ++r) {
      ASSERT_EQ(0xAB, vector[r * 10 + 8]);  // nothing past the 8 samples of a row
      ASSERT_EQ(0xAB, vector[r * 10 + 9]);
      // Extreme blocks need only stay within their 8 samples per row; their values may differ.
      if (!extreme) {
        ASSERT_EQ(0, std::memcmp(plain + r * 10, vector + r * 10, 8)) << round;
      }
    }
  }
}

// ---- textures from JPEG files --------------------------------------------------------

namespace {

void WriteFile(const char* path, const Bytes& data) {
  FILE* f = std::fopen(path, "wb");
  // A failed ASSERT here returns from this helper only; the calling test goes on.
  ASSERT_NE(nullptr, f);
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
}

}  // namespace

// Decoding into textures is covered with the texture tests; here the
// refusals and their log lines.
TEST(JpegTexture, RefusedFilesGiveNoTextureAndALogLine) {
  const char* path = "jpeg_texture_refused.jpg";
  jpeg_oracle::EncodeOptions o;
  o.progressive = true;
  WriteFile(path, jpeg_oracle::Encode(o));
  {
    LogWatch watch;
    EXPECT_EQ(nullptr, LoadJpegTexture(path));
    // A progressive file gives no texture and a log line saying so.
    EXPECT_TRUE(watch.SawError(std::string("LoadJpegTexture: ") + path + " is a progressive JPEG file"));
  }
  o = {};
  o.width = o.height = 64;
  Bytes file = jpeg_oracle::Encode(o);
  file.resize(file.size() / 2);  // broken off in the middle of the picture
  WriteFile(path, file);
  {
    LogWatch watch;
    EXPECT_EQ(nullptr, LoadJpegTexture(path));
    // The log line carries the decoder's error number.
    EXPECT_TRUE(watch.SawError(std::string("LoadJpegTexture: ") + path + " can't be decoded (error -227)"));
  }
  WriteFile(path, Bytes{'n', 'o', 't', ' ', 'a', ' ', 'J', 'P', 'E', 'G'});
  {
    LogWatch watch;
    // Going through LoadTexture, the log line shows the file reached the JPEG loader though its
    // content is no JPEG.
    EXPECT_EQ(nullptr, LoadTexture(path, 2, false));
    EXPECT_TRUE(watch.SawError(std::string("LoadJpegTexture: ") + path + " can't be decoded (error -217)"));
  }
  std::remove(path);
  // A missing file and a null path also give no texture.
  EXPECT_EQ(nullptr, LoadJpegTexture("no such folder/picture.jpg"));
  EXPECT_EQ(nullptr, LoadJpegTexture(nullptr));
}

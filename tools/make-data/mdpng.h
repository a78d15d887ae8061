// PNG of 8-bit rows (top row first), RGB or RGBA, with stored deflate
// blocks: shared by make-data (the desktop icons) and contact-sheet.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace md {

// Table-driven CRC-32 over the reflected polynomial, as PNG chunks use; the table is built on the
// first call. The running value is returned without the final inversion, so callers XOR it with
// all ones themselves.
inline uint32_t PngCrc(const unsigned char* d, size_t n, uint32_t c = 0xFFFFFFFFu) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t v = i;
      for (int k = 0; k < 8; ++k) v = v & 1 ? 0xEDB88320u ^ (v >> 1) : v >> 1;
      table[i] = v;
    }
    ready = true;
  }
  for (size_t i = 0; i < n; ++i) c = table[(c ^ d[i]) & 0xFF] ^ (c >> 8);
  return c;
}

inline void PngBe32(std::vector<unsigned char>& o, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) o.push_back(static_cast<unsigned char>(v >> s));
}

// Writes one chunk: length, then type and data, then a CRC that covers the type and the data but
// not the length.
inline void PngChunk(std::vector<unsigned char>& png, const char* type, const std::vector<unsigned char>& data) {
  PngBe32(png, uint32_t(data.size()));
  std::vector<unsigned char> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  PngBe32(png, PngCrc(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

// channels 3 (RGB) or 4 (RGBA).
inline std::vector<unsigned char> EncodePng(int w, int h, int channels, const unsigned char* pixels) {
  const size_t rowBytes = size_t(w) * size_t(channels);
  std::vector<unsigned char> raw;
  raw.reserve((rowBytes + 1) * size_t(h));
  for (int y = 0; y < h; ++y) {
    // Filter type 0 (None) before each row; the deflate stream must contain these bytes too.
    raw.push_back(0);
    const unsigned char* row = pixels + size_t(y) * rowBytes;
    raw.insert(raw.end(), row, row + rowBytes);
  }
  // zlib header for deflate without a preset dictionary.
  std::vector<unsigned char> z = {0x78, 0x01};
  // Adler-32 of the uncompressed bytes; reducing modulo 65521 on every byte keeps both sums from
  // overflowing.
  uint32_t a = 1, b = 0;
  for (unsigned char v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  // The `at == 0` test makes empty input still emit one final empty stored block. Blocks hold at
  // most 65535 bytes, so 70000 bytes give blocks of 65535 and 4465, and only the second is marked
  // final.
  for (size_t at = 0; at < raw.size() || at == 0;) {
    size_t n = std::min<size_t>(65535, raw.size() - at);
    bool last = at + n >= raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(n & 0xFF);
    z.push_back((n >> 8) & 0xFF);
    // NLEN, the ones' complement of LEN, as stored blocks require.
    z.push_back(~n & 0xFF);
    z.push_back((~n >> 8) & 0xFF);
    z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
    at += n;
    if (last) break;
  }
  PngBe32(z, (b << 16) | a);
  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> ihdr;
  PngBe32(ihdr, uint32_t(w));
  PngBe32(ihdr, uint32_t(h));
  // Bit depth 8, colour type 6 (RGBA) or 2 (RGB), then compression, filter and interlace all 0.
  ihdr.insert(ihdr.end(), {8, static_cast<unsigned char>(channels == 4 ? 6 : 2), 0, 0, 0});
  PngChunk(png, "IHDR", ihdr);
  PngChunk(png, "IDAT", z);
  PngChunk(png, "IEND", {});
  return png;
}

}  // namespace md

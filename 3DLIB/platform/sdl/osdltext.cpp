/*
 * Converts text between the game's single-byte code pages and UTF-8. CodePointOfByte maps one byte
 * to Unicode through the high-half tables. ByteOfCodePoint inverts it by scanning the 128 high
 * bytes. ToUtf8 and FromUtf8 run whole strings through them with the page held in gCodePage, which
 * both read on every call, so SetCodePage must come before any conversion meant for Cp1251.
 */
#include "platform/sdl/osdltext.h"

#include <cstdint>

namespace platform {
namespace {

// Read by ToUtf8 and FromUtf8 on every call; only SetCodePage changes it.
CodePage gCodePage = CodePage::Cp1252;

// 0x80..0x9F of Cp1252 (0xA0..0xFF are the Latin-1 code points themselves).
const uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// 0x80..0xBF of Cp1251 (0xC0..0xFF are U+0410..U+044F).
const uint16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0,      0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// Encodes one code point in one to four bytes, each continuation byte carrying six bits. Example:
// U+0415 (Cp1251 byte 0xC5) gives 0xC0|(0x415>>6) = 0xD0, then 0x80|0x15 = 0x95.
void AppendUtf8(unsigned cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

void SetCodePage(CodePage page) { gCodePage = page; }
CodePage GetCodePage() { return gCodePage; }

unsigned CodePointOfByte(unsigned char b, CodePage page) {
  if (b < 0x80) return b;
  // Bytes from 0xA0 up come back unchanged; 0x80..0x9F index the 32-entry table at b - 0x80.
  if (page == CodePage::Cp1252) return b >= 0xA0 ? b : kCp1252High[b - 0x80];
  // Any page other than Cp1252 is read as Cp1251: 0xC0..0xFF run upward from U+0410 (0xC5 gives
  // U+0415), and 0x80..0xBF index the 64-entry table.
  return b >= 0xC0 ? 0x0410u + (b - 0xC0) : kCp1251High[b - 0x80];
}

int ByteOfCodePoint(unsigned cp, CodePage page) {
  if (cp < 0x80) return static_cast<int>(cp);
  // Linear search of the high bytes; the lowest matching byte wins. A table entry of 0 can never
  // match, because code points below 0x80 returned above, so bytes the page leaves undefined are
  // never produced.
  for (unsigned b = 0x80; b < 0x100; ++b)
    if (CodePointOfByte(static_cast<unsigned char>(b), page) == cp) return static_cast<int>(b);
  return -1;
}

std::string ToUtf8(const std::string& bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    unsigned cp = CodePointOfByte(b, gCodePage);
    // A byte the page leaves undefined becomes U+FFFD, the replacement character, while a real NUL
    // byte stays 0.
    if (b != 0 && cp == 0) cp = 0xFFFD;
    AppendUtf8(cp, &out);
  }
  return out;
}

std::string FromUtf8(const std::string& utf8) {
  std::string out;
  size_t i = 0, n = utf8.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    unsigned cp = 0;
    int extra = 0;
    // The lead byte's high bits give how many continuation bytes follow, and its low bits start
    // cp.
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      ++i;  // stray continuation or invalid lead byte
      continue;
    }
    ++i;
    bool ok = true;
    for (int k = 0; k < extra; ++k, ++i) {
      // On a missing or non-continuation byte, i stays on that byte, so it is read again as a new
      // lead and only the broken prefix is lost. Example: C3 41 drops C3 and keeps 'A'.
      if (i >= n || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    }
    if (!ok) continue;
    int b = ByteOfCodePoint(cp, gCodePage);
    // Characters the page cannot hold are dropped without notice, since ByteOfCodePoint gives -1
    // for them.
    if (b >= 0) out.push_back(static_cast<char>(b));
  }
  return out;
}

}  // namespace platform

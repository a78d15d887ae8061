// Single-byte code pages of the two editions. The game keeps every text as
// bytes of its edition's code page (titles, typed characters, glyph maps);
// the system around it speaks UTF-8.
#pragma once

#include <string>

namespace platform {

enum class CodePage { Cp1252, Cp1251 };

// English edition: Cp1252 (the default); Russian edition: Cp1251.
void SetCodePage(CodePage page);
CodePage GetCodePage();

// The Unicode code point of one byte in the code page; 0 for the few bytes
// the page leaves undefined.
unsigned CodePointOfByte(unsigned char byte, CodePage page);
// The byte of a code point in the code page; -1 when the page has none.
int ByteOfCodePoint(unsigned codePoint, CodePage page);

// Bytes in the current code page -> UTF-8.
std::string ToUtf8(const std::string& bytes);
// UTF-8 -> bytes in the current code page; characters the page lacks and
// malformed sequences are dropped.
std::string FromUtf8(const std::string& utf8);

}  // namespace platform

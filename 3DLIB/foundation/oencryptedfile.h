// Whole-text files stored enciphered: the DES-CBC ciphertext of the text (see
// odes.h) followed by the CRC-32 of the text (see ocrc32.h), 4 bytes
// little-endian. No header. The keys by kind of file are in ofilekeys.h.
//
// The callers parse or write the property set; these two only move text.
// Neither logs: the callers report their own failures.
#pragma once

#include <cstddef>
#include <string>

// Files larger than this are refused on reading and never written.
inline constexpr size_t kMaxEncryptedFileSize = size_t(64) << 20;

// Reads, deciphers and checks the file. On success *text becomes the plain
// text; on any failure (missing or unreadable file, bad length, wrong key,
// damaged data) it returns false and leaves *text as it was. `keyLength` is
// accepted for the callers' sake and not used (keys are 8 characters).
bool LoadEncryptedFile(const char* path, std::string* text, const char* key, int keyLength = 8);

// Enciphers the text and replaces the file atomically: either the whole new
// file is in place and the result is true, or the old file is untouched and
// the result is false.
bool SaveEncryptedFile(const char* path, const std::string& text, const char* key, int keyLength = 8);

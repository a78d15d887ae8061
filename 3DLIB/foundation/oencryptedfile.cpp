#include "foundation/oencryptedfile.h"

#include <cstdint>
#include <vector>

#include "foundation/ocrc32.h"
#include "foundation/odes.h"
#include "platform/oplatform.h"

bool LoadEncryptedFile(const char* path, std::string* text, const char* key, int /*keyLength*/) {
  if (!path || !text) return false;
  std::vector<unsigned char> file;
  if (!platform::ReadWholeFile(path, &file, kMaxEncryptedFileSize)) return false;

  // Ciphertext, then 4 bytes of CRC. Every file the writer makes has at least
  // one whole block and nothing but whole blocks before the CRC.
  if (file.size() < 12) return false;
  const size_t c = file.size() - 4;
  if (c % 8 != 0) return false;

  std::vector<unsigned char> plain(c);
  int p = DesDecryptCbc(file.data(), static_cast<int>(c), plain.data(), static_cast<int>(plain.size()), key);
  // The last block's count byte must be 0..7: p within the last block.
  if (p < static_cast<int>(c) - 8 || p > static_cast<int>(c) - 1) return false;

  const unsigned char* s = file.data() + c;
  uint32_t stored = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | uint32_t(s[3]) << 24;
  if (Crc32(plain.data(), static_cast<size_t>(p)) != stored) return false;

  text->assign(reinterpret_cast<const char*>(plain.data()), static_cast<size_t>(p));
  return true;
}

bool SaveEncryptedFile(const char* path, const std::string& text, const char* key, int /*keyLength*/) {
  if (!path) return false;
  const size_t l = text.size();
  if (l + 8 + 4 > kMaxEncryptedFileSize) return false;

  const uint32_t crc = Crc32(text.data(), l);
  std::vector<unsigned char> file(l + 8 + 4);
  int c = DesEncryptCbc(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(l), file.data(),
                        static_cast<int>(l + 8), key);
  if (c <= 0) return false;
  file.resize(static_cast<size_t>(c) + 4);
  for (int i = 0; i < 4; ++i) file[static_cast<size_t>(c) + i] = static_cast<unsigned char>(crc >> (8 * i));
  return platform::WriteFileAtomically(path, file.data(), file.size());
}

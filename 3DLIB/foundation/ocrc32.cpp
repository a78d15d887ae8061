/*
 * Computes an unreflected CRC-32 through a per-thread 256-entry table, built on first use and
 * rebuilt whenever a call brings another polynomial.
 */
#include "foundation/ocrc32.h"

namespace {

struct CrcTable {
  uint32_t polynomial = 0;
  bool built = false;
  uint32_t entry[256];
};

// The table of the polynomial asked for last; rebuilt when another one comes.
const CrcTable& TableFor(uint32_t polynomial) {
  thread_local CrcTable table;
  if (!table.built || table.polynomial != polynomial) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i << 24;
      for (int bit = 0; bit < 8; ++bit) c = (c & 0x80000000u) ? (c << 1) ^ polynomial : c << 1;
      table.entry[i] = c;
    }
    table.polynomial = polynomial;
    table.built = true;
  }
  return table;
}

}  // namespace

uint32_t Crc32(const void* data, size_t length, uint32_t polynomial) {
  const CrcTable& t = TableFor(polynomial);
  const unsigned char* p = static_cast<const unsigned char*>(data);
  uint32_t crc = 0xFFFFFFFFu;
  // The top byte of crc, XORed with the next input byte, picks the entry that replaces it while
  // crc shifts left by eight.
  for (size_t i = 0; i < length; ++i) crc = (crc << 8) ^ t.entry[((crc >> 24) ^ p[i]) & 0xFFu];
  return ~crc;
}

/*
 * Implements DES on 64-bit blocks and a CBC mode whose final block records how many of its bytes
 * are text. Bytes become big-endian 64-bit words through Load64 and Store64, and every bit
 * selection goes through Permute with tables that count bit 1 as the most significant. Each public
 * call builds a DesSchedule of sixteen round keys, then runs blocks through Crypt, which walks
 * those keys forward to encipher and backward to decipher. Encryption chains from a zero vector
 * and always appends a final block; decryption reverses the chain and takes the text length from
 * that block's last byte.
 */
#include "foundation/odes.h"

#include <chrono>
#include <cstring>
#include <random>

namespace {

// The standard's tables; bit 1 is the most significant bit of its word.
constexpr unsigned char kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

constexpr unsigned char kFinalPermutation[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};

constexpr unsigned char kExpansion[48] = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

constexpr unsigned char kPermutation[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

constexpr unsigned char kKeyPermutation1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr unsigned char kKeyPermutation2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
    26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
    51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr unsigned char kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Each box is read at row * 16 + col, the pair F derives from one six-bit group.
constexpr unsigned char kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,
     0,  15, 7,  4, 14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3, 8,
     4,  1,  14, 8, 13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5, 0,
     15, 12, 8,  2, 4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6, 13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10,
     3,  13, 4,  7,  15, 2,  8,  14, 12, 0, 1,  10, 6,  9, 11, 5,
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,  9,  3, 2,  15,
     13, 8,  10, 1,  3,  15, 4,  2,  11, 6, 7,  12, 0,  5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,
     13, 7,  0,  9,  3, 4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
     13, 6,  4,  9,  8, 15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,
     1,  10, 13, 0,  6, 9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15,
     13, 8,  11, 5, 6,  15, 0,  3,  4,  7, 2, 12, 1,  10, 14, 9,
     10, 6,  9,  0, 12, 11, 7,  13, 15, 1, 3, 14, 5,  2,  8,  4,
     3,  15, 0,  6, 10, 1,  13, 8,  9,  4, 5, 11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,
     14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9, 8,  6,
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3, 0,  14,
     11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4, 5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,
     10, 15, 4,  2,  7, 12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
     9,  14, 15, 5,  2, 8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,
     4,  3,  2,  12, 9, 5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9, 7,  5,  10, 6, 1,
     13, 0,  11, 7,  4,  9, 1,  10, 14, 3,  5, 12, 2,  15, 8, 6,
     1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6, 8,  0,  5,  9, 2,
     6,  11, 13, 8,  1,  4, 10, 7,  9,  5,  0, 15, 14, 2,  3, 12},
    {13, 2,  8,  4, 6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,
     1,  15, 13, 8, 10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
     7,  11, 4,  1, 9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,
     2,  1,  14, 7, 4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Picks the bits named by `table` (1 = most significant of an `inBits` word).
uint64_t Permute(uint64_t in, int inBits, const unsigned char* table, int n) {
  // Entry k takes the bit at shift inBits - k of the input, so k = 1 is its top bit; the first
  // entry becomes the most significant bit of the n-bit result.
  uint64_t out = 0;
  for (int i = 0; i < n; ++i) out = (out << 1) | ((in >> (inBits - table[i])) & 1u);
  return out;
}

uint64_t Load64(const unsigned char* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return v;
}

void Store64(uint64_t v, unsigned char* p) {
  for (int i = 7; i >= 0; --i) {
    p[i] = static_cast<unsigned char>(v & 0xFF);
    v >>= 8;
  }
}

// The sixteen round keys of one key, built for each call and dropped after it.
class DesSchedule {
 public:
  explicit DesSchedule(const unsigned char key[8]) {
    // The 56 selected key bits split into halves C (upper 28) and D (lower 28).
    uint64_t cd = Permute(Load64(key), 64, kKeyPermutation1, 56);
    uint32_t c = static_cast<uint32_t>(cd >> 28) & 0x0FFFFFFFu;
    uint32_t d = static_cast<uint32_t>(cd) & 0x0FFFFFFFu;
    for (int round = 0; round < 16; ++round) {
      for (int s = 0; s < kShifts[round]; ++s) {
        // A 28-bit left rotation: bit 27 wraps to bit 0 and the mask drops what moved to bit 28.
        c = ((c << 1) | (c >> 27)) & 0x0FFFFFFFu;
        d = ((d << 1) | (d >> 27)) & 0x0FFFFFFFu;
      }
      // Each round key uses the halves after that round's cumulative rotation, so the rotations
      // must run before this step.
      round_[round] = Permute((uint64_t(c) << 28) | d, 56, kKeyPermutation2, 48);
    }
  }

  uint64_t Crypt(uint64_t block, bool decipher) const {
    uint64_t ip = Permute(block, 64, kInitialPermutation, 64);
    uint32_t l = static_cast<uint32_t>(ip >> 32);
    uint32_t r = static_cast<uint32_t>(ip);
    for (int round = 0; round < 16; ++round) {
      // Deciphering runs the same network with the round keys reversed.
      uint32_t next = l ^ F(r, round_[decipher ? 15 - round : round]);
      l = r;
      r = next;
    }
    // The halves go in swapped, undoing the exchange of the sixteenth round before the final
    // permutation.
    return Permute((uint64_t(r) << 32) | l, 64, kFinalPermutation, 64);
  }

 private:
  static uint32_t F(uint32_t r, uint64_t roundKey) {
    // Expands the 32-bit half to 48 bits and mixes in the round key.
    uint64_t e = Permute(r, 32, kExpansion, 48) ^ roundKey;
    uint32_t s = 0;
    for (int box = 0; box < 8; ++box) {
      unsigned six = static_cast<unsigned>(e >> (42 - 6 * box)) & 0x3Fu;
      // Outer bits give the row, middle four the column: six = 0b100101 (37) gives row 3, col 2,
      // entry 50.
      unsigned row = ((six & 0x20u) >> 4) | (six & 1u);
      unsigned col = (six >> 1) & 0x0Fu;
      s = (s << 4) | kSBoxes[box][row * 16 + col];
    }
    return static_cast<uint32_t>(Permute(s, 32, kPermutation, 32));
  }

  uint64_t round_[16];
};

void KeyBytes(const char* key, unsigned char out[8]) {
  std::memset(out, 0, 8);
  // Copying stops at the first NUL, after 8 characters, or at once for a null key; bytes not
  // copied stay zero.
  for (int i = 0; key && i < 8 && key[i]; ++i) out[i] = static_cast<unsigned char>(key[i]);
}

// Filler for the closing block of a text whose length is a multiple of 8. The
// reader ignores it; it comes from a generator of its own so that saving a
// file never moves the game's random sequence.
unsigned char FillerByte() {
  // Seeded once, on the first call, from random_device mixed with the steady clock.
  static std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(
      std::random_device{}() ^
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())));
  return static_cast<unsigned char>(generator() & 0xFF);
}

}  // namespace

void DesEncryptBlock(const unsigned char key[8], const unsigned char in[8], unsigned char out[8]) {
  DesSchedule schedule(key);
  Store64(schedule.Crypt(Load64(in), false), out);
}

void DesDecryptBlock(const unsigned char key[8], const unsigned char in[8], unsigned char out[8]) {
  DesSchedule schedule(key);
  Store64(schedule.Crypt(Load64(in), true), out);
}

int DesEncryptCbc(const unsigned char* in, int length, unsigned char* out, int capacity, const char* key) {
  // Capping length at 0x7FFFFFF0 keeps C = length + up to 8 within int.
  if (length < 0 || (length > 0 && !in) || !out || length > 0x7FFFFFF0) return 0;
  // C rounds down to whole blocks and adds one: 13 gives 16, 16 gives 24, 0 gives 8.
  const int c = length - length % 8 + 8;
  if (capacity < c) return 0;

  unsigned char k[8];
  KeyBytes(key, k);
  DesSchedule schedule(k);

  uint64_t previous = 0;  // the initial vector
  const int whole = length / 8;
  for (int b = 0; b < whole; ++b) {
    previous = schedule.Crypt(Load64(in + 8 * b) ^ previous, false);
    Store64(previous, out + 8 * b);
  }
  const int n = length % 8;
  unsigned char last[8];
  if (n > 0) {
    // Text, then the bytes of the previous ciphertext block (zero before the
    // first block) as filler, then the count.
    Store64(previous, last);
    // Overwrites bytes 0..n-1; bytes n..6 keep the previous ciphertext's and byte 7 is set below.
    std::memcpy(last, in + 8 * whole, static_cast<size_t>(n));
  } else {
    // Whole-block text: seven filler bytes then a count of 0 form an extra block.
    for (int i = 0; i < 7; ++i) last[i] = FillerByte();
  }
  last[7] = static_cast<unsigned char>(n);
  previous = schedule.Crypt(Load64(last) ^ previous, false);
  Store64(previous, out + 8 * whole);
  return c;
}

int DesDecryptCbc(const unsigned char* in, int length, unsigned char* out, int capacity, const char* key) {
  // A null or sub-block input returns 0 before the key is used.
  if (!in || length < 8) return 0;
  // A trailing partial block is ignored: length 21 gives c = 16.
  const int c = length - length % 8;
  if (!out || capacity < c) return -1;

  unsigned char k[8];
  KeyBytes(key, k);
  DesSchedule schedule(k);

  uint64_t previous = 0;
  for (int b = 0; b < c / 8; ++b) {
    uint64_t cipher = Load64(in + 8 * b);  // read before writing: in and out may be one buffer
    // The deciphered block XOR the previous ciphertext (zero for the first) restores the text.
    Store64(schedule.Crypt(cipher, true) ^ previous, out + 8 * b);
    previous = cipher;
  }
  // The count byte is read as signed: c = 16 with count 5 gives 13, while byte 0xFF gives 7, a
  // value outside the last block.
  return c - 8 + static_cast<signed char>(out[c - 1]);
}

// The Data Encryption Standard on 8-byte blocks, and the cipher-block-chaining
// form used by the enciphered files.
//
// CBC form: the blocks are chained from an all-zero initial vector. The last
// block always says in its byte 7 how many of its bytes are text (0..7):
//   - a text of L bytes gives C = L - L % 8 + 8 bytes of ciphertext;
//   - when L % 8 = n > 0 the last block holds the n remaining text bytes,
//     filler in bytes n..6 and n in byte 7;
//   - when n = 0 one more block follows: seven filler bytes and a 0.
// The key is the caller's text of 8 characters taken as the 64-bit DES key
// (the low bit of every byte is the standard's parity bit and is ignored).
#pragma once

#include <cstdint>

// One block with a raw 8-byte key.
void DesEncryptBlock(const unsigned char key[8], const unsigned char in[8], unsigned char out[8]);
void DesDecryptBlock(const unsigned char key[8], const unsigned char in[8], unsigned char out[8]);

// Enciphers `length` text bytes into `out` and returns the ciphertext length
// C. Returns 0 and writes nothing when `capacity` is below C (or the input is
// unusable). `key`: up to 8 characters (a shorter text is padded with zeros).
int DesEncryptCbc(const unsigned char* in, int length, unsigned char* out, int capacity, const char* key);
// Deciphers the whole 8-byte blocks of `in` (a shorter tail is ignored) into
// `out` and returns C - 8 + byte 7 of the last block taken as a signed byte:
// the text length when the data is sound. Input shorter than 8 bytes: 0,
// nothing deciphered. `capacity` below C: -1, nothing deciphered.
int DesDecryptCbc(const unsigned char* in, int length, unsigned char* out, int capacity, const char* key);

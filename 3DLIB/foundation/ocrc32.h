// CRC-32 over a byte string, most significant bit first (not reflected),
// starting from 0xFFFFFFFF and inverted at the end. With the default
// polynomial this is the CRC-32 of the enciphered files: "123456789" gives
// 0xFC891918.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kCrc32Polynomial = 0x04C11DB7u;

uint32_t Crc32(const void* data, size_t length, uint32_t polynomial = kCrc32Polynomial);

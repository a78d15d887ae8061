#include "audio/omappedfile.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "platform/oplatform.h"

bool OMappedFile::Open(const char* path) {
  Close();
  refused = false;
  if (!path) return false;
  FILE* file = platform::OpenFile(path, "rb");
  if (!file) return false;
  struct stat st {};
  void* mapped = MAP_FAILED;
  size_t size = 0;
  if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
      static_cast<uint64_t>(st.st_size) <= SIZE_MAX) {
    size = static_cast<size_t>(st.st_size);
    mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fileno(file), 0);
  }
  // The mapping keeps the file alive.
  std::fclose(file);
  if (mapped == MAP_FAILED) {
    refused = size == 0 && st.st_size == 0 && S_ISREG(st.st_mode);
    return false;
  }
  view = static_cast<const unsigned char*>(mapped);
  mappedSize_ = size;
  // Shorter than the header: nothing at the fixed offsets can be trusted.
  if (size < kDataOffset) {
    Close();
    refused = true;
    return false;
  }
  format = view + kFormatOffset;
  position = kDataOffset;
  const unsigned char* p = view + kLengthOffset;
  dataLength = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
  if (dataLength > size - kDataOffset || dataLength > UINT32_MAX - kDataOffset) {
    Close();
    refused = true;
    return false;
  }
  return true;
}

void OMappedFile::Rewind() {
  if (view) position = kDataOffset;
}

uint32_t OMappedFile::Read(unsigned char* dest, uint32_t n) {
  if (!view || !dest) return 0;
  uint32_t end = kDataOffset + dataLength;
  if (position >= end) return 0;
  uint32_t remaining = end - position;
  uint32_t count = n > remaining ? remaining : n;
  std::memcpy(dest, view + position, count);
  if (count < n) std::memset(dest + count, Format().bitsPerSample == 8 ? 0x80 : 0, n - count);
  position += count;
  return count;
}

void OMappedFile::Close() {
  if (view) munmap(const_cast<unsigned char*>(view), mappedSize_);
  view = nullptr;
  format = nullptr;
  position = 0;
  dataLength = 0;
  mappedSize_ = 0;
}

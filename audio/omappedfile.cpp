/*
 * Maps a WAV file read-only and hands out its sample bytes in order. Open finds the format record
 * and the data span, either by walking RIFF chunks or at the canonical header's fixed offsets, and
 * rejects any span that runs past the mapping. Read copies from position and pads with silence
 * past the end of the data. Rewind returns to the first sample, and ReleasePages drops pages from
 * memory without unmapping them. Close unmaps the file and zeroes all state; Open calls it first.
 */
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
  // Only a non-empty regular file is mapped; an empty one leaves size 0 and mapped at MAP_FAILED,
  // which sets refused below.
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
  uint64_t formatAt = kFormatOffset, dataAt = kDataOffset, length = 0;
  bool found;
  if (IsRiffWave(view, size)) {
    found = FindChunks(view, size, &formatAt, &dataAt, &length);
  } else {
    // Untagged: the fixed offsets of the canonical header, as long as the
    // file holds that header.
    found = size >= kDataOffset;
    if (found) length = Le32(view + kLengthOffset);
  }
  // dataAt never exceeds size here, so the subtraction cannot wrap; an untagged 1000-byte file,
  // for example, may declare at most 956 data bytes. The 32-bit end check keeps dataOffset_ +
  // dataLength in range for Read.
  if (!found || length > size - dataAt || dataAt + length > UINT32_MAX) {
    Close();
    refused = true;
    return false;
  }
  format = view + formatAt;
  dataOffset_ = static_cast<uint32_t>(dataAt);
  position = dataOffset_;
  dataLength = static_cast<uint32_t>(length);
  return true;
}

bool OMappedFile::IsRiffWave(const unsigned char* p, size_t size) {
  return size >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WAVE", 4) == 0;
}

bool OMappedFile::FindChunks(const unsigned char* p, size_t size, uint64_t* formatAt,
                             uint64_t* dataAt, uint64_t* dataLength) {
  bool haveFormat = false, haveData = false;
  // Each chunk: a 4-byte tag, a 4-byte length, the body padded to an even
  // length. Bounds are checked in 64 bits, so no length can wrap.
  for (uint64_t at = 12; at + 8 <= size && !(haveFormat && haveData);) {
    uint64_t length = Le32(p + at + 4);
    uint64_t body = at + 8;
    if (!haveFormat && std::memcmp(p + at, "fmt ", 4) == 0) {
      if (length < 16 || body + 16 > size) return false;
      *formatAt = body;
      haveFormat = true;
    } else if (!haveData && std::memcmp(p + at, "data", 4) == 0) {
      *dataAt = body;
      *dataLength = length;
      haveData = true;
    }
    // The body is padded to an even length: a 5-byte LIST chunk at 12 puts the next tag at 12 + 8
    // + 5 + 1 = 26. Only the first fmt chunk and the first data chunk are taken.
    at = body + length + (length & 1);
  }
  return haveFormat && haveData;
}

uint32_t OMappedFile::Le32(const unsigned char* p) {
  // The top byte is widened before the 24-bit shift so the shift cannot overflow a signed int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void OMappedFile::Rewind() {
  if (view) position = dataOffset_;
}

uint32_t OMappedFile::Read(unsigned char* dest, uint32_t n) {
  if (!view || !dest) return 0;
  uint32_t end = dataOffset_ + dataLength;
  if (position >= end) return 0;
  uint32_t remaining = end - position;
  uint32_t count = n > remaining ? remaining : n;
  std::memcpy(dest, view + position, count);
  // For example, with 10 bytes left and n of 20, it copies 10, pads 10 with silence and returns
  // 10.
  if (count < n) std::memset(dest + count, Format().bitsPerSample == 8 ? 0x80 : 0, n - count);
  position += count;
  return count;
}

void OMappedFile::ReleasePages() {
  // The mapping is private and never written: its pages are the file's own.
  if (view) madvise(const_cast<unsigned char*>(view), mappedSize_, MADV_DONTNEED);
}

void OMappedFile::Close() {
  if (view) munmap(const_cast<unsigned char*>(view), mappedSize_);
  view = nullptr;
  format = nullptr;
  position = 0;
  dataLength = 0;
  dataOffset_ = 0;
  mappedSize_ = 0;
}

// A WAV file mapped read-only into memory, read at the fixed offsets of the
// canonical 44-byte PCM header: the format record at byte 20, the data length
// at byte 40 and the samples from byte 44. No chunks are walked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/oaudiodevice.h"

class OMappedFile {
 public:
  enum : uint32_t { kFormatOffset = 20, kLengthOffset = 40, kDataOffset = 44 };

  OMappedFile() = default;
  ~OMappedFile() { Close(); }
  OMappedFile(const OMappedFile&) = delete;
  OMappedFile& operator=(const OMappedFile&) = delete;

  // Maps the file (path as the game writes it, resolved case-insensitively).
  // False when it cannot be opened or mapped, is shorter than the header, or
  // its data length does not fit in it after the header.
  bool Open(const char* path);
  // Back to the first sample.
  void Rewind();
  // Copies up to n bytes of samples from the current position; when fewer
  // remain, the rest of dest is filled with silence (0x80 for 8-bit
  // samples, else 0). Returns the count of sample bytes copied.
  uint32_t Read(unsigned char* dest, uint32_t n);
  // The data length while a file is open, else 0.
  uint32_t GetSize() const { return view ? dataLength : 0; }
  void Close();

  // The format record where it stands in the file.
  OWaveFormat Format() const { return format ? OWaveFormat::FromBytes(format) : OWaveFormat(); }
  bool IsOpen() const { return view != nullptr; }

  const unsigned char* view = nullptr;    // the whole file
  const unsigned char* format = nullptr;  // view + 20
  uint32_t position = 0;                  // byte offset into the view; 44 after opening
  uint32_t dataLength = 0;                // from the header
  // The last Open found a file but refused it (too short for its header or
  // its data length).
  bool refused = false;

 private:
  size_t mappedSize_ = 0;
};

// A WAV file mapped read-only into memory. A RIFF/WAVE file is read by its
// chunks: the format record from the "fmt " chunk, the samples from the
// "data" chunk, whatever other chunks (LIST and the like) stand between.
// The canonical 44-byte PCM header thus gives the format record at byte 20,
// the data length at byte 40 and the samples from byte 44; a file without
// the RIFF/WAVE tags is read at those fixed offsets.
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
  // False when it cannot be opened or mapped, lacks a format record (16
  // bytes at least) or a data chunk, or its data does not fit in it.
  bool Open(const char* path);
  // Back to the first sample.
  void Rewind();
  // Copies up to n bytes of samples from the current position; when fewer
  // remain, the rest of dest is filled with silence (0x80 for 8-bit
  // samples, else 0). Returns the count of sample bytes copied.
  uint32_t Read(unsigned char* dest, uint32_t n);
  // Lets go of the pages of the mapping that have been read: the file stays
  // mapped, and a later Read maps them in again from the file.
  void ReleasePages();
  // The data length while a file is open, else 0.
  uint32_t GetSize() const { return view ? dataLength : 0; }
  void Close();

  // The format record where it stands in the file.
  OWaveFormat Format() const { return format ? OWaveFormat::FromBytes(format) : OWaveFormat(); }
  bool IsOpen() const { return view != nullptr; }

  const unsigned char* view = nullptr;    // the whole file
  const unsigned char* format = nullptr;  // the format record in the view
  uint32_t position = 0;                  // byte offset into the view; the first sample after opening
  uint32_t dataLength = 0;                // from the data chunk's header
  // The last Open found a file but refused it (too short for its header or
  // its data length).
  bool refused = false;

 private:
  static bool IsRiffWave(const unsigned char* p, size_t size);
  // The offsets of the format record and the samples, and the data length
  // as the data chunk gives it; false without both chunks or with a format
  // chunk too short for its record.
  static bool FindChunks(const unsigned char* p, size_t size, uint64_t* formatAt, uint64_t* dataAt,
                         uint64_t* dataLength);
  static uint32_t Le32(const unsigned char* p);

  size_t mappedSize_ = 0;
  uint32_t dataOffset_ = 0;  // the first sample
};

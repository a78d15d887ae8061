// Fuzz target for the .krz reader: opens the bytes and reaches everything a
// loader could, reading every field at several widths and types.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "foundation/ochunk.h"
#include "foundation/olog.h"

namespace {

const int kWidths[] = {1, 2, 4, 8, 12, 16, 32, 64};
const int kTypes[] = {kChunkInt, kChunkFloat, kChunkVector2, kChunkVector3, kChunkVector4,
                      kChunkMatrix, kChunkQuaternion, kChunkColour};

void Walk(OChunkReader& r) {
  const int records = r.CurrentRecordCount();
  for (int i = 0; i < records; ++i) {
    OChunkRecord rec;
    if (!r.GetRecord(i, &rec)) return;
    int count = r.SelectField(i);
    r.GetFieldType(nullptr);
    if (rec.IsNested()) {
      std::vector<char> identities(static_cast<size_t>(count) + 2);
      for (size_t k = 0; k < identities.size(); ++k) {
        if (!r.BeginChunk(rec.BaseCode(), 0, &identities[k])) break;
        Walk(r);
        r.EndChunk();
      }
      continue;
    }
    if (count <= 0) continue;
    // Bounded: at most a few elements of the largest width.
    const int n = count < 4 ? count : 4;
    std::vector<unsigned char> buf(static_cast<size_t>(n) * 64);
    for (int type : kTypes) {
      int c = 0;
      if (!r.FindField(type, static_cast<int>(rec.id), &c)) continue;
      for (int w : kWidths) r.ReadField(buf.data(), n, w);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Keep the refusals out of a growing log file.
  gLog.Close();
  std::snprintf(gLog->fileName, sizeof gLog->fileName, "%s", "/dev/null");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OChunkReader r;
  int n = r.OpenMemory(data, size, "fuzz.krz");
  for (int i = 0; i < n && i < 16; ++i) {
    char identity = 0;
    if (!r.BeginChunk(0, i, &identity)) continue;
    char again = 0;
    // The same object a second time only counts.
    r.BeginChunk(0, i, &identity);
    r.EndChunk();
    Walk(r);
    if (r.BeginChunk(0, 0, &again)) r.EndChunk();
    r.EndChunk();
  }
  return 0;
}

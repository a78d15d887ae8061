// krzdump FILE: prints the objects, chunks and fields of a .krz file.
// Exit code 0 for a sound file, 1 for a wrong command line, 2 for a file
// that cannot be read or is malformed.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/ochunk.h"

namespace {

// Fields with more elements show only the first eight, followed by " ...".
const int kShown = 8;  // elements printed per field

// Set wherever part of the file cannot be read. The dump carries on past the bad part, and main
// turns the flag into exit code 2 only after everything readable has been printed.
bool gMalformed = false;

// Names a field's base type code for the listing. Any code above kChunkLastScalar is a nested
// object class, and other unlisted codes are shown as "scalar".
const char* CodeName(int code) {
  switch (code) {
    case kChunkInt: return "int";
    case kChunkFloat: return "float";
    case kChunkVector2: return "vector2";
    case kChunkVector3: return "vector3";
    case kChunkVector4: return "vector4";
    case kChunkMatrix: return "matrix";
    case kChunkQuaternion: return "quaternion";
    case kChunkColour: return "colour";
    default: return code > kChunkLastScalar ? "nested" : "scalar";
  }
}

// Callers pass only 4 or 8, and any size but 4 is read as an 8-byte double. memcpy copies from the
// byte buffer, which need not be aligned for float or double.
void PrintReal(const unsigned char* p, int size) {
  if (size == 4) {
    float f;
    std::memcpy(&f, p, 4);
    std::printf("%g", static_cast<double>(f));
  } else {
    double d;
    std::memcpy(&d, p, 8);
    std::printf("%g", d);
  }
}

// Decodes one element by its type code and byte size. A pairing that matches no case, such as an
// int of 3 bytes or a vector2 of 12, falls through to hex.
void PrintElement(const unsigned char* p, int code, int size) {
  if (code == kChunkInt && (size == 1 || size == 2 || size == 4 || size == 8)) {
    int64_t v = 0;
    if (size == 1) { int8_t x; std::memcpy(&x, p, 1); v = x; }
    if (size == 2) { int16_t x; std::memcpy(&x, p, 2); v = x; }
    if (size == 4) { int32_t x; std::memcpy(&x, p, 4); v = x; }
    if (size == 8) std::memcpy(&v, p, 8);
    std::printf("%" PRId64, v);
    return;
  }
  if (code == kChunkFloat && (size == 4 || size == 8)) {
    PrintReal(p, size);
    return;
  }
  int components = 0;
  if (code == kChunkVector2) components = 2;
  if (code == kChunkVector3) components = 3;
  if (code == kChunkVector4 || code == kChunkQuaternion || code == kChunkColour) components = 4;
  if (code == kChunkMatrix) components = 16;
  // The element size picks float or double components: a vector3 of 24 bytes gives width 24 / 3 =
  // 8, so three doubles are printed.
  if (components && (size == 4 * components || size == 8 * components)) {
    int width = size / components;
    std::printf("(");
    for (int i = 0; i < components; ++i) {
      if (i) std::printf(" ");
      PrintReal(p + i * width, width);
    }
    std::printf(")");
    return;
  }
  for (int i = 0; i < size; ++i) std::printf("%02x", p[i]);
}

void Indent(int depth) {
  for (int i = 0; i < depth; ++i) std::printf("  ");
}

// DumpChunk and DumpField call each other, one level deeper per nested object.
void DumpChunk(OChunkReader& r, int depth);

void DumpField(OChunkReader& r, int index, int depth) {
  OChunkRecord rec;
  r.GetRecord(index, &rec);
  const int code = rec.BaseCode();
  Indent(depth);
  std::printf("field %u type 0x%x (%s", rec.id, rec.type, CodeName(code));
  if (rec.IsNested()) std::printf(" %d", code);
  std::printf(") count %u size %u at %u", rec.value, rec.size, rec.offset);
  // Called before nested chunks are opened or elements are read; its result is the element count
  // used below.
  int count = r.SelectField(index);
  if (rec.IsNested()) {
    std::printf("\n");
    // One identity per nested object, so that each opens a chunk of its own.
    std::vector<char> objects(static_cast<size_t>(count) + 1);
    int opened = 0;
    // Tries up to count + 1 chunks, so both too few nested chunks and a surplus one leave opened
    // different from count. objects has count + 1 slots so that the extra try has its own
    // identity.
    while (opened <= count && r.BeginChunk(code, 0, &objects[static_cast<size_t>(opened)])) {
      ++opened;
      DumpChunk(r, depth + 1);
      r.EndChunk();
    }
    if (opened != count) {
      Indent(depth + 1);
      std::printf("malformed: %d of %u nested chunks could be read\n", opened, rec.value);
      gMalformed = true;
    }
    return;
  }
  if (count <= 0) {
    std::printf("\n");
    return;
  }
  // Bytes per element from the field's total: 24 bytes over 2 elements gives 12.
  const int size = static_cast<int>(rec.size / rec.value);
  if (rec.type & kChunkFlagForeign) {
    std::printf(" (foreign value, not read)\n");
    return;
  }
  // 128 bytes is a matrix of 16 doubles, the largest element PrintElement decodes.
  if (size > 128) {
    std::printf(" (elements of %d bytes, not read)\n", size);
    return;
  }
  std::vector<unsigned char> data(static_cast<size_t>(count) * static_cast<size_t>(size));
  int got = r.ReadField(data.data(), count, size);
  if (got != count) {
    std::printf("\n");
    Indent(depth + 1);
    std::printf("malformed: %d of %d elements could be read\n", got, count);
    gMalformed = true;
    return;
  }
  std::printf(":");
  for (int i = 0; i < count && i < kShown; ++i) {
    std::printf(" ");
    PrintElement(&data[static_cast<size_t>(i) * static_cast<size_t>(size)], code, size);
  }
  if (count > kShown) std::printf(" ...");
  // Text stored as bytes is shown as text too.
  if (code == kChunkInt && size == 1 && data.back() == 0) {
    bool printable = true;
    for (size_t i = 0; i + 1 < data.size(); ++i)
      if (data[i] < 32 || data[i] > 126) printable = false;
    if (printable) std::printf("  \"%s\"", reinterpret_cast<const char*>(data.data()));
  }
  std::printf("\n");
}

void DumpChunk(OChunkReader& r, int depth) {
  Indent(depth);
  int records = r.CurrentRecordCount();
  std::printf("chunk class %d at %u, %d field%s, size %llu\n", r.CurrentClassId(), r.CurrentOffset(), records,
              records == 1 ? "" : "s", static_cast<unsigned long long>(r.CurrentSize()));
  for (int i = 0; i < records; ++i) DumpField(r, i, depth + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help")) {
    std::fprintf(stderr, "usage: krzdump FILE\n  prints the objects, chunks and fields of a .krz file\n");
    return 1;
  }
  const char* path = argv[1];
  OChunkReader r;
  int objects = r.Open(path);
  // Open returns the number of top-level objects. IsOpen tells a file that opened but holds none
  // from one that could not be read; both exit 2.
  if (objects <= 0) {
    std::fprintf(stderr, "krzdump: %s: %s\n", path,
                 r.IsOpen() ? "the file holds no objects" : "not a readable .krz file");
    return 2;
  }
  std::printf("%s: %d object%s, %zu bytes\n", path, objects, objects == 1 ? "" : "s", r.FileSize());
  for (int i = 0; i < objects; ++i) {
    char identity = 0;
    std::printf("object %d at %u\n", i, r.TableEntry(i));
    // Top-level object i is opened by index with class 0. A chunk that fails is reported, and the
    // next object is still tried.
    if (!r.BeginChunk(0, i, &identity)) {
      std::printf("  malformed: the chunk cannot be read\n");
      gMalformed = true;
      continue;
    }
    DumpChunk(r, 1);
    r.EndChunk();
  }
  if (gMalformed) {
    std::fprintf(stderr, "krzdump: %s: malformed\n", path);
    return 2;
  }
  return 0;
}

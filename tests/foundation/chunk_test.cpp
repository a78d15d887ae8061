/*
 * Exercises the chunked object format through OChunkWriter and OChunkReader. Tests build files
 * with nested BeginChunk, Write* and EndChunk calls, reopen them and check field lookups, width
 * and type conversions, nesting, byte layout and misuse. The reader keeps a current field:
 * FindField or SelectField sets it, and ReadField* and a nested BeginChunk act on it. Walk and
 * WalkAll drive the reader over every record of every object, so truncated, patched and randomly
 * corrupted copies of SampleFile are read end to end. U32At and SetU32 read and patch
 * little-endian words at the header, table and 20-byte records.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/ochunk.h"
#include "foundation/olog.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Little-endian word at byte offset at; the top byte is cast before its shift so a byte of 0x80 or
// more does not shift into the sign bit of int. Bytes 18 00 00 00 give 24.
uint32_t U32At(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
// Overwrites four existing bytes little-endian; the vector must already hold at + 4 bytes, since
// operator[] does not grow it.
void SetU32(Bytes* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Whole log file as text, so tests can rfind the latest line the reader logged.
std::string LogText() {
  std::ifstream in(gLog->FileName(), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Visits everything a loader could reach: every object, every field read at
// its own width and at 8 bytes, every nested chunk. Returns the number of
// chunks opened.
int Walk(OChunkReader& r, int depth) {
  int opened = 0;
  // Records of the chunk now open; each is either a plain field or a nested field holding a run of
  // child chunks.
  int records = r.CurrentRecordCount();
  for (int i = 0; i < records; ++i) {
    OChunkRecord rec;
    // A record that cannot be fetched ends this chunk's walk, leaving later records unvisited.
    if (!r.GetRecord(i, &rec)) break;
    // Makes record i the current field and returns its element count, so the reads and nested
    // BeginChunk calls below act on it.
    int count = r.SelectField(i);
    if (rec.IsNested()) {
      // One more slot than count, so the loop also asks for a child past the last; the reader
      // refuses it and the break ends the loop.
      std::vector<char> identities(static_cast<size_t>(count) + 1);  // one object per chunk
      for (int k = 0; k < count + 1; ++k) {
        // Each successful call opens the next child of the current nested field, as the
        // three-child loop in NestingSameObjectAndNestedChunks shows.
        if (!r.BeginChunk(rec.BaseCode(), 0, &identities[static_cast<size_t>(k)])) break;
        ++opened;
        // Recursion depth is bounded by the reader, which refuses BeginChunk beyond
        // OChunkReader::kMaxDepth.
        opened += Walk(r, depth + 1);
        r.EndChunk();
      }
    } else if (count > 0) {
      // Room for count elements of up to 128 bytes, the widest element the reader converts; the +1
      // keeps the buffer non-empty.
      std::vector<unsigned char> buf(static_cast<size_t>(count) * 128 + 1);
      // Stored element width is data size over the record's count word: three int16 in 6 bytes
      // give 2. A width of 0 is passed as 1.
      uint32_t el = rec.size / rec.value;
      r.ReadField(buf.data(), count, static_cast<int>(el ? el : 1));
      // Looks the same id up as a float, covering the integer/float cross lookup; if it fails no
      // field is current and the ReadField8 below reads nothing.
      r.FindField(kChunkFloat, static_cast<int>(rec.id), nullptr);
      // Second read at 8 bytes covers the widening and narrowing paths.
      r.ReadField8(buf.data(), count);
    }
  }
  return opened;
}

int WalkAll(const Bytes& file) {
  OChunkReader r;
  // Returns the object count from the table of contents, or 0 when the header or table is refused,
  // so a broken image loops no times.
  int n = r.OpenMemory(file.data(), file.size(), "walk.krz");
  int opened = 0;
  for (int i = 0; i < n; ++i) {
    int obj = 0;
    // Class 0 accepts whatever class the object holds, as the nested-loop test opening the group
    // model with BeginChunk(0, 0, ...) shows.
    if (!r.BeginChunk(0, i, &obj)) continue;
    ++opened;
    opened += Walk(r, 1);
    r.EndChunk();
  }
  // For SampleFile this is 5: two top-level objects and three children.
  return opened;
}

// A small file: one model-like object with scalar fields and a nested field
// of three children, and a second top-level object.
Bytes SampleFile() {
  OChunkWriter w;
  // The same root pointer is passed to two BeginChunk calls, which the writer treats as one
  // object; each child gets its own slot.
  int root = 0, children[3] = {}, second = 0;
  const int16_t shorts[3] = {-2, 300, -32768};
  const double doubles[2] = {1.5, -2.25};
  const float vec3[6] = {1, 2, 3, 4, 5, 6};
  w.BeginChunk(kChunkClassGroupModel, "root", &root);
  // Same object as the enclosing chunk, so this base-class part lands in root's chunk; the reader
  // finds its field 1 there at depth 1.
  w.BeginChunk(kChunkClassModel, nullptr, &root);  // the base class's part
  w.WriteField2(kChunkInt, 1, shorts, 3);
  w.EndChunk();
  w.WriteField8(kChunkFloat, 2, doubles, 2);
  // Flag bits are ORed onto the type code; the reader returns them unchanged from GetFieldType.
  w.WriteField12(kChunkFlagArray | kChunkVector3, 3, vec3, 2);
  // A nested field: null data and count 3 announce three children, filled by the next three
  // BeginChunk calls. A chunk opened without such a field makes the save fail, as
  // WriterLayoutAndMisuse shows.
  w.WriteField4(kChunkFlagArray | kChunkClassModel, 19, nullptr, 3);
  for (int i = 0; i < 3; ++i) {
    w.BeginChunk(kChunkClassModel, nullptr, &children[i]);
    int v = 100 + i;
    w.WriteField4(kChunkInt, 7, &v, 1);
    w.EndChunk();
  }
  w.EndChunk();
  w.BeginChunk(kChunkClassMaterial, "second", &second);
  float f = 0.5f;
  w.WriteField4(kChunkFloat, 1, &f, 1);
  w.EndChunk();
  Bytes out;
  // EXPECT rather than ASSERT because gtest's ASSERT_* cannot be used in a function that returns a
  // value; on failure out is returned as it stands.
  EXPECT_TRUE(w.SaveToMemory(&out));
  return out;
}

}  // namespace

TEST(Chunk, EveryFieldTypeWritesAndReadsBack) {
  // Each kind is written with three elements of elementSize bytes under id 100 + its index, then
  // read back from both a file and a memory image.
  struct Kind {
    const char* name;
    int type;
    int elementSize;
  } kinds[] = {
      {"int8", kChunkInt, 1},          {"int16", kChunkInt, 2},
      {"int32", kChunkInt, 4},         {"int64", kChunkInt, 8},
      {"float", kChunkFloat, 4},       {"double", kChunkFloat, 8},
      {"vec2 f", kChunkVector2, 8},    {"vec2 d", kChunkVector2, 16},
      {"vec3 f", kChunkVector3, 12},   {"vec3 d", kChunkVector3, 24},
      {"vec4 f", kChunkVector4, 16},   {"vec4 d", kChunkVector4, 32},
      {"matrix", kChunkMatrix, 64},    {"quat f", kChunkQuaternion, 16},
      {"quat d", kChunkQuaternion, 32}, {"colour f", kChunkColour, 16},
      {"colour d", kChunkColour, 32},  {"array flag", kChunkFlagArray | kChunkInt, 4},
      {"by-ref flags", kChunkFlagArray | kChunkFlagByReference | kChunkFloat, 4},
  };
  // 19 kinds, so ids 100 to 118.
  const int n = static_cast<int>(sizeof kinds / sizeof kinds[0]);
  std::vector<Bytes> payloads;
  OChunkWriter w;
  int obj = 0;
  w.BeginChunk(kChunkClassO3D, "all", &obj);
  for (int i = 0; i < n; ++i) {
    Bytes p(static_cast<size_t>(kinds[i].elementSize) * 3);
    // Distinct bytes per kind and offset (kind 0 starts 1, 8, 15), so a read from the wrong field
    // or offset fails the memcmp.
    for (size_t k = 0; k < p.size(); ++k) p[k] = static_cast<unsigned char>(i * 31 + k * 7 + 1);
    payloads.push_back(p);
    int written;
    // Only the vec4 d entry, index 11, is 32 bytes wide at an odd index, so it alone goes through
    // WriteField52; quat d and colour d use the generic call.
    if (kinds[i].elementSize == 32 && i % 2)
      written = w.WriteField52(kinds[i].type, 100 + i, p.data(), 3);  // the 32-byte element
    else
      written = w.WriteField(kinds[i].type, 100 + i, p.data(), 3, kinds[i].elementSize);
    // The return value is bytes written: three elements times the width.
    EXPECT_EQ(3 * kinds[i].elementSize, written) << kinds[i].name;
  }
  // Every fixed width has its own call.
  const int64_t wide[2] = {-5, 1LL << 40};
  EXPECT_EQ(16, w.WriteField8(kChunkInt, 300, wide, 2));
  const unsigned char text[4] = {'a', 'b', 'c', 0};
  EXPECT_EQ(4, w.WriteField1(kChunkInt, 301, text, 4));
  // Null data with count 0 still stores a record; id 302 is found below with count 0.
  EXPECT_EQ(0, w.WriteField4(kChunkInt, 302, nullptr, 0));  // an empty field
  // The foreign flag is refused with 0 and no record is stored; the reader later finds no id 303.
  EXPECT_EQ(0, w.WriteField4(kChunkFlagForeign | kChunkVector3, 303, text, 1));  // refused
  w.EndChunk();
  // The EndChunk above closed the only chunk, so nothing can be written.
  EXPECT_EQ(0, w.WriteField4(kChunkInt, 304, text, 1)) << "no open chunk";

  const std::string path = "chunk_all_types.krz";
  ASSERT_TRUE(w.SaveToFile(path.c_str()));
  Bytes mem;
  ASSERT_TRUE(w.SaveToMemory(&mem));

  // Pass 0 reads the saved file, pass 1 the memory image; both must give identical results.
  for (int from = 0; from < 2; ++from) {
    OChunkReader r;
    ASSERT_EQ(1, from ? r.OpenMemory(mem.data(), mem.size(), "mem") : r.Open(path.c_str()));
    ASSERT_TRUE(r.BeginChunk(kChunkClassO3D, 0, &obj));
    // 19 kinds plus ids 300, 301 and 302; ids 303 and 304 were refused.
    EXPECT_EQ(n + 3, r.CurrentRecordCount());
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(kinds[i].name);
      int count = -1;
      // Lookup takes the type without the flag bits (low 16 bits); the stored type with its flags
      // still comes back from GetFieldType.
      ASSERT_EQ(3, r.FindField(kinds[i].type & 0xFFFF, 100 + i, &count));
      EXPECT_EQ(3, count);
      EXPECT_EQ(kinds[i].type, r.GetFieldType(nullptr)) << "flags pass through";
      Bytes back(payloads[i].size() + 8, 0xEE);
      // Asks for 10 elements; only the 3 stored are written, so the 0xEE guard byte right after
      // them must survive.
      EXPECT_EQ(3, r.ReadField(back.data(), 10, kinds[i].elementSize)) << "never more than stored";
      EXPECT_EQ(0, std::memcmp(back.data(), payloads[i].data(), payloads[i].size()));
      EXPECT_EQ(0xEE, back[payloads[i].size()]) << "nothing written past the stored elements";
    }
    int64_t wideBack[2] = {};
    ASSERT_EQ(2, r.FindField(kChunkInt, 300, nullptr));
    EXPECT_EQ(2, r.ReadField8(wideBack, 2));
    EXPECT_EQ(wide[1], wideBack[1]);
    char textBack[4] = {};
    ASSERT_EQ(4, r.FindField(kChunkInt, 301, nullptr));
    EXPECT_EQ(4, r.ReadField1(textBack, 4));
    EXPECT_STREQ("abc", textBack);
    int count = -1;
    EXPECT_EQ(0, r.FindField(kChunkInt, 302, &count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(0, r.FindField(kChunkVector3, 303, nullptr)) << "a foreign field is never stored";
    EXPECT_EQ(1, r.EndChunk());
    EXPECT_EQ(0, r.Depth());
  }
}

// Fields are stored at one width or code and read at another, checking which conversions happen
// and which report 0.
TEST(Chunk, ConversionsBetweenWidthsAndCodes) {
  OChunkWriter w;
  int obj = 0;
  const int16_t shorts[3] = {-2, 300, -32768};
  const int32_t ints[2] = {70000, -70000};
  const double doubles[2] = {1.5, -2.25};
  const float floats[2] = {2.9f, -2.9f};
  const double dvec3[3] = {1.25, -2.5, 3.75};
  const int32_t smallInts[2] = {3, -7};
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  const double dm[16] = {};
  Bytes big(136 * 2, 1);
  w.BeginChunk(kChunkClassO3D, nullptr, &obj);
  w.WriteField2(kChunkInt, 1, shorts, 3);
  w.WriteField4(kChunkInt, 2, ints, 2);
  w.WriteField8(kChunkFloat, 3, doubles, 2);
  w.WriteField4(kChunkFloat, 4, floats, 2);
  w.WriteField24(kChunkVector3, 5, dvec3, 1);
  w.WriteField4(kChunkInt, 6, smallInts, 2);
  w.WriteField64(kChunkMatrix, 7, m, 1);
  // Matrix of 128-byte (double) elements, read later as float matrices: success with nothing
  // converted.
  w.WriteField(kChunkMatrix, 8, dm, 1, 128);
  // 136-byte elements exceed the 128-byte limit the reader converts.
  w.WriteField(kChunkInt, 9, big.data(), 2, 136);
  w.WriteField12(kChunkVector3, 10, floats, 0);
  w.EndChunk();
  Bytes file;
  ASSERT_TRUE(w.SaveToMemory(&file));

  OChunkReader r;
  ASSERT_EQ(1, r.OpenMemory(file.data(), file.size(), "conv"));
  ASSERT_TRUE(r.BeginChunk(kChunkClassO3D, 0, &obj));

  int32_t i4[3] = {};
  ASSERT_EQ(3, r.FindField(kChunkInt, 1, nullptr));
  EXPECT_EQ(3, r.ReadField4(i4, 3));
  EXPECT_EQ(-2, i4[0]);
  EXPECT_EQ(300, i4[1]);
  // Stored int16 widen with sign extension, so -32768 stays -32768.
  EXPECT_EQ(-32768, i4[2]) << "sign-extended";

  int16_t i2[2] = {};
  ASSERT_EQ(2, r.FindField(kChunkInt, 2, nullptr));
  EXPECT_EQ(2, r.ReadField2(i2, 2));
  // Narrowing keeps the low 16 bits: 70000 is 0x11170, giving 0x1170, which is 4464.
  EXPECT_EQ(static_cast<int16_t>(70000 & 0xFFFF), i2[0]) << "low bytes kept";

  float f4[2] = {};
  ASSERT_EQ(2, r.FindField(kChunkFloat, 3, nullptr));
  EXPECT_EQ(2, r.ReadField4(f4, 2));
  EXPECT_FLOAT_EQ(1.5f, f4[0]);
  EXPECT_FLOAT_EQ(-2.25f, f4[1]);

  double d8[2] = {};
  ASSERT_EQ(2, r.FindField(kChunkFloat, 4, nullptr));
  EXPECT_EQ(2, r.ReadField8(d8, 2));
  EXPECT_DOUBLE_EQ(static_cast<double>(2.9f), d8[0]);
  // The same float field is also found under kChunkInt; reading it as int32 truncates 2.9 to 2 and
  // -2.9 to -2.
  ASSERT_EQ(2, r.FindField(kChunkInt, 4, nullptr)) << "float looked up as integer";
  EXPECT_EQ(2, r.ReadField4(i4, 2));
  EXPECT_EQ(2, i4[0]);
  EXPECT_EQ(-2, i4[1]) << "truncated toward zero";

  float v3[3] = {};
  ASSERT_EQ(1, r.FindField(kChunkVector3, 5, nullptr));
  EXPECT_EQ(1, r.ReadField12(v3, 1));
  EXPECT_FLOAT_EQ(-2.5f, v3[1]);
  // The 24-byte double vec3 converts to a 12-byte float vec3, but not into 4- or 16-byte elements.
  EXPECT_EQ(0, r.ReadField4(v3, 1)) << "a vector never goes into a smaller element";
  EXPECT_EQ(0, r.ReadField16(v3, 1));
  // Vector codes do not match across dimensions, unlike the int/float pair.
  EXPECT_EQ(0, r.FindField(kChunkVector4, 5, nullptr)) << "3-vector looked up as 4-vector";

  ASSERT_EQ(2, r.FindField(kChunkFloat, 6, nullptr)) << "integer looked up as float";
  EXPECT_EQ(2, r.ReadField4(f4, 2));
  EXPECT_FLOAT_EQ(3.0f, f4[0]);
  EXPECT_FLOAT_EQ(-7.0f, f4[1]);
  int64_t i8[2] = {};
  ASSERT_EQ(2, r.FindField(kChunkInt, 6, nullptr));
  EXPECT_EQ(2, r.ReadField8(i8, 2));
  EXPECT_EQ(-7, i8[1]);

  float mBack[16] = {};
  ASSERT_EQ(1, r.FindField(kChunkMatrix, 7, nullptr));
  EXPECT_EQ(1, r.ReadField64(mBack, 1));
  EXPECT_EQ(0, std::memcmp(m, mBack, sizeof m));
  float keep[16];
  for (float& k : keep) k = 9;
  ASSERT_EQ(1, r.FindField(kChunkMatrix, 8, nullptr));
  // The count 1 is returned but keep is untouched, so every entry stays 9.
  EXPECT_EQ(1, r.ReadField64(keep, 1)) << "another matrix size converts nothing, as a success";
  EXPECT_EQ(9, keep[0]);

  ASSERT_EQ(2, r.FindField(kChunkInt, 9, nullptr));
  Bytes out(300, 0);
  EXPECT_EQ(0, r.ReadField(out.data(), 2, 136)) << "elements above 128 bytes read nothing";
  EXPECT_EQ(0, r.ReadField4(out.data(), 2));

  int count = -1;
  EXPECT_EQ(0, r.FindField(kChunkVector3, 10, &count)) << "empty field";
  EXPECT_EQ(0, r.ReadField12(v3, 1));
  EXPECT_EQ(0, r.FindField(kChunkInt, 99, &count)) << "missing field";
  // A failed lookup leaves no current field, so the read returns 0.
  EXPECT_EQ(0, r.ReadField4(i4, 1)) << "no current field";
}

TEST(Chunk, NestingSameObjectAndNestedChunks) {
  Bytes file = SampleFile();
  OChunkReader r;
  ASSERT_EQ(2, r.OpenMemory(file.data(), file.size(), "sample"));
  int root = 0, kids[4] = {}, other = 0;
  // The table has two objects, so only indexes 0 and 1 open.
  EXPECT_EQ(0, r.BeginChunk(0, 2, &root)) << "index beyond the table";
  EXPECT_EQ(0, r.BeginChunk(0, -1, &root));
  ASSERT_EQ(1, r.BeginChunk(kChunkClassGroupModel, 0, &root));
  EXPECT_EQ(kChunkClassGroupModel, r.CurrentClassId());
  // Reopening root inside its own chunk does not go a level deeper: Depth stays 1, but it must be
  // closed twice.
  ASSERT_EQ(1, r.BeginChunk(kChunkClassModel, 0, &root)) << "same object: counted";
  EXPECT_EQ(1, r.Depth());
  int16_t s[3];
  ASSERT_EQ(3, r.FindField(kChunkInt, 1, nullptr)) << "the base's field is in the same chunk";
  EXPECT_EQ(3, r.ReadField2(s, 3));
  // The current field (id 1) is not nested, so no child can open.
  EXPECT_EQ(0, r.BeginChunk(0, 0, &other)) << "no nested field current";

  int n = 0;
  // For a nested field FindField returns the child count, here 3.
  ASSERT_EQ(3, r.FindField(kChunkClassModel, 19, &n));
  EXPECT_EQ(kChunkClassModel, r.GetFieldType(nullptr)) << "a nested chunk is ready";
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(1, r.BeginChunk(kChunkClassModel, 0, &kids[i])) << i;
    EXPECT_EQ(2, r.Depth());
    int v = 0;
    ASSERT_EQ(1, r.FindField(kChunkInt, 7, nullptr));
    EXPECT_EQ(1, r.ReadField4(&v, 1));
    EXPECT_EQ(100 + i, v);
    EXPECT_EQ(1, r.EndChunk());
  }
  // A fourth child is past the field's count; the refusal also leaves no field current, so
  // GetFieldType gives 0.
  EXPECT_EQ(0, r.BeginChunk(kChunkClassModel, 0, &kids[3])) << "only three";
  EXPECT_EQ(0, r.GetFieldType(nullptr));

  EXPECT_EQ(1, r.EndChunk());
  EXPECT_EQ(1, r.Depth()) << "opened twice: still open after one EndChunk";
  EXPECT_EQ(1, r.EndChunk());
  EXPECT_EQ(0, r.Depth());
  // Nothing is open any more, so a further EndChunk returns 0.
  EXPECT_EQ(0, r.EndChunk());

  ASSERT_EQ(1, r.BeginChunk(kChunkClassMaterial, 1, &other));
  float f = 0;
  ASSERT_EQ(1, r.FindField(kChunkFloat, 1, nullptr));
  EXPECT_EQ(1, r.ReadField4(&f, 1));
  EXPECT_EQ(0.5f, f);
  r.EndChunk();
  // Two top-level objects plus three children give 5.
  EXPECT_EQ(5, WalkAll(file));
}

TEST(Chunk, WriterLayoutAndMisuse) {
  Bytes file = SampleFile();
  // Header: the object count in the fourth word, the table after it.
  EXPECT_EQ(2u, U32At(file, 12));
  uint32_t first = U32At(file, 16), second = U32At(file, 20);
  EXPECT_EQ(24u, first);
  // The first chunk's size is 8 + 20 R + its data, and the second follows it.
  uint32_t r = U32At(file, first + 4);
  uint64_t size = 8 + 20 * r;
  for (uint32_t i = 0; i < r; ++i) size += U32At(file, first + 8 + 20 * i + 16);
  EXPECT_EQ(first + size, second);

  OChunkWriter w;
  int a = 0, b = 0;
  Bytes out;
  w.BeginChunk(30, "open", &a);
  EXPECT_FALSE(w.SaveToMemory(&out)) << "a chunk is still open";
  int x = 1;
  w.WriteField4(kChunkInt, 1, &x, 1);
  // The last field written is plain, so b has no nested field to sit in; the writer loses it and
  // the file stays incomplete.
  w.BeginChunk(31, nullptr, &b);  // the last field holds no chunks
  w.EndChunk();
  w.EndChunk();
  EXPECT_FALSE(w.IsComplete());
  EXPECT_FALSE(w.SaveToMemory(&out)) << "a chunk without a nested field is lost";
  // Every chunk is already closed, so EndChunk returns 0.
  EXPECT_EQ(0, w.EndChunk());
  w.Clear();
  EXPECT_TRUE(w.SaveToMemory(&out));
  // After Clear the image is the 16-byte header alone, with object count 0, which OpenMemory
  // refuses.
  EXPECT_EQ(16u, out.size());
  OChunkReader rd;
  EXPECT_EQ(0, rd.OpenMemory(out.data(), out.size(), "empty.krz"));
}

TEST(Chunk, MalformedFilesAreRefusedCleanly) {
  const Bytes good = SampleFile();
  const uint32_t top = U32At(good, 16);
  // R, the record count of the first top-level chunk.
  const uint32_t r = U32At(good, top + 4);
  // Record index of the nested field (id 19) in the first chunk.
  size_t nestedRec = 0;
  for (uint32_t i = 0; i < r; ++i)
    if (U32At(good, top + 8 + 20 * i) == 19) nestedRec = top + 8 + 20 * i;
  ASSERT_NE(0u, nestedRec);

  // Each case patches a good copy. Damage to the header or table makes Open return 0 and log a
  // line; damage inside a chunk still yields 2 objects, but object 0 then fails to open. The last
  // case zeroes the count word of the first record: the chunk opens, yet field 1 reads as absent.
  struct Case {
    const char* name;
    std::function<void(Bytes*)> mutate;
    int objects;            // what Open returns
    const char* logLine;    // expected log line, or null
    bool firstOpens;        // BeginChunk of object 0
  } cases[] = {
      {"truncated header", [](Bytes* b) { b->resize(10); }, 0, "Could not read file header from bad.krz", false},
      {"empty table", [](Bytes* b) { SetU32(b, 12, 0); }, 0, "Table of contents is empty in bad.krz", false},
      {"table short", [](Bytes* b) { SetU32(b, 12, static_cast<uint32_t>(b->size() / 4)); }, 0, "Could not read table of contents from bad.krz", false},
      {"object count 0xFFFFFFFF", [](Bytes* b) { SetU32(b, 12, 0xFFFFFFFFu); }, 0,
       "Could not read table of contents from bad.krz", false},
      {"chunk offset beyond the end", [](Bytes* b) { SetU32(b, 16, 0x7FFFFFF0u); }, 2, nullptr, false},
      {"chunk cut short", [top](Bytes* b) { b->resize(top + 30); }, 2, nullptr, false},
      {"record count 0x7FFFFFFF", [top](Bytes* b) { SetU32(b, top + 4, 0x7FFFFFFFu); }, 2, nullptr, false},
      {"data offset beyond the end", [top](Bytes* b) { SetU32(b, top + 8 + 12, 0xFFFFFF00u); }, 2, nullptr, false},
      {"data size beyond the end", [top](Bytes* b) { SetU32(b, top + 8 + 16, 0x7FFFFFFFu); }, 2, nullptr, false},
      {"count larger than the data", [top](Bytes* b) { SetU32(b, top + 8 + 8, 0x40000000u); }, 2, nullptr, false},
      {"nested field pointing at its own chunk",
       [top, nestedRec](Bytes* b) { SetU32(b, nestedRec + 12, top); }, 2, nullptr, false},
      {"nested count larger than its range", [nestedRec](Bytes* b) { SetU32(b, nestedRec + 8, 1000); }, 2,
       nullptr, false},
      {"element size 0 (value 0)", [top](Bytes* b) { SetU32(b, top + 8 + 8, 0); }, 2, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = good;
    c.mutate(&bad);
    // Written to disk so Open's file path and logging are covered; WalkAll then feeds the same
    // bytes through OpenMemory.
    std::ofstream("bad.krz", std::ios::binary).write(reinterpret_cast<const char*>(bad.data()),
                                                      static_cast<std::streamsize>(bad.size()));
    OChunkReader rd;
    EXPECT_EQ(c.objects, rd.Open("bad.krz"));
    if (c.logLine) {
      std::string log = LogText();
      // Log lines carry a "> " prefix and end in a newline; rfind matches the latest one.
      EXPECT_NE(std::string::npos, log.rfind(std::string("> ") + c.logLine + "\n"));
    }
    int obj = 0;
    EXPECT_EQ(c.firstOpens ? 1 : 0, rd.BeginChunk(0, 0, &obj));
    if (c.firstOpens) {
      int count = -1;
      short s[4];
      EXPECT_EQ(0, rd.FindField(kChunkInt, 1, &count));
      EXPECT_EQ(0, rd.ReadField2(s, 4));
    }
    // The result is ignored; the walk must simply run to its end on every damaged image.
    WalkAll(bad);
  }

  OChunkReader rd;
  EXPECT_EQ(0, rd.Open("no-such-file.krz"));
  EXPECT_NE(std::string::npos, LogText().rfind("> Could not open file no-such-file.krz\n"));
}

TEST(Chunk, NestedChunkPointingBackIntoItsParentIsRefused) {
  // A child whose nested field reaches back over the child's own head.
  Bytes file = SampleFile();
  const uint32_t top = U32At(file, 16);
  OChunkReader r;
  ASSERT_EQ(2, r.OpenMemory(file.data(), file.size(), "x"));
  int root = 0;
  ASSERT_EQ(1, r.BeginChunk(0, 0, &root));
  ASSERT_EQ(3, r.FindField(kChunkClassModel, 19, nullptr));
  // Confirms on the untouched file that root's nested field 19 holds three children before
  // anything is patched.
  r.EndChunk();
  // Make the first child's field (id 7) a nested field over the whole parent.
  size_t firstChild = 0;
  for (uint32_t i = 0; i < U32At(file, top + 4); ++i) {
    size_t rec = top + 8 + 20 * i;
    // The data offset word (+12) of record 19 is where the children's chunks start, so it locates
    // the first child.
    if (U32At(file, rec) == 19) firstChild = U32At(file, rec + 12);
  }
  ASSERT_NE(0u, firstChild);
  Bytes bad = file;
  // Patches the first child's first record into a nested model field of one child whose data range
  // starts at the parent and runs to the end of the file, covering the child's own head.
  SetU32(&bad, firstChild + 8 + 4, kChunkClassModel);
  SetU32(&bad, firstChild + 8 + 8, 1);
  SetU32(&bad, firstChild + 8 + 12, top);
  SetU32(&bad, firstChild + 8 + 16, static_cast<uint32_t>(bad.size() - top));
  OChunkReader rd;
  ASSERT_EQ(2, rd.OpenMemory(bad.data(), bad.size(), "loop"));
  ASSERT_EQ(1, rd.BeginChunk(0, 0, &root));
  ASSERT_EQ(3, rd.FindField(kChunkClassModel, 19, nullptr));
  int kid = 0;
  // The root still opens and its nested field is found, but the first child is refused because its
  // record reaches outside its own chunk.
  EXPECT_EQ(0, rd.BeginChunk(0, 0, &kid)) << "the child reaching outside itself does not open";
  // A bound rather than an exact count: fewer than ten chunks opened shows the walk did not loop
  // back through the parent.
  EXPECT_LT(WalkAll(bad), 10);
}

TEST(Chunk, NestingDepthIsCapped) {
  // A chain of 80 chunks, each nested in the one before.
  OChunkWriter w;
  std::vector<int> objs(80);
  for (size_t i = 0; i < objs.size(); ++i) {
    w.BeginChunk(kChunkClassGroupModel, nullptr, &objs[i]);
    // Each chunk's only field is a nested field with one child, which the next iteration's
    // BeginChunk fills.
    w.WriteField4(kChunkClassGroupModel, 19, nullptr, 1);
  }
  // Closes all 80 chunks, innermost first.
  for (size_t i = 0; i < objs.size(); ++i) w.EndChunk();
  Bytes file;
  ASSERT_TRUE(w.SaveToMemory(&file));
  OChunkReader r;
  ASSERT_EQ(1, r.OpenMemory(file.data(), file.size(), "deep"));
  int opened = 0;
  for (size_t i = 0; i < objs.size(); ++i) {
    // From the second level on, the parent's nested field must be made current before its child
    // can open.
    if (i > 0 && r.FindField(kChunkClassGroupModel, 19, nullptr) != 1) break;
    if (!r.BeginChunk(0, 0, &objs[i])) break;
    ++opened;
  }
  // Opening stops once the chain is kMaxDepth chunks deep.
  EXPECT_EQ(OChunkReader::kMaxDepth, opened);
}

TEST(Chunk, EveryTruncationAndByteFlipIsSafe) {
  const Bytes good = SampleFile();
  // Every proper prefix, from 0 bytes up to one byte short of the file.
  for (size_t len = 0; len < good.size(); ++len) {
    Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(len));
    WalkAll(cut);
  }
  uint32_t seed = 12345;
  for (int round = 0; round < 2000; ++round) {
    Bytes bad = good;
    for (int k = 0; k < 3; ++k) {
      // Fixed-seed linear congruential generator, so the 2000 rounds are the same on every run;
      // each round overwrites three pseudo-random positions with pseudo-random values.
      seed = seed * 1103515245u + 12345u;
      size_t at = (seed >> 8) % bad.size();
      seed = seed * 1103515245u + 12345u;
      bad[at] = static_cast<unsigned char>(seed >> 16);
    }
    WalkAll(bad);
  }
}

// Tagged-record files (.krz): models, group models, animations and screen
// layouts. A file holds a 16-byte header (the fourth word is the number N of
// top-level objects), a table of N chunk offsets, and the chunks. A chunk is
// a class id, a record count R, R field records of 20 bytes
// {id, type, value, offset, size} and the fields' data; a field whose base
// type code is above 25 holds nested chunks of that class id, one after the
// other in its data range. All numbers are little-endian.
//
// OChunkReader lets each persistent class's Load find its fields by id and
// type and read them with conversion between integer and floating-point
// widths. A file is outside input: every count, size, offset and nesting is
// checked against the file, and a bad chunk or field simply does not open.
//
// OChunkWriter builds the same structure from the Save operations and writes
// it to a file or to memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Base type codes (the low 16 bits of a field's type).
enum OChunkType {
  kChunkInt = 3,        // signed integer: elements of 1, 2, 4 or 8 bytes
  kChunkFloat = 4,      // float (4) or double (8)
  kChunkVector2 = 6,    // 2 floats (8) or doubles (16)
  kChunkVector3 = 7,    // 12 or 24
  kChunkVector4 = 8,    // 16 or 32
  kChunkMatrix = 9,     // 16 floats (64)
  kChunkQuaternion = 10,  // x, y, z, w: 16 or 32
  kChunkColour = 11,    // 4 floats (16) or doubles (32)
  kChunkLastScalar = 25,  // codes above this are class ids of nested chunks
};

// Flags in the high bits of a field's type.
enum OChunkFlags : uint32_t {
  kChunkFlagArray = 0x1000000,
  kChunkFlagByReference = 0x8000000,
  kChunkFlagForeign = 0x20000000,  // a value of another object: never stored
};

// Class ids of the persistent classes.
enum OChunkClass {
  kChunkClassO3D = 29,
  kChunkClassModel = 30,
  kChunkClassFaceGroup = 31,
  kChunkClassMaterial = 32,
  kChunkClassTexture = 33,
  kChunkClassAni = 37,
  kChunkClassAniVector = 38,
  kChunkClassAniRotate = 39,
  kChunkClassGroupModel = 40,
  kChunkClassImage = 41,
  kChunkClassAniVectorArray = 42,
  kChunkClassAniScale = 43,
};

struct OChunkRecord {
  uint32_t id = 0;
  uint32_t type = 0;
  uint32_t value = 0;   // element count, or number of nested chunks
  uint32_t offset = 0;  // of the data, from the start of the file
  uint32_t size = 0;    // of the data in bytes
  int BaseCode() const { return static_cast<int>(type & 0xFFFF); }
  bool IsNested() const { return BaseCode() > kChunkLastScalar; }
};

class OChunkReader {
 public:
  // Deepest nesting of open chunks.
  static constexpr int kMaxDepth = 64;
  // Bigger files are refused.
  static constexpr size_t kMaxFileSize = size_t(1) << 30;

  OChunkReader() = default;
  ~OChunkReader() { Close(); }
  OChunkReader(const OChunkReader&) = delete;
  OChunkReader& operator=(const OChunkReader&) = delete;

  // Opens a file (through the data-path resolution) and reads its header and
  // table of contents. Returns the number of top-level objects, or 0 with a
  // line in the log.
  int Open(const char* fileName);
  // The same on bytes in memory (copied); the name is used in log lines.
  int OpenMemory(const void* data, size_t size, const char* name);
  void Close();

  // Makes a chunk current for the object: the same object as the current
  // chunk's counts its nesting up; at top level the index-th object of the
  // file; inside a chunk the next nested chunk of the current field.
  // Non-zero on success.
  int BeginChunk(int classId, int index, const void* object);
  // Counts the current chunk's nesting down and closes it below zero.
  // Non-zero when a chunk was open.
  int EndChunk();

  // Makes the first field of the current chunk with this id and a compatible
  // type current (equal base codes, or integer and floating point mixed).
  // Returns its element count (for a nested field, the number of chunks),
  // also in *count; 0 when not found.
  int FindField(int type, int id, int* count);
  // The current field's full type for scalar codes (0 for none or for a
  // nested field), or while a nested chunk is ready to be opened, that
  // chunk's class id. Also stored in *type when given.
  int GetFieldType(int* type);

  // Read up to count elements of the current field into data, as elements of
  // 1, 2, 4, 8, 12, 16 or 64 bytes of the type given to FindField, converting
  // where the stored type or width differs. Never more than the field holds.
  // Return the number of elements read.
  int ReadField1(void* data, int count) { return ReadField(data, count, 1); }
  int ReadField2(void* data, int count) { return ReadField(data, count, 2); }
  int ReadField4(void* data, int count) { return ReadField(data, count, 4); }
  int ReadField8(void* data, int count) { return ReadField(data, count, 8); }
  int ReadField12(void* data, int count) { return ReadField(data, count, 12); }
  int ReadField16(void* data, int count) { return ReadField(data, count, 16); }
  int ReadField32(void* data, int count) { return ReadField(data, count, 32); }
  int ReadField64(void* data, int count) { return ReadField(data, count, 64); }
  int ReadField(void* data, int count, int elementSize);

  // ---- looking inside (tools) ----
  bool IsOpen() const { return open_; }
  int ObjectCount() const { return static_cast<int>(toc_.size()); }
  // Offset of the index-th top-level chunk (0 for an index out of range).
  uint32_t TableEntry(int index) const {
    return index >= 0 && static_cast<size_t>(index) < toc_.size() ? toc_[static_cast<size_t>(index)] : 0;
  }
  size_t FileSize() const { return data_.size(); }
  int Depth() const { return static_cast<int>(stack_.size()); }
  int CurrentClassId() const;
  uint32_t CurrentOffset() const;
  uint64_t CurrentSize() const;
  int CurrentRecordCount() const;
  bool GetRecord(int index, OChunkRecord* record) const;
  // Makes the index-th record of the current chunk current, looked up with its
  // own type (as FindField does). Returns its element count, -1 without it.
  int SelectField(int index);

 private:
  struct ChunkHead {
    uint32_t classId = 0;
    std::vector<OChunkRecord> records;
    uint32_t offset = 0;
    uint64_t size = 0;  // 8 + 20 R + the sum of the records' sizes
  };
  struct OpenChunk {
    const void* object = nullptr;
    int nesting = 0;
    ChunkHead head;
    int field = -1;      // current field, -1 for none
    int fieldType = 0;   // type the current field was looked up with
    ChunkHead ahead;     // the next nested chunk of the current field
    bool aheadValid = false;
  };

  int ParseOpened();
  // Reads a chunk head at offset. A nested chunk (limit > 0) must end at or
  // before limit.
  bool ReadChunkHead(uint64_t offset, uint64_t limit, ChunkHead* out) const;
  void MakeCurrent(OpenChunk& chunk, int index, int type);

  std::vector<unsigned char> data_;
  uint32_t header_[4] = {};
  std::vector<uint32_t> toc_;
  std::vector<OpenChunk> stack_;
  std::string name_;
  bool open_ = false;
};

class OChunkWriter {
 public:
  OChunkWriter();
  ~OChunkWriter();
  OChunkWriter(const OChunkWriter&) = delete;
  OChunkWriter& operator=(const OChunkWriter&) = delete;

  // Starts a chunk for the object: the same object as the current chunk's
  // counts its nesting up (a base class's Save writes into the derived
  // class's chunk); another object opens a new chunk, nested in the current
  // chunk's last field (which must be a nested field), or at top level.
  // Returns 1.
  int BeginChunk(int classId, const char* name, const void* object);
  // Ends the current chunk (after as many EndChunk as BeginChunk). 1, or 0
  // when no chunk is open.
  int EndChunk();

  // Add a field of count elements of the given byte size to the current
  // chunk and return its data size. The data is copied. A nested field (base
  // code above 25) holds no data of its own: the chunks begun next fill it.
  // No open chunk, the foreign flag in the type or a negative count add
  // nothing and return 0. The flags are kept with the field and not stored.
  int WriteField1(int type, int id, const void* data, int count, int flags = 0) { return WriteField(type, id, data, count, 1, flags); }
  int WriteField2(int type, int id, const void* data, int count, int flags = 0) { return WriteField(type, id, data, count, 2, flags); }
  int WriteField4(int type, int id, const void* data, int count, int flags = 0) { return WriteField(type, id, data, count, 4, flags); }
  int WriteField8(int type, int id, const void* data, int count, int flags = 0) { return WriteField(type, id, data, count, 8, flags); }
  int WriteField12(int type, int id, const void* data, int count, int flags = 0) { return WriteField(type, id, data, count, 12, flags); }
  int WriteField16(int type, int id, const void* data, int count, int flags = 0) { return WriteField(type, id, data, count, 16, flags); }
  int WriteField24(int type, int id, const void* data, int count, int flags = 0) { return WriteField(type, id, data, count, 24, flags); }
  int WriteField32(int type, int id, const void* data, int count, int flags = 0) { return WriteField(type, id, data, count, 32, flags); }
  // The 32-byte element (four doubles), under its historical name.
  int WriteField52(int type, int id, const void* data, int count, int flags = 0) { return WriteField(type, id, data, count, 32, flags); }
  int WriteField64(int type, int id, const void* data, int count, int flags = 0) { return WriteField(type, id, data, count, 64, flags); }
  int WriteField(int type, int id, const void* data, int count, int elementSize, int flags = 0);

  // Number of finished top-level chunks.
  int ObjectCount() const { return static_cast<int>(finished_.size()); }
  // True when no chunk is open and no chunk was begun outside a nested field.
  bool IsComplete() const { return stack_.empty() && lost_ == 0; }
  // The file's bytes: header, table of contents and every finished top-level
  // chunk in the order they were ended. False (and nothing written) while a
  // chunk is open, when a chunk was lost or the file would pass 4 GiB.
  bool SaveToMemory(std::vector<unsigned char>* out) const;
  // The same bytes, replacing the file atomically.
  bool SaveToFile(const char* fileName) const;
  // Forgets everything.
  void Clear();

 private:
  struct ChunkNode;
  struct FieldNode {
    uint32_t id = 0;
    uint32_t type = 0;
    uint32_t value = 0;
    int flags = 0;
    std::vector<unsigned char> bytes;
    std::vector<std::unique_ptr<ChunkNode>> children;
    bool IsNested() const { return static_cast<int>(type & 0xFFFF) > kChunkLastScalar; }
  };
  struct ChunkNode {
    std::string name;
    ChunkNode* parent = nullptr;
    const void* object = nullptr;
    int nesting = 0;
    uint32_t classId = 0;
    std::vector<FieldNode> fields;
    uint64_t size = 0;
  };
  static bool Emit(const ChunkNode& node, std::vector<unsigned char>* out);

  std::vector<ChunkNode*> stack_;
  std::unique_ptr<ChunkNode> openTop_;
  std::vector<std::unique_ptr<ChunkNode>> finished_;
  std::vector<std::unique_ptr<ChunkNode>> orphans_;
  int lost_ = 0;
};

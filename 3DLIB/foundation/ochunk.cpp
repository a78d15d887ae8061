/*
 * Reads and writes .krz chunk files. The reader holds the whole file in memory, takes the header
 * and table of contents, and keeps a stack of open chunks. Each chunk's head is checked against
 * the file and its parent's field range before use. FindField or SelectField make a field current
 * and read its first nested chunk head ahead of time; each nested BeginChunk then takes that head
 * and reads the next sibling's, so nested chunks must be opened in file order right after finding
 * their field. The writer builds a tree of chunk and field nodes, and EndChunk sizes each node.
 * SaveToMemory then emits the header, the table of contents and each chunk, filling in record
 * offsets once the data has been written.
 */
#include "foundation/ochunk.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/olog.h"
#include "platform/oplatform.h"

// Field data is kept in the machine's own layout, which must be the file's.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the .krz reader and writer assume a little-endian machine");

namespace {

// Assembles the word byte by byte, so alignment and machine byte order do not matter.
uint32_t GetU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void PutU32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

void AppendU32(std::vector<unsigned char>* out, uint32_t v) {
  unsigned char b[4];
  PutU32(b, v);
  out->insert(out->end(), b, b + 4);
}

// Only integer and floating-point codes convert into each other.
bool IsNumeric(int code) { return code == kChunkInt || code == kChunkFloat; }

// Number of float components for vector-like codes. Matrices and every other code give 0.
int VectorComponents(int code) {
  switch (code) {
    case kChunkVector2: return 2;
    case kChunkVector3: return 3;
    case kChunkVector4:
    case kChunkQuaternion:
    case kChunkColour: return 4;
    default: return 0;
  }
}

// Sign-extends 1-, 2- and 4-byte values. Any other size is read as 8 bytes, so callers check
// IsIntSize first.
int64_t LoadInt(const unsigned char* p, int size) {
  switch (size) {
    case 1: { int8_t v; std::memcpy(&v, p, 1); return v; }
    case 2: { int16_t v; std::memcpy(&v, p, 2); return v; }
    case 4: { int32_t v; std::memcpy(&v, p, 4); return v; }
    default: { int64_t v; std::memcpy(&v, p, 8); return v; }
  }
}

// Any size other than 4 is read as an 8-byte double. Callers check IsRealSize first.
double LoadReal(const unsigned char* p, int size) {
  if (size == 4) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
  }
  double d;
  std::memcpy(&d, p, 8);
  return d;
}

// Keeps the low bytes (two's complement) of the value.
void StoreInt(unsigned char* p, int size, int64_t v) {
  // For example, 300 stored in one byte keeps 0x2C, which reads back as 44.
  uint64_t u = static_cast<uint64_t>(v);
  for (int i = 0; i < size; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}

void StoreReal(unsigned char* p, int size, double d) {
  if (size == 4) {
    float f = static_cast<float>(d);
    std::memcpy(p, &f, 4);
  } else {
    std::memcpy(p, &d, 8);
  }
}

// Truncation toward zero, held inside the 64-bit range (NaN gives 0).
int64_t TruncateReal(double d) {
  if (std::isnan(d)) return 0;
  // 9.2233720368547758e18 is 2^63. A double at or beyond it does not fit in int64_t and would make
  // the cast undefined. Inside the range, 3.9 gives 3 and -3.9 gives -3.
  if (d >= 9.2233720368547758e18) return INT64_MAX;
  if (d <= -9.2233720368547758e18) return INT64_MIN;
  return static_cast<int64_t>(d);
}

bool IsIntSize(int n) { return n == 1 || n == 2 || n == 4 || n == 8; }
bool IsRealSize(int n) { return n == 4 || n == 8; }

// Converts one stored element (code, size) into the wanted element
// (code, size). False when the two do not convert.
bool ConvertElement(const unsigned char* src, int srcCode, int srcSize, unsigned char* dst, int dstCode,
                    int dstSize) {
  // Identical code and width copy the element as it is.
  if (srcCode == dstCode && srcSize == dstSize) {
    std::memcpy(dst, src, static_cast<size_t>(srcSize));
    return true;
  }
  if (IsNumeric(srcCode) && IsNumeric(dstCode)) {
    // Widths are checked before LoadInt or LoadReal read any bytes.
    if (srcCode == kChunkInt ? !IsIntSize(srcSize) : !IsRealSize(srcSize)) return false;
    if (dstCode == kChunkInt ? !IsIntSize(dstSize) : !IsRealSize(dstSize)) return false;
    if (srcCode == kChunkInt) {
      int64_t v = LoadInt(src, srcSize);
      if (dstCode == kChunkInt)
        StoreInt(dst, dstSize, v);
      else
        StoreReal(dst, dstSize, static_cast<double>(v));
    } else {
      double d = LoadReal(src, srcSize);
      if (dstCode == kChunkInt)
        StoreInt(dst, dstSize, TruncateReal(d));
      else
        StoreReal(dst, dstSize, d);
    }
    return true;
  }
  // Outside the numeric pair, a stored code must match the wanted code exactly.
  if (srcCode != dstCode) return false;
  if (int n = VectorComponents(srcCode)) {
    // The wanted element is always floats.
    if (dstSize != 4 * n) return false;
    if (srcSize == 4 * n) {
      std::memcpy(dst, src, static_cast<size_t>(dstSize));
      return true;
    }
    // Double vectors are narrowed component by component. For example, a 24-byte Vector3 becomes
    // three floats in 12 bytes.
    if (srcSize == 8 * n) {
      for (int i = 0; i < n; ++i) StoreReal(dst + 4 * i, 4, LoadReal(src + 8 * i, 8));
      return true;
    }
    return false;
  }
  if (srcCode == kChunkMatrix) {
    if (dstSize != 64) return false;
    // A matrix stored at another size leaves the caller's matrix as it was.
    if (srcSize == 64) std::memcpy(dst, src, 64);
    return true;
  }
  return false;
}

}  // namespace

// ============================================================================
// Reader
// ============================================================================

int OChunkReader::Open(const char* fileName) {
  // Closing first means a failed open leaves nothing from an earlier file.
  Close();
  const char* name = fileName ? fileName : "";
  std::vector<unsigned char> bytes;
  // Files larger than kMaxFileSize are refused at read time.
  if (!platform::ReadWholeFile(name, &bytes, kMaxFileSize)) {
    gLog.Write("Could not open file %s", name);
    return 0;
  }
  data_.swap(bytes);
  name_ = name;
  return ParseOpened();
}

int OChunkReader::OpenMemory(const void* data, size_t size, const char* name) {
  Close();
  name_ = name ? name : "";
  // Null data with a non-zero size is refused. A size of 0 gets through here and then fails the
  // 16-byte header check.
  if (size > kMaxFileSize || (size && !data)) {
    gLog.Write("Could not open file %s", name_.c_str());
    return 0;
  }
  const unsigned char* p = static_cast<const unsigned char*>(data);
  data_.assign(p, p + size);
  return ParseOpened();
}

int OChunkReader::ParseOpened() {
  // Set before the checks so that Close, on failure, clears it again.
  open_ = true;
  if (data_.size() < 16) {
    gLog.Write("Could not read file header from %s", name_.c_str());
    Close();
    return 0;
  }
  for (int i = 0; i < 4; ++i) header_[i] = GetU32(&data_[4 * static_cast<size_t>(i)]);
  uint64_t n = header_[3];
  if (n == 0) {
    // The file stays open until the next Open or Close.
    gLog.Write("Table of contents is empty in %s", name_.c_str());
    return 0;
  }
  // Computed in 64 bits, so a huge count cannot wrap. For example, 3 objects need at least 28
  // bytes.
  if (16 + 4 * n > data_.size()) {
    gLog.Write("Could not read table of contents from %s", name_.c_str());
    Close();
    return 0;
  }
  toc_.resize(static_cast<size_t>(n));
  for (size_t i = 0; i < toc_.size(); ++i) toc_[i] = GetU32(&data_[16 + 4 * i]);
  // Fits in int: the table must lie inside a file of at most 2^30 bytes.
  return static_cast<int>(n);
}

void OChunkReader::Close() {
  name_.clear();
  data_.clear();
  // Releases the file's memory rather than only emptying the vector.
  data_.shrink_to_fit();
  toc_.clear();
  stack_.clear();
  std::memset(header_, 0, sizeof header_);
  open_ = false;
}

bool OChunkReader::ReadChunkHead(uint64_t offset, uint64_t limit, ChunkHead* out) const {
  const uint64_t fileSize = data_.size();
  // A head needs at least 8 bytes, for the class id and the record count.
  if (offset > fileSize || fileSize - offset < 8) return false;
  const unsigned char* p = data_.data() + offset;
  const uint32_t classId = GetU32(p);
  const uint64_t r = GetU32(p + 4);
  // The count is checked before anything is multiplied or allocated, so 20 x r cannot pass the
  // bytes left in the file.
  if (r > (fileSize - offset - 8) / 20) return false;

  std::vector<OChunkRecord> records(static_cast<size_t>(r));
  uint64_t size = 8 + 20 * r;
  for (size_t i = 0; i < records.size(); ++i) {
    const unsigned char* q = p + 8 + 20 * i;
    OChunkRecord& rec = records[i];
    rec.id = GetU32(q);
    rec.type = GetU32(q + 4);
    rec.value = GetU32(q + 8);
    rec.offset = GetU32(q + 12);
    rec.size = GetU32(q + 16);
    // The data must lie in the file, and the count must fit the data: an
    // element takes at least a byte, a nested chunk at least 8.
    if (static_cast<uint64_t>(rec.offset) + rec.size > fileSize) return false;
    // This also makes size / value at least 1 for a non-empty scalar field, which ReadField relies
    // on.
    if (rec.IsNested() ? rec.value > rec.size / 8 : rec.value > rec.size) return false;
    size += rec.size;
  }
  // A limit of 0 (top-level chunks) bounds the chunk only by the file.
  if (limit && offset + size > limit) return false;

  // Nested chunks lie inside their chunk after its records, each nested field
  // in a range of its own: a chunk can then never hold itself or an
  // ancestor, and every nested chunk is smaller than its parent.
  std::vector<const OChunkRecord*> nested;
  // Nested fields with no data take no range and are not checked for overlap.
  for (const OChunkRecord& rec : records)
    if (rec.IsNested() && rec.size) nested.push_back(&rec);
  if (!nested.empty()) {
    const uint64_t dataStart = offset + 8 + 20 * r;
    const uint64_t end = offset + size;
    std::sort(nested.begin(), nested.end(),
              [](const OChunkRecord* a, const OChunkRecord* b) { return a->offset < b->offset; });
    uint64_t prevEnd = dataStart;
    for (const OChunkRecord* rec : nested) {
      // Sorted by offset, each range must start no earlier than the records' end or the previous
      // range's end, and must end inside the chunk.
      if (rec->offset < prevEnd || static_cast<uint64_t>(rec->offset) + rec->size > end) return false;
      prevEnd = static_cast<uint64_t>(rec->offset) + rec->size;
    }
  }

  out->classId = classId;
  out->records.swap(records);
  // Fits in 32 bits because offset lies within a file of at most 2^30 bytes.
  out->offset = static_cast<uint32_t>(offset);
  out->size = size;
  return true;
}

int OChunkReader::BeginChunk(int classId, int index, const void* object) {
  // A second BeginChunk for the same object, such as a base class loading into its derived class's
  // chunk, only counts nesting up.
  if (!stack_.empty() && stack_.back().object == object) {
    ++stack_.back().nesting;
    return 1;
  }
  OpenChunk chunk;
  chunk.object = object;
  if (stack_.empty()) {
    // At top level, index selects an entry of the table of contents.
    if (!open_ || index < 0 || static_cast<size_t>(index) >= toc_.size()) return 0;
    if (!ReadChunkHead(toc_[static_cast<size_t>(index)], 0, &chunk.head)) return 0;
  } else {
    OpenChunk& cur = stack_.back();
    // Requires a current field whose next nested chunk has already been read, by MakeCurrent or by
    // the previous BeginChunk.
    if (cur.field < 0 || !cur.aheadValid) return 0;
    if (stack_.size() >= static_cast<size_t>(kMaxDepth)) return 0;
    // Takes the prepared head, then reads the next sibling within the field. When the chunk ends
    // at the field's end, aheadValid stays false. For example, a field holding two chunks lets two
    // BeginChunk calls succeed, and a third returns 0.
    chunk.head = std::move(cur.ahead);
    cur.aheadValid = false;
    const OChunkRecord& rec = cur.head.records[static_cast<size_t>(cur.field)];
    const uint64_t next = chunk.head.offset + chunk.head.size;
    const uint64_t fieldEnd = static_cast<uint64_t>(rec.offset) + rec.size;
    if (next < fieldEnd) cur.aheadValid = ReadChunkHead(next, fieldEnd, &cur.ahead);
  }
  stack_.push_back(std::move(chunk));
  return 1;
}

int OChunkReader::EndChunk() {
  if (stack_.empty()) return 0;
  // nesting starts at 0. Beginning the same object twice makes it 1, the first EndChunk brings it
  // back to 0, and the second takes it to -1 and pops the chunk.
  if (--stack_.back().nesting < 0) stack_.pop_back();
  return 1;
}

void OChunkReader::MakeCurrent(OpenChunk& chunk, int index, int type) {
  chunk.field = index;
  chunk.fieldType = type;
  const OChunkRecord& rec = chunk.head.records[static_cast<size_t>(index)];
  // The first nested chunk is read only when the field is nested and holds at least one chunk.
  if (rec.IsNested() && rec.value != 0)
    chunk.aheadValid = ReadChunkHead(rec.offset, static_cast<uint64_t>(rec.offset) + rec.size, &chunk.ahead);
}

int OChunkReader::FindField(int type, int id, int* count) {
  if (count) *count = 0;
  if (stack_.empty()) return 0;
  OpenChunk& chunk = stack_.back();
  // Cleared first, so a failed lookup leaves no current field.
  chunk.field = -1;
  chunk.aheadValid = false;
  // Type flags in the high bits are ignored. The first record in order with this id and a matching
  // code wins.
  const int wanted = type & 0xFFFF;
  for (size_t i = 0; i < chunk.head.records.size(); ++i) {
    const OChunkRecord& rec = chunk.head.records[i];
    if (rec.id != static_cast<uint32_t>(id)) continue;
    const int stored = rec.BaseCode();
    if (stored != wanted && !(IsNumeric(stored) && IsNumeric(wanted))) continue;
    MakeCurrent(chunk, static_cast<int>(i), type);
    if (count) *count = static_cast<int>(rec.value);
    return static_cast<int>(rec.value);
  }
  return 0;
}

int OChunkReader::GetFieldType(int* type) {
  int result = 0;
  if (!stack_.empty()) {
    const OpenChunk& chunk = stack_.back();
    // A prepared nested chunk takes precedence over the current field.
    if (chunk.aheadValid) {
      result = static_cast<int>(chunk.ahead.classId);
    } else if (chunk.field >= 0) {
      const OChunkRecord& rec = chunk.head.records[static_cast<size_t>(chunk.field)];
      if (!rec.IsNested()) result = static_cast<int>(rec.type);
    }
  }
  if (type) *type = result;
  return result;
}

int OChunkReader::ReadField(void* data, int count, int elementSize) {
  if (stack_.empty() || !data || count <= 0 || elementSize <= 0) return 0;
  const OpenChunk& chunk = stack_.back();
  if (chunk.field < 0) return 0;
  const OChunkRecord& rec = chunk.head.records[static_cast<size_t>(chunk.field)];
  // Nested, foreign and empty fields give nothing to read.
  if (rec.IsNested() || (rec.type & kChunkFlagForeign) || rec.value == 0) return 0;
  // Stored element width, derived from the data size. For example, 24 bytes holding 2 elements are
  // read as 12-byte elements.
  const uint32_t stored = rec.size / rec.value;
  if (stored == 0 || stored > 128) return 0;

  // Never more than the field holds (its whole range lies in the file).
  const size_t n = std::min(static_cast<size_t>(count), static_cast<size_t>(rec.value));
  const unsigned char* src = data_.data() + rec.offset;
  unsigned char* dst = static_cast<unsigned char*>(data);
  const int wantedCode = chunk.fieldType & 0xFFFF;
  // A matching code and width copy the elements in one step.
  if (wantedCode == rec.BaseCode() && stored == static_cast<uint32_t>(elementSize)) {
    std::memcpy(dst, src, n * stored);
    return static_cast<int>(n);
  }
  size_t done = 0;
  // Conversion stops at the first element that cannot convert. The elements done so far stay
  // written, and their count is returned.
  for (; done < n; ++done) {
    if (!ConvertElement(src + done * stored, rec.BaseCode(), static_cast<int>(stored),
                        dst + done * static_cast<size_t>(elementSize), wantedCode, elementSize))
      break;
  }
  return static_cast<int>(done);
}

int OChunkReader::CurrentClassId() const {
  return stack_.empty() ? 0 : static_cast<int>(stack_.back().head.classId);
}

uint32_t OChunkReader::CurrentOffset() const { return stack_.empty() ? 0 : stack_.back().head.offset; }

uint64_t OChunkReader::CurrentSize() const { return stack_.empty() ? 0 : stack_.back().head.size; }

int OChunkReader::CurrentRecordCount() const {
  return stack_.empty() ? 0 : static_cast<int>(stack_.back().head.records.size());
}

bool OChunkReader::GetRecord(int index, OChunkRecord* record) const {
  if (stack_.empty() || index < 0 || static_cast<size_t>(index) >= stack_.back().head.records.size()) return false;
  *record = stack_.back().head.records[static_cast<size_t>(index)];
  return true;
}

// Returns -1 for a missing record, which keeps it apart from an existing empty field (0).
int OChunkReader::SelectField(int index) {
  if (stack_.empty()) return -1;
  OpenChunk& chunk = stack_.back();
  chunk.field = -1;
  chunk.aheadValid = false;
  if (index < 0 || static_cast<size_t>(index) >= chunk.head.records.size()) return -1;
  const OChunkRecord& rec = chunk.head.records[static_cast<size_t>(index)];
  MakeCurrent(chunk, index, static_cast<int>(rec.type));
  return static_cast<int>(rec.value);
}

// ============================================================================
// Writer
// ============================================================================

OChunkWriter::OChunkWriter() = default;
OChunkWriter::~OChunkWriter() = default;

// Frees every node, including an unfinished top-level chunk and orphans.
void OChunkWriter::Clear() {
  stack_.clear();
  openTop_.reset();
  finished_.clear();
  orphans_.clear();
  lost_ = 0;
}

int OChunkWriter::BeginChunk(int classId, const char* name, const void* object) {
  if (!stack_.empty() && stack_.back()->object == object) {
    ++stack_.back()->nesting;
    return 1;
  }
  auto node = std::make_unique<ChunkNode>();
  if (name) node->name = name;
  node->object = object;
  node->classId = static_cast<uint32_t>(classId);
  ChunkNode* raw = node.get();
  if (stack_.empty()) {
    // A top-level chunk stays in openTop_ until its last EndChunk moves it to finished_.
    openTop_ = std::move(node);
  } else {
    ChunkNode* parent = stack_.back();
    raw->parent = parent;
    // A new chunk hangs on the current chunk's last field, and only when that field is nested.
    if (!parent->fields.empty() && parent->fields.back().IsNested()) {
      parent->fields.back().children.push_back(std::move(node));
    } else {
      // No nested field to hold it: it cannot be stored.
      ++lost_;
      // The orphan is kept alive because stack_ holds a raw pointer to it. SaveToMemory refuses
      // while lost_ is non-zero.
      orphans_.push_back(std::move(node));
    }
  }
  stack_.push_back(raw);
  return 1;
}

int OChunkWriter::WriteField(int type, int id, const void* data, int count, int elementSize, int flags) {
  // A count of 0 is allowed and adds an empty field.
  if (stack_.empty() || (static_cast<uint32_t>(type) & kChunkFlagForeign) || count < 0 || elementSize <= 0)
    return 0;
  FieldNode field;
  field.id = static_cast<uint32_t>(id);
  field.type = static_cast<uint32_t>(type);
  field.flags = flags;
  if (field.IsNested()) {
    // Filled in at EndChunk with the number of children.
    field.value = 0;  // the number of chunks that follow
  } else {
    const size_t size = static_cast<size_t>(count) * static_cast<size_t>(elementSize);
    // Refuses data that would not fit a 32-bit size, and null data with a non-zero size.
    if (size > UINT32_MAX || (size && !data)) return 0;
    field.value = static_cast<uint32_t>(count);
    const unsigned char* p = static_cast<const unsigned char*>(data);
    field.bytes.assign(p, p + size);
  }
  // A nested field is added but returns 0, so a 0 result does not by itself mean failure.
  const int written = static_cast<int>(field.bytes.size());
  stack_.back()->fields.push_back(std::move(field));
  return written;
}

int OChunkWriter::EndChunk() {
  if (stack_.empty()) return 0;
  ChunkNode* node = stack_.back();
  if (--node->nesting >= 0) return 1;
  // A chunk's size is 8 bytes plus 20 per field plus each field's data. Children end before their
  // parent, so their sizes are known here. For example, a 12-byte field plus a nested field
  // holding one 28-byte chunk gives 8 + 32 + 48 = 88.
  uint64_t size = 8;
  for (FieldNode& f : node->fields) {
    uint64_t fieldSize = f.bytes.size();
    if (f.IsNested()) {
      f.value = static_cast<uint32_t>(f.children.size());
      for (const auto& c : f.children) fieldSize += c->size;
    }
    size += 20 + fieldSize;
  }
  node->size = size;
  stack_.pop_back();
  // Only the top-level chunk moves to finished_. Nested chunks stay owned by their field.
  if (stack_.empty() && openTop_.get() == node) finished_.push_back(std::move(openTop_));
  return 1;
}

bool OChunkWriter::Emit(const ChunkNode& node, std::vector<unsigned char>* out) {
  const size_t start = out->size();
  AppendU32(out, node.classId);
  AppendU32(out, static_cast<uint32_t>(node.fields.size()));
  const size_t records = out->size();
  // Reserves the zeroed records first, because each record's offset and size are known only after
  // its data is written.
  out->resize(records + 20 * node.fields.size());
  for (size_t i = 0; i < node.fields.size(); ++i) {
    const FieldNode& f = node.fields[i];
    // Offsets count from the start of out, which SaveToMemory makes the start of the file.
    const size_t dataStart = out->size();
    if (f.IsNested()) {
      for (const auto& c : f.children)
        if (!Emit(*c, out)) return false;
    } else {
      out->insert(out->end(), f.bytes.begin(), f.bytes.end());
    }
    // Every offset and size must fit in 32 bits.
    if (out->size() > UINT32_MAX) return false;
    unsigned char* rec = out->data() + records + 20 * i;
    PutU32(rec, f.id);
    PutU32(rec + 4, f.type);
    PutU32(rec + 8, f.value);
    PutU32(rec + 12, static_cast<uint32_t>(dataStart));
    PutU32(rec + 16, static_cast<uint32_t>(out->size() - dataStart));
  }
  // False when the emitted bytes differ from the size EndChunk computed.
  return out->size() - start == node.size;
}

bool OChunkWriter::SaveToMemory(std::vector<unsigned char>* out) const {
  if (!out || !IsComplete()) return false;
  std::vector<unsigned char> bytes;
  // Header: only the fourth word, the number of objects, has a meaning.
  AppendU32(&bytes, 0);
  AppendU32(&bytes, 0);
  AppendU32(&bytes, 0);
  AppendU32(&bytes, static_cast<uint32_t>(finished_.size()));
  // Zeroed table entries are reserved, and each is set to its chunk's start just before that chunk
  // is emitted.
  bytes.resize(16 + 4 * finished_.size());
  for (size_t i = 0; i < finished_.size(); ++i) {
    if (bytes.size() > UINT32_MAX) return false;
    PutU32(&bytes[16 + 4 * i], static_cast<uint32_t>(bytes.size()));
    if (!Emit(*finished_[i], &bytes)) return false;
  }
  if (bytes.size() > UINT32_MAX) return false;
  // Built in a local buffer, so out stays unchanged on any failure.
  out->swap(bytes);
  return true;
}

bool OChunkWriter::SaveToFile(const char* fileName) const {
  std::vector<unsigned char> bytes;
  if (!fileName || !SaveToMemory(&bytes)) return false;
  return platform::WriteFileAtomically(fileName, bytes.data(), bytes.size());
}

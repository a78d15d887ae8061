// Persistence of models: chunk 30 of the .krz files and the flat
// single-model file. Both are outside input: every count and index is
// checked against the arrays it points into before a pointer is made.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/ochunk.h"
#include "foundation/olog.h"
#include "platform/oplatform.h"
#include "scene/oani.h"
#include "scene/omodel.h"
#include "scene/otexture.h"

namespace {

// Index of a corner pointer in its array (0 for a pointer outside it).
template <class T>
int IndexOf(const T* p, const T* base, int count) {
  // A null corner saves as index 0, the same as the first element.
  if (!p || !base || p < base || p >= base + count) return 0;
  return static_cast<int>(p - base);
}

// Reads a present array field of n elements into out; false on a short read.
template <class T>
bool ReadVectorField(OChunkReader* reader, int n, int elementSize, std::vector<T>* out) {
  // The vector is sized and default-filled first; success needs exactly n elements of elementSize
  // bytes read back.
  out->assign(static_cast<size_t>(n), T());
  return reader->ReadField(out->data(), n, elementSize) == n;
}

// An empty vector passes; with limit 0 any element fails. {0, 2, 5} with limit 5 fails on the 5.
bool AllBelow(const std::vector<int>& v, int limit) {
  for (int i : v)
    if (i < 0 || i >= limit) return false;
  return true;
}

// Reads a character field (name or path) of at most 1023 characters.
bool ReadText(OChunkReader* reader, int id, std::string* out) {
  int n = 0;
  if (!reader->FindField(kChunkFlagArray | kChunkInt, id, &n) || n <= 0) return false;
  char buf[1024] = {};
  // The field is cut to 1023 characters, so a 2000-character name keeps its first 1023 and buf
  // always has room for the terminator.
  const int want = n < 1023 ? n : 1023;
  const int got = reader->ReadField1(buf, want);
  if (got <= 0) return false;
  buf[got < 1023 ? got : 1023] = 0;
  *out = buf;
  return true;
}

// A chunk that is opened and closed unread.
struct SkippedChunk {
  // Gives BeginChunk an object to fill for an animation class that LoadBody does not know.
  int unused = 0;
};

}  // namespace

// ---------------------------------------------------------------- chunk 30

int OModel::SaveBody(OChunkWriter* w) {
  // geometry must not be null here.
  const OModelGeometry& g = *geometry;
  if (g.vertexCount && g.vertices)
    w->WriteField12(kChunkFlagArray | kChunkVector3, 10, g.vertices, g.vertexCount);
  if (g.normalCount && g.normals) w->WriteField12(kChunkFlagArray | kChunkVector3, 11, g.normals, g.normalCount);
  if (g.texCoordCount && g.texCoords)
    w->WriteField8(kChunkFlagArray | kChunkVector2, 12, g.texCoords, g.texCoordCount);
  if (g.groupCount && g.groups) {
    // No data is written with this field: it only announces groupCount face group chunks, which
    // follow one by one.
    w->WriteField(kChunkFlagArray | kChunkClassFaceGroup, 13, nullptr, g.groupCount, 1);
    for (int i = 0; i < g.groupCount; ++i) {
      const OFaceGroup& grp = g.groups[i];
      w->BeginChunk(kChunkClassFaceGroup, nullptr, &grp);
      // A group without faces still writes an empty chunk so the count announced above stays true.
      if (grp.faceCount > 0 && grp.faces) {
        const OFace& first = grp.faces[0];
        const size_t n = static_cast<size_t>(grp.faceCount) * 3;
        std::vector<int> idx(n);
        // Writes three indices per face as field 15 (vertices), 16 (normals) or 17 (texture
        // coordinates).
        auto put = [&](int kind) {
          for (int f = 0; f < grp.faceCount; ++f) {
            const OFace& face = grp.faces[f];
            for (int c = 0; c < 3; ++c) {
              int v = 0;
              if (kind == 0) v = IndexOf(face.vertices[c], g.vertices, g.vertexCount);
              if (kind == 1) v = IndexOf(face.normals[c], g.normals, g.normalCount);
              if (kind == 2) v = IndexOf(face.texCoords[c], g.texCoords, g.texCoordCount);
              idx[static_cast<size_t>(f) * 3 + c] = v;
            }
          }
          w->WriteField4(kChunkFlagArray | kChunkInt, 15 + kind, idx.data(), static_cast<int>(n), 2);
        };
        // Only the first corner of the first face decides whether a kind is written; any other
        // corner missing that kind saves as index 0.
        if (first.vertices[0]) put(0);
        if (first.normals[0]) put(1);
        if (first.texCoords[0]) put(2);
      }
      w->EndChunk();
    }
  }
  if (materialCount > 0 && materials) {
    w->WriteField(kChunkFlagArray | kChunkClassMaterial, 14, nullptr, materialCount, 1);
    for (int i = 0; i < materialCount; ++i) materials[i].Save(w, nullptr);
  }
  // Only non-null animations are counted, so the count matches the chunks written.
  int anis = 0;
  for (auto& a : animations)
    if (a) ++anis;
  if (anis) {
    w->WriteField(kChunkFlagArray | 37, 18, nullptr, anis, 1);
    for (auto& a : animations)
      if (a) a->Save(w, nullptr);
  }
  // The size includes the terminating zero, so the field read back by ReadText ends in it.
  if (hasName) w->WriteField1(kChunkFlagArray | kChunkInt, 20, name.c_str(), static_cast<int>(name.size()) + 1);
  if (hasPath) w->WriteField1(kChunkFlagArray | kChunkInt, 21, path.c_str(), static_cast<int>(path.size()) + 1);
  return 1;
}

// The O3D data and the model body share one model chunk; the result is EndChunk's.
int OModel::Save(OChunkWriter* writer, const char* objectName) {
  writer->BeginChunk(kChunkClassModel, objectName, this);
  O3D::Save(writer, nullptr);
  SaveBody(writer);
  return writer->EndChunk();
}

bool OModel::LoadBody(OChunkReader* reader) {
  int n = 0;
  std::vector<OVector3> verts, norms;
  std::vector<OVector2> uvs;
  // Each array is optional, but a field that is present with n > 0 must be read in full or the
  // load fails.
  if (reader->FindField(kChunkFlagArray | kChunkVector3, 10, &n) && n > 0 && !ReadVectorField(reader, n, 12, &verts))
    return false;
  if (reader->FindField(kChunkFlagArray | kChunkVector3, 11, &n) && n > 0 && !ReadVectorField(reader, n, 12, &norms))
    return false;
  if (reader->FindField(kChunkFlagArray | kChunkVector2, 12, &n) && n > 0 && !ReadVectorField(reader, n, 8, &uvs))
    return false;

  // The face groups: indices first, checked before any pointer is made.
  struct GroupData {
    std::vector<int> v, nrm, uv;
  };
  std::vector<GroupData> groups;
  int groupsInFile = 0;
  // Indices are only gathered here; they are checked after the arrays are allocated, so no corner
  // pointer is built from an unchecked index.
  if (reader->FindField(kChunkFlagArray | kChunkClassFaceGroup, 13, &groupsInFile)) {
    for (int i = 0; i < groupsInFile; ++i) {
      GroupData gd;
      if (!reader->BeginChunk(kChunkClassFaceGroup, 0, &gd)) return false;
      bool ok = true;
      int c = 0;
      if (reader->FindField(kChunkFlagArray | kChunkInt, 15, &c) && c >= 3) {
        // A remainder is dropped: c = 10 gives 3 faces and reads 9 indices; c below 3 leaves the
        // group without faces.
        const int faces = c / 3;
        ok = ReadVectorField(reader, faces * 3, 4, &gd.v);
        int c2 = 0;
        // Normal and texture coordinate indices are taken only if they give the same face count
        // (c2 = 8 gives 2, not 3, and is ignored); when taken they have exactly faces × 3 entries
        // like gd.v.
        if (ok && reader->FindField(kChunkFlagArray | kChunkInt, 16, &c2) && c2 / 3 == faces)
          ok = ReadVectorField(reader, faces * 3, 4, &gd.nrm);
        if (ok && reader->FindField(kChunkFlagArray | kChunkInt, 17, &c2) && c2 / 3 == faces)
          ok = ReadVectorField(reader, faces * 3, 4, &gd.uv);
      }
      // The group chunk is closed before the failure check, so it is closed either way.
      reader->EndChunk();
      if (!ok) return false;
      groups.push_back(std::move(gd));
    }
  }

  // Counts of 1 or 2 make no array: a face pointing into one is refused below.
  geometry->Allocate(static_cast<int>(verts.size()), static_cast<int>(norms.size()), static_cast<int>(uvs.size()),
                     static_cast<int>(groups.size()));
  OModelGeometry& g = *geometry;
  if (g.vertices) std::copy(verts.begin(), verts.end(), g.vertices);
  if (g.normals) std::copy(norms.begin(), norms.end(), g.normals);
  if (g.texCoords) std::copy(uvs.begin(), uvs.end(), g.texCoords);
  for (size_t i = 0; i < groups.size(); ++i) {
    const GroupData& gd = groups[i];
    // Indices are checked against the counts as allocated; a failure stops at this group, leaving
    // earlier groups built until Load frees the geometry.
    if (!AllBelow(gd.v, g.vertexCount) || !AllBelow(gd.nrm, g.normalCount) || !AllBelow(gd.uv, g.texCoordCount))
      return false;
    OFaceGroup& grp = g.groups[i];
    const int faces = static_cast<int>(gd.v.size() / 3);
    grp.SetFaceCount(faces);
    for (int f = 0; f < faces; ++f) {
      OFace& face = grp.faces[f];
      for (int c = 0; c < 3; ++c) {
        const size_t k = static_cast<size_t>(f) * 3 + c;
        face.vertices[c] = g.vertices + gd.v[k];
        if (!gd.nrm.empty()) face.normals[c] = g.normals + gd.nrm[k];
        if (!gd.uv.empty()) face.texCoords[c] = g.texCoords + gd.uv[k];
      }
    }
  }

  // One material per face group.
  int nMaterials = 0;
  if (reader->FindField(kChunkFlagArray | kChunkClassMaterial, 14, &nMaterials) && nMaterials > 0) {
    // Materials must pair one for one with face groups; a material that fails to load stops the
    // reading of the rest without failing the model.
    if (nMaterials != g.groupCount) return false;
    SetMaterialCount(nMaterials);
    for (int i = 0; i < nMaterials; ++i)
      if (!materials[i].Load(reader, 0)) break;
  }

  // Animations loaded here replace any held before.
  ClearAnimations();
  int nAnis = 0;
  int vectorArrays = 0;
  if (reader->FindField(37, 18, &nAnis)) {
    for (int i = 0; i < nAnis; ++i) {
      // Reads the class of the next chunk so the right animation type can be made.
      const int cls = reader->GetFieldType(nullptr);
      OAni* ani = nullptr;
      switch (cls) {
        case kChunkClassAniVector: ani = new OAniVector; break;
        case kChunkClassAniRotate: ani = new OAniRotate; break;
        case kChunkClassAniScale: ani = new OAniScale; break;
        case kChunkClassAniVectorArray: ani = new OAniVectorArray; break;
        default: {
          SkippedChunk skip;
          if (!reader->BeginChunk(cls, 0, &skip)) return false;
          reader->EndChunk();
          continue;
        }
      }
      ORefPtr<OAni> held(ani);
      if (!ani->Load(reader, 0)) return false;
      if (!ani->KeysConsistent()) return false;
      // Vector animations drive the translation part of the matrix (elements 12 to 14); rotation
      // and scale animations take the whole matrix.
      if (auto* v = dynamic_cast<OAniVector*>(ani)) v->SetTarget(&matrix.m[12]);
      if (auto* r = dynamic_cast<OAniRotate*>(ani)) r->SetTarget(&matrix);
      if (auto* s = dynamic_cast<OAniScale*>(ani)) s->SetTarget(&matrix);
      if (auto* va = dynamic_cast<OAniVectorArray*>(ani)) {
        // The first vector array animation moves the vertices and the second the normals, each
        // checked against its count; later ones are kept without a target.
        if (vectorArrays == 0) {
          if (!va->IndicesBelow(g.vertexCount)) return false;
          va->SetTarget(g.vertices, g.vertexCount);
        } else if (vectorArrays == 1) {
          if (!va->IndicesBelow(g.normalCount)) return false;
          va->SetTarget(g.normals, g.normalCount);
        }
        ++vectorArrays;
      }
      AddAnimation(held);
    }
  }
  parent = nullptr;
  std::string text;
  if (ReadText(reader, 20, &text)) SetName(text.c_str());
  if (ReadText(reader, 21, &text)) SetPath(text.c_str());
  return true;
}

int OModel::Load(OChunkReader* reader, int index) {
  // The old geometry goes first, so it is gone even when the chunk is missing.
  FreeGeometry();
  if (!reader->BeginChunk(kChunkClassModel, index, this)) return 0;
  O3D::Load(reader, index);
  // On failure the chunk is still closed, the error logged and the geometry freed, and 0 is
  // returned.
  if (!LoadBody(reader)) {
    reader->EndChunk();
    gLog.Error("OModel::Load: wrong numbers in model %s", GetName() ? GetName() : "");
    FreeGeometry();
    return 0;
  }
  return reader->EndChunk();
}

// ---------------------------------------------------------------- the flat model file

namespace {

#pragma pack(push, 1)
// 12 unused bytes, five 32-bit ints and sixteen floats make 96 bytes.
struct FileHeader {
  unsigned char unused[12];
  int32_t vertexCount;
  int32_t normalCount;
  int32_t texCoordCount;
  int32_t groupCount;
  int32_t unused2;
  float matrix[16];
};
// 4 + 64 + 16 × 4 + 4 = 136 bytes; the group's faces follow its record.
struct FileGroup {
  uint32_t faceCount;
  char texture[64];
  float ambient[4];
  float diffuse[4];
  float specular[4];
  float emission[4];
  float shininess;
};
#pragma pack(pop)
static_assert(sizeof(FileHeader) == 96, "model file header");
static_assert(sizeof(FileGroup) == 136, "model file group record");
// Each face is nine 16-bit indices: three vertices, three normals, three texture coordinates.
constexpr long kFaceBytes = 18;

// Bytes left in the file from its current position (-1 when unknown).
long BytesLeft(FILE* f) {
  // The position is restored afterwards; -1 when the stream cannot tell or seek.
  const long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return end < here ? 0 : end - here;
}

template <class T>
bool ReadArray(FILE* f, T* out, int n) {
  // With out null the n elements are still read and dropped, keeping the file position right.
  for (int i = 0; i < n; ++i) {
    T v;
    if (std::fread(&v, sizeof(T), 1, f) != 1) return false;
    if (out) out[i] = v;
  }
  return true;
}

}  // namespace

bool OModel::LoadFromFile(const char* filePath, FILE* file) {
  if (!filePath) filePath = "";
  const std::string pathText = filePath;
  const size_t slash = pathText.rfind('/');
  // Texture names are looked up next to the model: "models/ship.mdl" gives "models/", a name
  // without '/' gives "".
  const std::string folder = slash == std::string::npos ? std::string() : pathText.substr(0, slash + 1);

  // A file passed in stays open; one opened here is closed by closer on every return.
  const bool ownFile = file == nullptr;
  if (ownFile) {
    file = platform::OpenFile(pathText, "rb");
    if (!file) {
      gLog.Error("OModel ::LoadFromFile: can't open %s", filePath);
      return false;
    }
  }
  struct Closer {
    FILE* f;
    bool own;
    ~Closer() {
      if (own && f) std::fclose(f);
    }
  } closer{file, ownFile};

  auto shortRead = [&]() {
    gLog.Error("OModel ::LoadFromFile: can't read from %s", filePath);
    return false;
  };

  FileHeader h;
  if (std::fread(&h, sizeof h, 1, file) != 1) return shortRead();
  // Measured after the header, so it counts arrays, group records and faces.
  const long left = BytesLeft(file);
  auto wrongNumbers = [&]() {
    gLog.Error("OModel ::LoadFromFile: wrong numbers: %d, %d, %d", h.vertexCount, h.normalCount, h.texCoordCount);
    return false;
  };
  // Faces index with 16 bits, so each count must lie in 0 to 65535.
  if (h.vertexCount > 65535 || h.normalCount > 65535 || h.texCoordCount > 65535 || h.vertexCount < 0 ||
      h.normalCount < 0 || h.texCoordCount < 0 || h.groupCount < 0 || h.groupCount > 65535)
    return wrongNumbers();
  // Every group takes at least its record: a file too short for them is a short read.
  if (left >= 0 && static_cast<long long>(sizeof(FileGroup)) * h.groupCount > left) return shortRead();

  Create(h.vertexCount, h.normalCount, h.texCoordCount, h.groupCount);
  // The matrix is copied as raw floats from the header.
  std::memcpy(matrix.m, h.matrix, sizeof h.matrix);
  OModelGeometry& g = *geometry;
  // Arrays of 1 or 2 elements are read past (no array is made for them).
  if (!ReadArray(file, g.vertices, h.vertexCount)) return shortRead();
  if (!ReadArray(file, g.normals, h.normalCount)) return shortRead();
  if (!ReadArray(file, g.texCoords, h.texCoordCount)) return shortRead();

  for (int i = 0; i < g.groupCount; ++i) {
    FileGroup rec;
    if (std::fread(&rec, sizeof rec, 1, file) != 1) return shortRead();
    // Without a material the colours and texture are skipped, but the record is still consumed.
    OMaterial* mat = GetMaterial(i);
    if (mat) {
      mat->GetAmbient().Set(rec.ambient[0], rec.ambient[1], rec.ambient[2], rec.ambient[3]);
      mat->GetDiffuse().Set(rec.diffuse[0], rec.diffuse[1], rec.diffuse[2], rec.diffuse[3]);
      mat->GetSpecular().Set(rec.specular[0], rec.specular[1], rec.specular[2], rec.specular[3]);
      mat->GetEmission().Set(rec.emission[0], rec.emission[1], rec.emission[2], rec.emission[3]);
      mat->GetShininess() = rec.shininess;
    }
    // The name is cut to 63 characters so it always ends in a zero.
    rec.texture[63] = 0;
    if (rec.texture[0] && mat) {
      OTexture* tex = LoadTexture((folder + rec.texture).c_str(), 2, true);
      if (tex) mat->AddTexture(ORefPtr<OTexture>(tex));
    }
    const long here = std::ftell(file);
    // 1000 faces need 18000 bytes; a shorter rest of the file fails here before SetFaceCount
    // allocates them.
    const long remain = left >= 0 && here >= 0 ? BytesLeft(file) : -1;
    if (remain >= 0 && static_cast<long long>(rec.faceCount) * kFaceBytes > remain) return shortRead();
    OFaceGroup& grp = g.groups[i];
    grp.SetFaceCount(static_cast<int>(rec.faceCount));
    std::vector<uint16_t> raw(static_cast<size_t>(grp.faceCount) * 9);
    if (grp.faceCount > 0 && std::fread(raw.data(), kFaceBytes, static_cast<size_t>(grp.faceCount), file) !=
                                 static_cast<size_t>(grp.faceCount))
      return shortRead();
    for (int f = 0; f < grp.faceCount; ++f) {
      const uint16_t* q = &raw[static_cast<size_t>(f) * 9];
      for (int c = 0; c < 3; ++c) {
        // Vertex indices are always checked; normal and texture indices only when those arrays
        // exist, and otherwise the corners get null.
        if (q[c] >= g.vertexCount || (g.normals && q[3 + c] >= g.normalCount) ||
            (g.texCoords && q[6 + c] >= g.texCoordCount)) {
          // A corner outside its array: the file is refused.
          FreeGeometry();
          return wrongNumbers();
        }
        OFace& face = grp.faces[f];
        face.vertices[c] = g.vertices + q[c];
        face.normals[c] = g.normals ? g.normals + q[3 + c] : nullptr;
        face.texCoords[c] = g.texCoords ? g.texCoords + q[6 + c] : nullptr;
      }
    }
  }
  return true;
}

bool OModel::BuildModelFileRecord(const std::vector<std::string>& textureNames,
                                  std::vector<unsigned char>* out) const {
  const OModelGeometry& g = *geometry;
  // Counts above 65535 could not be stored as 16-bit indices.
  if (!out || g.vertexCount > 65535 || g.normalCount > 65535 || g.texCoordCount > 65535) return false;
  for (const std::string& t : textureNames)
    if (t.size() >= 64) return false;
  std::vector<unsigned char> bytes;
  auto put = [&bytes](const void* p, size_t n) {
    const unsigned char* c = static_cast<const unsigned char*>(p);
    bytes.insert(bytes.end(), c, c + n);
  };
  FileHeader h;
  std::memset(&h, 0, sizeof h);
  h.vertexCount = g.vertexCount;
  h.normalCount = g.normalCount;
  h.texCoordCount = g.texCoordCount;
  // Without vertices no group records are written.
  h.groupCount = g.vertexCount ? g.groupCount : 0;
  std::memcpy(h.matrix, matrix.m, sizeof h.matrix);
  put(&h, sizeof h);
  if (g.vertexCount) put(g.vertices, sizeof(OVector3) * static_cast<size_t>(g.vertexCount));
  if (g.normalCount) put(g.normals, sizeof(OVector3) * static_cast<size_t>(g.normalCount));
  if (g.texCoordCount) put(g.texCoords, sizeof(OVector2) * static_cast<size_t>(g.texCoordCount));
  // Groups without a material take a default material's colours and shininess.
  const OMaterial defaults;
  for (int i = 0; i < h.groupCount; ++i) {
    const OFaceGroup& grp = g.groups[i];
    const OMaterial* mat = GetMaterial(i);
    if (!mat) mat = &defaults;
    FileGroup rec;
    std::memset(&rec, 0, sizeof rec);
    rec.faceCount = static_cast<uint32_t>(grp.faceCount);
    // Groups beyond the list of names keep an all-zero texture field, and a shorter name is
    // zero-terminated by the memset.
    if (static_cast<size_t>(i) < textureNames.size())
      std::memcpy(rec.texture, textureNames[static_cast<size_t>(i)].c_str(), textureNames[static_cast<size_t>(i)].size());
    const OColor4* colours[4] = {&mat->ambient, &mat->diffuse, &mat->specular, &mat->emission};
    float* slots[4] = {rec.ambient, rec.diffuse, rec.specular, rec.emission};
    for (int c = 0; c < 4; ++c) {
      slots[c][0] = colours[c]->r;
      slots[c][1] = colours[c]->g;
      slots[c][2] = colours[c]->b;
      slots[c][3] = colours[c]->a;
    }
    rec.shininess = mat->shininess;
    put(&rec, sizeof rec);
    for (int f = 0; f < grp.faceCount; ++f) {
      const OFace& face = grp.faces[f];
      uint16_t q[9] = {};
      for (int c = 0; c < 3; ++c) {
        // A corner without a vertex in the array makes the whole build fail.
        if (!face.vertices[c] || face.vertices[c] < g.vertices || face.vertices[c] >= g.vertices + g.vertexCount)
          return false;
        q[c] = static_cast<uint16_t>(face.vertices[c] - g.vertices);
        // Missing or outside normals and texture coordinates are written as index 0.
        q[3 + c] = static_cast<uint16_t>(IndexOf(face.normals[c], g.normals, g.normalCount));
        q[6 + c] = static_cast<uint16_t>(IndexOf(face.texCoords[c], g.texCoords, g.texCoordCount));
      }
      put(q, sizeof q);
    }
  }
  // out changes only on success; a failure leaves it as it was.
  out->swap(bytes);
  return true;
}

bool OModel::SaveToFile(const char* filePath, const std::vector<std::string>& textureNames) const {
  std::vector<unsigned char> bytes;
  // The whole file is built in memory first, so a refused model writes nothing.
  if (!filePath || !BuildModelFileRecord(textureNames, &bytes)) return false;
  return platform::WriteFileAtomically(filePath, bytes.data(), bytes.size());
}

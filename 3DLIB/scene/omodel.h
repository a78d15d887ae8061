// The drawable triangle mesh of the scene graph: a node with a geometry
// block (vertices, normals, texture coordinates, triangles sorted into face
// groups) shared by reference count, one material per face group, keyframe
// animations, extra render states, a name, copy and sharing flags and
// bounds. It draws triangle by triangle, from index arrays or from display
// lists, and drives its animations from the frame update.
//
// Persistence: chunk 30 of the .krz files (Save and Load) and the flat
// single-model file (LoadFromFile). Both readers check every count and
// index against the arrays they point into and refuse a model that breaks
// them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/orefptr.h"
#include "scene/maths/omath.h"
#include "scene/o3d.h"
#include "scene/o3dstate.h"
#include "scene/omaterial.h"

#include "scene/oani.h"
class OChunkReader;
class OChunkWriter;

// One triangle: pointers at its corners' vertices, normals and texture
// coordinates (normal and texture pointers null when the model has none).
// Nothing more per corner: a landscape holds a hundred thousand faces.
struct OFace {
  OFace();
  OVector3* vertices[3];
  OVector3* normals[3];
  OVector2* texCoords[3];
};

struct OFaceGroup {
  OFaceGroup() = default;
  OFaceGroup(const OFaceGroup&) = delete;
  OFaceGroup& operator=(const OFaceGroup&) = delete;
  ~OFaceGroup();

  // Frees the index array, deletes the display list, frees the faces, then
  // allocates n new faces (none below 1).
  void SetFaceCount(int n);
  void FreeIndices();
  void DeleteDisplayList();

  int faceCount = 0;
  OFace* faces = nullptr;
  unsigned displayList = 0;
  // False for a list name taken over from another group (CopyGeometry): that
  // group deletes it, this one only forgets it.
  bool ownsDisplayList = true;
  uint32_t* indices = nullptr;
  int indexCount = 0;
  int primitive = 0;  // 1 = triangle strip, else separate triangles
};

// The geometry block, shared by reference count.
struct OModelGeometry {
  OModelGeometry() = default;
  OModelGeometry(const OModelGeometry&) = delete;
  OModelGeometry& operator=(const OModelGeometry&) = delete;
  ~OModelGeometry();

  // Counts below 3 (groups below 1) become 0; each non-zero count gets its array.
  void Allocate(int nVertices, int nNormals, int nTexCoords, int nGroups);
  void Free();
  // Points the face's corners at elements i0, i1, i2 of the three arrays
  // (the same indices for all three; arrays that are too short give null).
  void SetFace(OFace* face, int i0, int i1, int i2);
  // Lets go of one holder; the last deletes the block.
  void Release();
  // True when every non-null corner pointer of every face lies in its array.
  bool CornersInside() const;

  OVector3* vertices = nullptr;
  OVector3* normals = nullptr;
  OVector2* texCoords = nullptr;
  int vertexCount = 0;
  int normalCount = 0;
  int texCoordCount = 0;
  OFaceGroup* groups = nullptr;
  int groupCount = 0;
  int refCount = 1;
};

// renderFlags bits.
enum OModelFlags : uint32_t {
  kModelShareMaterials = 0x01,
  kModelShareGeometry = 0x02,
  kModelShareTextures = 0x04,
  kModelCopyMaterials = 0x08,
  kModelCopyGeometry = 0x10,
  kModelCopyTextures = 0x20,
  kModelTakeStates = 0x40,
  kModelCopyChildren = 0x400,
  kModelShareChildren = 0x800,
  kModelPassFlagsOn = 0x1000,
  kModelDefaultFlags = 0x4A,
};

class OModel : public O3D {
 public:
  explicit OModel(const OModel* source = nullptr);
  OModel(const OModel&) = delete;
  OModel& operator=(const OModel&) = delete;

  // Chunk 30 (see omodelfile.cpp).
  int Save(OChunkWriter* writer, const char* name) override;
  int Load(OChunkReader* reader, int index) override;
  ~OModel() override;
  void Update(float dtMs) override;
  void Render() override;

  virtual void SetRenderFlags(uint32_t flags);
  virtual uint32_t GetRenderFlags() const;
  virtual void CopyFrom(const OModel* source);
  // One record of the flat model file; with a null file the path is opened
  // and closed here, else reading starts at the file's position.
  virtual bool LoadFromFile(const char* path, FILE* file);
  // The writing side of the flat model file: one record of this model, the
  // group materials' colours and the given texture file names per group
  // (relative to the model file's folder; missing or empty = none). False,
  // with nothing produced, for a model the format cannot hold (a count above
  // 65535, a face corner without a vertex, a name of 64 characters or more).
  bool BuildModelFileRecord(const std::vector<std::string>& textureNames, std::vector<unsigned char>* out) const;
  // One record as a whole file, replaced atomically.
  bool SaveToFile(const char* path, const std::vector<std::string>& textureNames) const;
  virtual OModel* GetModel();
  virtual void BuildVertexArrays();
  virtual void Compile();
  virtual void DeleteDisplayLists();
  virtual void FreeIndexArrays();
  // Lets go of the faces and index arrays of every group that draws from a
  // display list of its own: such a group draws from the list alone, and
  // its triangles were only kept for recording it again. Groups without a
  // list keep theirs. Meant for a compiled model that is never recompiled
  // nor copied with its own geometry (a landscape): after it, Compile or
  // DeleteDisplayLists would leave those groups with nothing to draw.
  virtual void ReleaseCompiledFaces();
  virtual void SetOffsetMatrix(const O3D& node);
  virtual void SetAnimationDuration(float ms);
  virtual float PlayAnimations(float from, float to, float duration);
  virtual bool IsFinished();
  virtual float GetLongestAnimationDuration();
  virtual void ScaleAnimationDuration(float factor);
  virtual void ComputeBoundingBox(OVector3* min, OVector3* max);
  virtual void ComputeBoundingSphere(float* radius, OVector3* centre);
  virtual bool HitTest(const OVector3& direction, const OVector3& origin);
  virtual void ApplyStates();
  virtual void LinkChildren();
  virtual void CopyGeometry(const OModel* source);
  virtual void ShareGeometry(const OModel* source);

  void Reset();
  void FreeGeometry();
  void Create(int nVertices, int nNormals, int nTexCoords, int nGroups);

  void SetName(const char* text);
  void SetPath(const char* text);
  const char* GetName() const { return hasName ? name.c_str() : nullptr; }
  const char* GetPath() const { return hasPath ? path.c_str() : nullptr; }
  bool IsNamed(const char* text) const;
  static OModel* GetRoot(OModel* model);
  void GetLocalMatrix(OMatrix* out) const;
  void GetWorldMatrix(OMatrix* out) const;

  void AddState(ORefPtr<O3DState> state) { states.push_back(state); }
  void ClearStates() { states.clear(); }

  void AddAnimation(ORefPtr<OAni> animation);
  void RemoveAnimation(int index);
  void ClearAnimations() { animations.clear(); }
  int GetAnimationCount() const { return static_cast<int>(animations.size()); }
  ORefPtr<OAni> GetAnimation(int index) const;
  bool HasVertexAnimation() const;

  // A new array of n default materials (none for n below 1).
  void SetMaterialCount(int n);
  int GetMaterialCount() const { return materialCount; }
  OMaterial* GetMaterial(int i) const {
    return i >= 0 && i < materialCount ? &materials[i] : nullptr;
  }

  // Own frame only; what Save writes after the node.
  int SaveBody(OChunkWriter* writer);

  int applyMaterials;
  OModelGeometry* geometry;
  ORefPtr<OMaterial[]> materials;
  int materialCount;
  OMatrix* offsetMatrix;
  float sphereRadius;
  OVector3 sphereCentre;
  OVector3 boxMin, boxMax;
  OModel* parent;
  std::string name;
  std::string path;
  bool hasName;
  bool hasPath;
  bool compiling;
  std::vector<ORefPtr<OAni>> animations;
  std::vector<ORefPtr<O3DState>> states;
  float playTimer;
  uint32_t renderFlags;
  int statesOff;

 protected:
  // The three drawing paths of one face group.
  void DrawGroupImmediate(const OFaceGroup& group, int layers);
  void DrawGroupArrays(const OFaceGroup& group, int layers);
  // Re-aims vector-array animations after the geometry arrays changed:
  // the first at the vertices, the second at the normals.
  void AimVectorArrays();
  // The chunk body of Load, after the chunk is open; false for a model that
  // breaks its counts or indices.
  bool LoadBody(OChunkReader* reader);
};

// Nested group models deeper than this are refused when loading.
constexpr int kMaxModelNesting = 32;

// A model made of models: its own geometry (possibly none) and an ordered
// list of child models, each of which may again be a group. A whole .krz
// scene or model file loads into one group tree; parts of it are found by
// name, and the tree updates, draws, bounds and hit-tests as one node.
#pragma once

#include <vector>

#include "scene/omodel.h"

class OGroupModel : public OModel {
 public:
  OGroupModel();
  ~OGroupModel() override;

  // Chunk 40: the own model (chunk 30 of the same object), then field 19
  // with the children's chunks (30 or 40).
  int Save(OChunkWriter* writer, const char* name) override;
  int Load(OChunkReader* reader, int index) override;
  void Update(float dtMs) override;
  void Render() override;
  void SetRenderFlags(uint32_t flags) override;
  void CopyFrom(const OModel* source) override;
  void BuildVertexArrays() override;
  void Compile() override;
  void DeleteDisplayLists() override;
  void FreeIndexArrays() override;
  void ReleaseCompiledFaces() override;
  void SetAnimationDuration(float ms) override;
  float PlayAnimations(float from, float to, float duration) override;
  float GetLongestAnimationDuration() override;
  void ScaleAnimationDuration(float factor) override;
  void ComputeBoundingBox(OVector3* min, OVector3* max) override;
  void ComputeBoundingSphere(float* radius, OVector3* centre) override;
  bool HitTest(const OVector3& direction, const OVector3& origin) override;
  void LinkChildren() override;
  // The first model of the tree with this name (case-insensitive), depth
  // first in child order; a miss is logged once per outermost search.
  virtual ORefPtr<OModel> FindModel(const char* name);
  // The same search for a part a layout may or may not hold: a miss is no
  // error and is not logged.
  ORefPtr<OModel> FindOptionalModel(const char* name);

  void AddChild(ORefPtr<OModel> child);
  unsigned GetChildCount() const { return childCount; }
  ORefPtr<OModel> GetChild(unsigned index) const;
  void ClearChildren();

  std::vector<ORefPtr<OModel>> children;
  unsigned childCount;
  float groupRadius;
  OVector3 groupCentre;

 private:
  int LoadNested(OChunkReader* reader, int index, int depth);
};

// Small models for the visuals tests: animated clips put into the resource
// holder at the indices the visuals read, removed again afterwards.
#pragma once

#include <initializer_list>

#include "foundation/orefptr.h"
#include "game/visuals/gresources.h"
#include "scene/oani.h"
#include "scene/ogroupmodel.h"
#include "scene/omodel.h"

namespace visuals_test {

// A group with one child whose position animation lasts durationMs.
inline ORefPtr<OModel> MakeClip(float durationMs, const char* name = "clip") {
  auto* group = new OGroupModel;
  group->SetName(name);
  ORefPtr<OModel> child(new OModel);
  auto* ani = new OAniVector;
  ORefPtr<float[]> times(new float[2]);
  times[0] = 0.0f;
  times[1] = 1.0f;
  ani->SetKeyTimes(2, times);
  ORefPtr<OVector3[]> keys(new OVector3[2]);
  keys[0] = OVector3(0.0f, 0.0f, 0.0f);
  keys[1] = OVector3(0.0f, 1.0f, 0.0f);
  ani->SetKeys(2, keys);
  ani->SetTarget(&child->matrix.m[12]);
  ani->duration = durationMs;
  child->AddAnimation(ORefPtr<OAni>(ani));
  group->AddChild(child);
  return ORefPtr<OModel>(group);
}

// Fills the resource holder's model table (38 entries) for the life of the
// object: clip models where given, plain empty groups elsewhere.
class ResourceModels {
 public:
  ResourceModels() {
    gResources.Clear();
    gResources.models.resize(kModelCount);
    for (auto& m : gResources.models) m = ORefPtr<OModel>(new OGroupModel);
  }
  ~ResourceModels() { gResources.Clear(); }
  ResourceModels(const ResourceModels&) = delete;
  ResourceModels& operator=(const ResourceModels&) = delete;
  void Set(int index, ORefPtr<OModel> m) { gResources.models[static_cast<size_t>(index)] = m; }
};

}  // namespace visuals_test

// Fuzz target for the model readers: the bytes as a .krz file of group
// models, models and animations (each top-level object loaded by its class
// and then used: played, bounded, copied, turned into arrays), and the same
// bytes as a flat model file of records back to back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "foundation/ochunk.h"
#include "foundation/olog.h"
#include "scene/oani.h"
#include "scene/ogroupmodel.h"
#include "scene/omodel.h"

namespace {

void Exercise(OModel& m) {
  m.PlayAnimations(0, 1, -1);
  m.Update(16);
  m.Update(5000);
  float r = 0;
  OVector3 c, lo, hi;
  m.ComputeBoundingSphere(&r, &c);
  m.ComputeBoundingBox(&lo, &hi);
  m.HitTest(OVector3(0, 0, -1), OVector3(0, 0, 10));
  if (auto* g = dynamic_cast<OGroupModel*>(&m)) g->FindModel("x");
  OGroupModel copy;
  copy.CopyFrom(&m);
  copy.Update(10);
  m.BuildVertexArrays();
  m.Update(10);
}

template <class T>
void LoadAnimation(OChunkReader& r, int index) {
  T a;
  if (!a.Load(&r, index) || !a.KeysConsistent()) return;
  OMatrix target;
  OVector3 vectors[4];
  if constexpr (std::is_same<T, OAniVector>::value) a.SetTarget(&target.m[12]);
  if constexpr (std::is_same<T, OAniRotate>::value || std::is_same<T, OAniScale>::value) a.SetTarget(&target);
  if constexpr (std::is_same<T, OAniVectorArray>::value) a.SetTarget(vectors, 4);
  a.Play(0, 2);
  for (int i = 0; i < 4; ++i) a.Advance(333);
  a.GoToKey(1);
  a.GoToNextKey();
  a.GoToPreviousKey();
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
  const int n = r.OpenMemory(data, size, "fuzz.krz");
  for (int i = 0; i < n && i < 8; ++i) {
    char probe = 0;
    if (!r.BeginChunk(0, i, &probe)) continue;
    const int cls = r.CurrentClassId();
    r.EndChunk();
    switch (cls) {
      case kChunkClassGroupModel: {
        OGroupModel g;
        if (g.Load(&r, i)) Exercise(g);
        break;
      }
      case kChunkClassModel: {
        OModel m;
        if (m.Load(&r, i)) Exercise(m);
        break;
      }
      case kChunkClassAniVector: LoadAnimation<OAniVector>(r, i); break;
      case kChunkClassAniRotate: LoadAnimation<OAniRotate>(r, i); break;
      case kChunkClassAniScale: LoadAnimation<OAniScale>(r, i); break;
      case kChunkClassAniVectorArray: LoadAnimation<OAniVectorArray>(r, i); break;
      default: break;
    }
  }

  // The flat format, up to three records from one stream.
  if (size > 0) {
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (f) {
      for (int k = 0; k < 3; ++k) {
        OModel m;
        if (!m.LoadFromFile("fuzz-none/model.bin", f)) break;
        Exercise(m);
      }
      std::fclose(f);
    }
  }
  return 0;
}

// Fog as a render state.
#pragma once

#include "scene/maths/omath.h"
#include "scene/o3dstate.h"

enum OFogMode { kFogLinear = 0, kFogExp = 1, kFogExp2 = 2 };

class OFog : public O3DState {
 public:
  // Defaults: opaque mid-grey colour, exponential mode, start 1, end 5, and density 0.1 unless a
  // density is given.
  explicit OFog(float fogDensity = 0.1f);
  OFog(const OFog&) = default;
  OFog& operator=(const OFog&) = default;
  ~OFog() override;

  void Apply() override;

  OColor4 color;
  float density;
  int mode;  // OFogMode
  float start;
  float end;
};

// A light: a scene node (its position, and its Z axis as the direction it
// shines along) and a render state. Index -1 is the global ambient light.
#pragma once

#include "scene/maths/omath.h"
#include "scene/o3d.h"
#include "scene/o3dstate.h"

class OLight : public virtual O3DState, public virtual O3D {
 public:
  // The index is taken modulo 8; a negative one gives the global ambient light (-1).
  explicit OLight(int lightIndex = 0);
  OLight(const OLight&) = default;
  OLight& operator=(const OLight&) = default;
  ~OLight() override;

  void Apply() override;

  void SetAmbient(float r, float g, float b, float a) { ambient.Set(r, g, b, a); }
  void SetDiffuse(float r, float g, float b, float a) { diffuse.Set(r, g, b, a); }
  void SetSpecular(float r, float g, float b, float a) { specular.Set(r, g, b, a); }

  int index;
  bool positional;
  OColor4 ambient, diffuse, specular;
  int spotCutoff;  // degrees; 180 is no spot
  float constantAttenuation, linearAttenuation, quadraticAttenuation;
  int spotExponent;
};

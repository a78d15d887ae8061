// The fog plane: a screen-sized plane that shows a frame captured from the
// scene and fades it out or in. The scene builds the level cross-fade from
// it: the old picture covers the new level and fades out (mode 0 -> 1), the
// newly built picture fades in (mode 2 -> 3), then the plane hides.
#pragma once

#include "foundation/orefptr.h"
#include "scene/omodel.h"
#include "scene/otexture.h"

class GVFog : public OModel {
 public:
  enum Mode { kFadingOut = 0, kFadedOut = 1, kFadingIn = 2, kDone = 3 };

  GVFog();
  ~GVFog() override;

  // The 1 x 1 plane (2 x 2 cells), its blend and its white unlit material;
  // hidden (mode 3).
  void Create();
  // 0: opaque and shown; 1 and 2: transparent; 3: opaque and hidden; any
  // other value keeps the opacity.
  void SetMode(int m);
  // One fade step; a slow frame counts at most 50 ms (a fade takes 400 ms).
  void Update(float dtMs) override;

  int GetMode() const { return mode; }
  double GetAlpha() const { return alpha; }

  int mode;
  ORefPtr<OTexture> texture;  // the captured frame it shows
  double alpha;

 private:
  void WriteAlpha();
};

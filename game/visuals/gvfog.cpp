/*
 * Fades a textured plane. SetMode sets each mode's starting alpha and visibility. Update moves
 * alpha by 0.0025 per ms during a fade, and once the fade passes its end it switches to the
 * following mode. Fading out ends in mode 1. Fading in ends in mode 3, which hides the plane and
 * drops its texture.
 */
#include "game/visuals/gvfog.h"

#include <algorithm>

#include "scene/o3d.h"
#include "scene/oblend.h"
#include "scene/omaterial.h"

GVFog::GVFog() : OModel(nullptr), mode(kDone), alpha(1.0) {}

GVFog::~GVFog() = default;

void GVFog::Create() {
  Reset();
  BuildPlaneMesh(this, 1.0f, 1.0f, 2, 2, 1.0f, 1.0f);
  auto* blend = new OBlend;
  blend->enabled = true;
  AddState(ORefPtr<O3DState>(blend));
  if (OMaterial* m = GetMaterial(0)) {
    // Lighting is cleared and every colour set to white.
    m->flags &= ~kMaterialLighting;
    m->ambient.Set(1.0f, 1.0f, 1.0f, 1.0f);
    m->diffuse.Set(1.0f, 1.0f, 1.0f, 1.0f);
    m->specular.Set(1.0f, 1.0f, 1.0f, 1.0f);
  }
  SetMode(kDone);
  SetPosition(OVector3(0.0f, 0.0f, 0.0f));
}

void GVFog::WriteAlpha() {
  if (OMaterial* m = GetMaterial(0)) m->SetAlpha(static_cast<float>(alpha));
}

void GVFog::SetMode(int m) {
  mode = m;
  switch (m) {
    case kFadingOut:
      alpha = 1.0;
      visible = 1;
      break;
    case kFadedOut:
    case kFadingIn:
      alpha = 0.0;
      break;
    case kDone:
      alpha = 1.0;
      visible = 0;
      // Hidden, it lets its captured frame go; the next level start
      // captures a new one.
      texture.Reset();
      if (OMaterial* material = GetMaterial(0)) material->ClearTextures();
      break;
    default:
      break;
  }
  WriteAlpha();
}

void GVFog::Update(float dtMs) {
  OModel::Update(dtMs);
  // At 16 ms the step is 0.04, so a fade takes 25 such frames. A 200 ms frame counts as 50 ms and
  // steps only 0.125.
  const double step = std::min(static_cast<double>(dtMs), 50.0) * 0.0025;
  if (mode == kFadingOut) {
    alpha -= step;
    // The final step goes through SetMode, which puts alpha exactly on 0 (or 1) instead of past
    // it.
    if (alpha > 0.0)
      WriteAlpha();
    else
      SetMode(kFadedOut);
  } else if (mode == kFadingIn) {
    alpha += step;
    if (alpha < 1.0)
      WriteAlpha();
    else
      SetMode(kDone);
  }
}

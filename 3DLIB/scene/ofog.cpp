/*
 * Sets fog defaults and hands the fog to the current renderer when applied.
 */
#include "scene/ofog.h"

#include "render/orenderer.h"

OFog::OFog(float fogDensity)
    : O3DState(false),
      color(0.5f, 0.5f, 0.5f, 1.0f),
      density(fogDensity),
      mode(kFogExp),
      start(1.0f),
      end(5.0f) {}

OFog::~OFog() = default;

void OFog::Apply() {
  if (gRenderer) gRenderer->SetFog(this);
}

/*
 * Sets up a default source-alpha blend and hands it to the current renderer on Apply.
 */
#include "scene/oblend.h"

#include "render/orenderer.h"

OBlend::OBlend() : O3DState(false), source{false, kBlendAlpha}, destination{false, kBlendOneMinusAlpha} {}

OBlend::~OBlend() = default;

void OBlend::Apply() {
  if (gRenderer) gRenderer->SetBlend(this);
}

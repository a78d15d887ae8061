/*
 * Builds a light with white ambient and diffuse colours and no spot, and passes it to the global
 * renderer, if any, when applied.
 */
#include "scene/olight.h"

#include "render/orenderer.h"

OLight::OLight(int lightIndex)
    : O3DState(false),
      O3D(),
      index(lightIndex < 0 ? -1 : lightIndex % 8),
      positional(false),
      ambient(1.0f, 1.0f, 1.0f, 1.0f),
      diffuse(1.0f, 1.0f, 1.0f, 1.0f),
      specular(0.0f, 0.0f, 0.0f, 1.0f),
      spotCutoff(180),
      constantAttenuation(1.0f),
      linearAttenuation(0.0f),
      quadraticAttenuation(0.0f),
      spotExponent(0) {
  // The global ambient light (index -1) starts with a dim grey ambient colour instead of white.
  if (index == -1) ambient.Set(0.2f, 0.2f, 0.2f, 1.0f);
}

OLight::~OLight() = default;

void OLight::Apply() {
  if (gRenderer) gRenderer->SetLight(this);
}

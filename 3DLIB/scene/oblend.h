// Blending as a render state: a source and a destination factor.
#pragma once

#include "scene/o3dstate.h"

// Factor codes. With fromDestination the colour and alpha codes name the
// destination's values, and kBlendAlphaSaturate means one.
enum OBlendCode {
  kBlendZero = 0,
  kBlendOne = 1,
  kBlendColor = 2,
  kBlendAlpha = 3,
  kBlendOneMinusColor = 4,
  kBlendOneMinusAlpha = 5,
  kBlendAlphaSaturate = 6,
};

struct OBlendFactor {
  bool fromDestination;
  int code;  // OBlendCode
};

inline bool operator==(const OBlendFactor& a, const OBlendFactor& b) {
  return a.fromDestination == b.fromDestination && a.code == b.code;
}

class OBlend : public O3DState {
 public:
  // Defaults to the usual alpha blending: source alpha, one minus source alpha.
  OBlend();
  OBlend(const OBlend&) = default;
  OBlend& operator=(const OBlend&) = default;
  ~OBlend() override;

  void Apply() override;

  void SetSource(bool fromDestination, int code) { source = {fromDestination, code}; }
  void SetDestination(bool fromDestination, int code) { destination = {fromDestination, code}; }

  OBlendFactor source;
  OBlendFactor destination;
};

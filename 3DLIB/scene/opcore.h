// A particle system that is also a model: particles are born on the corners
// of the model's first face group, fly along the corner normals, grow or
// shrink, change colour along a ramp, age and die; they are drawn as
// camera-facing textured quads in one batch. Moving, sizing, colouring and
// emitting are plain function pointers, so each effect can install its own.
//
// Particles are visual only: their random numbers come from the cosmetic
// stream.
#pragma once

#include "scene/maths/omath.h"
#include "scene/oblend.h"
#include "scene/omaterial.h"
#include "scene/omodel.h"
#include "scene/oteststates.h"

struct OColorRamp {
  void Set(const OColor4& from, const OColor4& to);
  OColor4 start;
  OColor4 end;
  OColor4 delta;
};

OColor4 operator+(const OColor4& a, const OColor4& b);
OColor4 operator-(const OColor4& a, const OColor4& b);
OColor4 operator*(const OColor4& a, float s);

struct OParticle {
  int corner = 0;
  bool alive = false;
  OVector3 position;
  OVector3 velocity;
  float size = 0.0f;
  float halfSize = 0.0f;
  OColor4 colour;
  int rampIndex = 0;
  float age = 0.0f;
  float phase = 0.0f;
  OVector2 texCoords[4];
  OParticle* previous = nullptr;
  OParticle* next = nullptr;
};

class OPCore;
using OParticleCallback = void (*)(OPCore* core);

// Random01 x x on the cosmetic stream.
float RandomScaled(float x);
void SetParticleSize(OParticle* p, float s);
// position = m x position (a point), velocity = the 3x3 part of m x velocity.
void TransformParticle(const OMatrix& m, OVector3* position, OVector3* velocity);

// The default callbacks.
void DefaultUpdateSizes(OPCore* core);
void DefaultUpdateColors(OPCore* core);
void DefaultUpdatePositions(OPCore* core);
void DefaultEmit(OPCore* core);

class OPCore : public OModel {
 public:
  static constexpr int kMaxRamps = 10;

  OPCore();
  ~OPCore() override;
  void Update(float dtMs) override;
  void Render() override;
  virtual void UpdateSizes();
  virtual void UpdateColors();
  virtual void UpdatePositions();
  virtual void Emit();

  // Frees the old pool; n > 0 makes a new pool of n free records.
  void SetCapacity(int n);
  // Head of the free list moved to the head of the active list; null when none is free.
  OParticle* Spawn();
  void Kill(OParticle* p);
  int GetLiveParticleCount() const { return liveCount; }
  OParticle* FirstActive() const { return activeList; }

  ODepthTest depthTest;
  OBlend blend;
  OAlphaTest alphaTest;
  OMaterial material;
  bool drawParticles;
  float life;
  OVector3 emitterVector;
  float variation;
  float speed;
  float maxAge;
  float emitRate;
  float startSize;
  float endSize;
  OColorRamp ramps[kMaxRamps];
  int rampCount;
  float step;
  OParticleCallback updateSizes;
  OParticleCallback updateColors;
  OParticleCallback updatePositions;
  OParticleCallback emit;
  OParticle* pool;
  int capacity;
  int liveCount;
  OParticle* freeList;
  OParticle* activeList;
  OMatrix previousMatrix;
  float frameValue;
  float emitCarry;
  int reserved;
};

/*
 * Runs a particle system that is also a model: Update ages and kills particles, then calls the
 * position, size, colour and emit callbacks in that order, and Render draws every live particle as
 * a camera-facing quad in one GL_QUADS batch. Particle records live in one pool made by
 * SetCapacity and move between a free list and an active list through Spawn and Kill, so no memory
 * is allocated per particle. The callbacks read the core's shared step, variation, sizes and
 * ramps, and step is the share of a lifetime that passes in one frame.
 */
#include "scene/opcore.h"

#include <GL/gl.h>

#include <cmath>

#include "foundation/orandom.h"
#include "render/orenderer.h"
#include "scene/ocamera.h"

// ---------------------------------------------------------------- small values

void OColorRamp::Set(const OColor4& from, const OColor4& to) {
  start = from;
  end = to;
  // delta is kept so a colour is start + delta × phase: from (1,1,1,1) to (1,1,1,0) gives delta
  // (0,0,0,-1), so at phase 0.25 the alpha is 0.75.
  delta = to - from;
}

OColor4 operator+(const OColor4& a, const OColor4& b) { return OColor4(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a); }
OColor4 operator-(const OColor4& a, const OColor4& b) { return OColor4(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a); }
OColor4 operator*(const OColor4& a, float s) { return OColor4(a.r * s, a.g * s, a.b * s, a.a * s); }

float RandomScaled(float x) { return CosmeticRandom01() * x; }

void SetParticleSize(OParticle* p, float s) {
  p->size = s;
  p->halfSize = s / 2.0f;
}

void TransformParticle(const OMatrix& m, OVector3* position, OVector3* velocity) {
  *position = m * *position;
  // The velocity takes only the 3x3 part of m, so the translation moves the point but never
  // changes its direction.
  const OVector3 v = *velocity;
  velocity->Set(m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z, m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z,
                m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z);
}

// ---------------------------------------------------------------- default callbacks

void DefaultUpdatePositions(OPCore* core) {
  for (OParticle* p = core->activeList; p; p = p->next) p->position += p->velocity * core->step;
}

void DefaultUpdateSizes(OPCore* core) {
  const float d = core->endSize - core->startSize;
  // With spread on, each particle grows by its own random factor between 1 and 1 + variation; with
  // the defaults 0.5 to 0.1, d is -0.4 and particles shrink.
  const bool spread = 1.0f + core->variation >= 1.0000001f;
  for (OParticle* p = core->activeList; p; p = p->next) {
    if (spread)
      p->size += d * core->step * CosmeticRandomRange(1.0f, 1.0f + core->variation);
    else
      p->size += d * core->step;
    p->halfSize = p->size / 2.0f;
  }
}

void DefaultUpdateColors(OPCore* core) {
  for (OParticle* p = core->activeList; p; p = p->next) {
    int r = p->rampIndex;
    // A ramp index outside 0 to kMaxRamps - 1 falls back to ramp 0.
    if (r < 0 || r >= OPCore::kMaxRamps) r = 0;
    const OColorRamp& ramp = core->ramps[r];
    p->colour = ramp.start + ramp.delta * p->phase;
  }
}

void DefaultEmit(OPCore* core) {
  const OModelGeometry& g = *core->geometry;
  if (!g.groups || g.groupCount < 1 || g.groups[0].faceCount < 1) return;
  const OFaceGroup& group = g.groups[0];
  const float v = 1.0f + core->variation;
  // Fractions of a particle carry over between frames: rate 1000 with step 0.016 (16 ms of a 1000
  // ms life) gives 16 particles; a total of 2.5 would emit 2 and carry 0.5.
  core->emitCarry += core->emitRate * core->step;
  if (!std::isfinite(core->emitCarry)) core->emitCarry = 0.0f;
  const float whole = std::floor(core->emitCarry);
  core->emitCarry -= whole;
  const int n = whole >= 1e6f ? 1000000 : whole >= 1.0f ? static_cast<int>(whole) : 0;
  OVector3 offset;
  // One offset is drawn per call and shared by every particle emitted in it.
  if (v > 1.0000001f) offset.Set(v / 2 - RandomScaled(v), v / 2 - RandomScaled(v), v / 2 - RandomScaled(v));
  const bool spread = v >= 1.0000001f;
  const int corners = 3 * group.faceCount;
  int ramps = core->rampCount;
  if (ramps > OPCore::kMaxRamps) ramps = OPCore::kMaxRamps;
  for (int i = 0; i < n; ++i) {
    // A random number below 3 × faceCount picks one corner: r / 3 is the face and r % 3 the corner
    // within it.
    const int r = CosmeticRandom().Next() % corners;
    const OFace& face = group.faces[r / 3];
    const int corner = r % 3;
    OParticle* p = core->Spawn();
    // When the pool is full the remaining particles of this frame are dropped and not added back
    // to the carry.
    if (!p) return;
    p->corner = corner;
    const OVector3 vertex = face.vertices[corner] ? *face.vertices[corner] : OVector3();
    const OVector3* normal = g.normals ? face.normals[corner] : nullptr;
    if (spread) {
      SetParticleSize(p, (RandomScaled(core->variation) + 1.0f) * core->startSize);
      if (normal) p->velocity = CosmeticRandomRange(1.0f, v) * core->speed * (offset + *normal);
      p->position = offset + vertex;
      p->age = p->phase = CosmeticRandomRange(0.0f, core->variation);
    } else {
      SetParticleSize(p, core->startSize);
      if (normal) p->velocity = core->speed * *normal;
      p->position = vertex;
      p->age = p->phase = 0.0f;
    }
    TransformParticle(core->matrix, &p->position, &p->velocity);
    // The ramp is drawn at random from the first rampCount ramps, capped at kMaxRamps.
    p->rampIndex = ramps < 2 ? 0 : CosmeticRandom().Next() % ramps;
    p->colour = core->ramps[p->rampIndex].start;
    p->texCoords[0].Set(0, 0);
    p->texCoords[1].Set(1, 0);
    p->texCoords[2].Set(1, 1);
    p->texCoords[3].Set(0, 1);
  }
}

// ---------------------------------------------------------------- OPCore

OPCore::OPCore()
    : OModel(nullptr),
      depthTest(kCompareLess, true),
      alphaTest(kCompareGreater, 0.02f),
      drawParticles(true),
      life(1000.0f),
      variation(0.0f),
      speed(10.0f),
      maxAge(1.0f),
      emitRate(1000.0f),
      startSize(0.5f),
      endSize(0.1f),
      rampCount(1),
      step(0.0f),
      updateSizes(DefaultUpdateSizes),
      updateColors(DefaultUpdateColors),
      updatePositions(DefaultUpdatePositions),
      emit(DefaultEmit),
      pool(nullptr),
      capacity(0),
      liveCount(0),
      freeList(nullptr),
      activeList(nullptr),
      frameValue(0.0f),
      emitCarry(0.0f),
      reserved(0) {
  // The defaults blend with alpha at the source and one at the destination, so particles add
  // light; the first ramp fades white to transparent.
  depthTest.enabled = true;
  blend.enabled = true;
  blend.SetSource(true, kBlendAlpha);
  blend.SetDestination(false, kBlendOne);
  alphaTest.enabled = false;
  material.flags = 4;
  ramps[0].Set(OColor4(1, 1, 1, 1), OColor4(1, 1, 1, 0));
}

OPCore::~OPCore() { delete[] pool; }

// Any live particles are dropped with the old pool; the new records are chained into the free list
// in index order.
void OPCore::SetCapacity(int n) {
  delete[] pool;
  pool = nullptr;
  capacity = 0;
  liveCount = 0;
  freeList = nullptr;
  activeList = nullptr;
  if (n <= 0) return;
  pool = new OParticle[static_cast<size_t>(n)];
  capacity = n;
  for (int i = 0; i < n; ++i) {
    pool[i].previous = i > 0 ? &pool[i - 1] : nullptr;
    pool[i].next = i + 1 < n ? &pool[i + 1] : nullptr;
  }
  freeList = pool;
}

OParticle* OPCore::Spawn() {
  OParticle* p = freeList;
  if (!p) return nullptr;
  freeList = p->next;
  if (freeList) freeList->previous = nullptr;
  // A record is used again: nothing of its last life stays.
  *p = OParticle();
  p->next = activeList;
  if (activeList) activeList->previous = p;
  activeList = p;
  ++liveCount;
  p->alive = true;
  return p;
}

void OPCore::Kill(OParticle* p) {
  // A null or already dead particle is ignored, so killing the same particle twice leaves both
  // lists intact.
  if (!p || !p->alive) return;
  if (p->previous) p->previous->next = p->next;
  if (p->next) p->next->previous = p->previous;
  if (activeList == p) activeList = p->next;
  p->previous = nullptr;
  p->next = freeList;
  if (freeList) freeList->previous = p;
  freeList = p;
  --liveCount;
  p->alive = false;
}

void OPCore::UpdateSizes() {
  if (updateSizes) updateSizes(this);
}
void OPCore::UpdateColors() {
  if (updateColors) updateColors(this);
}
void OPCore::UpdatePositions() {
  if (updatePositions) updatePositions(this);
}
void OPCore::Emit() {
  if (emit) emit(this);
}

void OPCore::Update(float dtMs) {
  OModel::Update(dtMs);
  // A lifetime of zero would age everything infinitely fast: nothing ages.
  step = life > 0.0f ? dtMs / life : 0.0f;
  frameValue = 0.0f;
  // Ageing varies per particle only when variation reaches 0.001.
  const bool spread = 1.0f + variation >= 1.001f;
  for (OParticle* p = activeList; p;) {
    // next is read first because Kill moves p onto the free list and rewrites its links.
    OParticle* next = p->next;
    const float inc = spread ? step * CosmeticRandomRange(1.0f, 1.0f + variation) : step;
    p->age += inc;
    if (p->age < maxAge) {
      p->phase += inc;
      // phase wraps to 0 once it passes 1, while age keeps growing until maxAge kills the
      // particle.
      if (p->phase > 1.0f) p->phase = 0.0f;
    } else {
      Kill(p);
    }
    p = next;
  }
  // The callbacks run on the survivors first; particles emitted by this frame's Emit are not moved
  // until the next Update.
  UpdatePositions();
  UpdateSizes();
  UpdateColors();
  Emit();
  previousMatrix = matrix;
}

void OPCore::Render() {
  if (!drawParticles) return;
  OModel::Render();
  if (!liveCount || !gRenderer) return;
  PushRenderState();
  material.Apply();
  depthTest.Apply();
  blend.Apply();
  alphaTest.Apply();
  // The camera's first two columns span the quad, so it faces the camera: with halfSize 0.25 and
  // the default axes the corners are offset by (-0.25,-0.25), (0.25,-0.25), (0.25,0.25) and
  // (-0.25,0.25).
  OVector3 X(1, 0, 0), Y(0, 1, 0);
  if (OCamera* cam = gRenderer->GetCamera()) {
    X = cam->matrix.GetColumn(0);
    Y = cam->matrix.GetColumn(1);
  }
  gRenderer->ReapplyStates();
  glBegin(GL_QUADS);
  for (OParticle* p = activeList; p; p = p->next) {
    const OVector3 a = (X + Y) * p->halfSize;
    const OVector3 b = (X - Y) * p->halfSize;
    const OVector3 q[4] = {p->position - a, p->position + b, p->position + a, p->position - b};
    glColor4fv(&p->colour.r);
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
      glTexCoord2fv(uv[i]);
      glVertex3fv(&q[i].x);
    }
  }
  glEnd();
  PopRenderState();
}

/*
 * Tests the OPCore particle system: default render states, fractional emission carried between
 * frames, birth on an emitter triangle transformed by the node matrix, movement, ageing, colour
 * ramps, the fixed-capacity pool with its active and free lists, repeatability from a seed, and
 * the calls made when rendering. Each test builds a one-triangle emitter with MakeEmitter, sizes
 * the pool with SetCapacity, and then drives everything through Update with elapsed milliseconds;
 * emission, movement and death all happen inside Update. The counting helpers follow next
 * pointers, so a broken link shows up as a wrong count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/orandom.h"
#include "scene/opcore.h"
#include "support/fake_renderer.h"

namespace {

// One triangle in the XY plane with normals along +Z (or none).
void MakeEmitter(OPCore* p, bool normals = true) {
  // With normals off, the normal count is 0 and the loop below writes none.
  p->Create(3, normals ? 3 : 0, 0, 1);
  OModelGeometry& g = *p->geometry;
  g.vertices[0] = OVector3(0, 0, 0);
  g.vertices[1] = OVector3(1, 0, 0);
  g.vertices[2] = OVector3(0, 1, 0);
  for (int i = 0; normals && i < 3; ++i) g.normals[i] = OVector3(0, 0, 1);
  g.groups[0].SetFaceCount(1);
  // The single face joins the three corners, so particles are born within the unit right triangle.
  g.SetFace(&g.groups[0].faces[0], 0, 1, 2);
}

void ExpectNear(const OVector3& a, const OVector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

int CountActive(const OPCore& p) {
  int n = 0;
  for (OParticle* q = p.activeList; q; q = q->next) ++n;
  return n;
}

int CountFree(const OPCore& p) {
  int n = 0;
  for (OParticle* q = p.freeList; q; q = q->next) ++n;
  return n;
}

}  // namespace

// Defaults: depth test on without depth writes, blending on, alpha test off, a life of 1000, and
// one ramp whose delta lowers alpha by 1. Spawn returns null until SetCapacity creates a pool.
TEST(Particles, Defaults) {
  OPCore p;
  EXPECT_TRUE(p.depthTest.enabled);
  EXPECT_EQ(p.depthTest.func, 1);
  EXPECT_FALSE(p.depthTest.write);
  EXPECT_TRUE(p.blend.enabled);
  EXPECT_TRUE(p.blend.source == (OBlendFactor{true, 3}));
  EXPECT_TRUE(p.blend.destination == (OBlendFactor{false, 1}));
  EXPECT_FALSE(p.alphaTest.enabled);
  EXPECT_EQ(p.alphaTest.func, 4);
  EXPECT_FLOAT_EQ(p.alphaTest.ref, 0.02f);
  EXPECT_EQ(p.material.flags, 4);
  EXPECT_EQ(p.life, 1000);
  EXPECT_EQ(p.rampCount, 1);
  EXPECT_EQ(p.ramps[0].delta, OColor4(0, 0, 0, -1));
  EXPECT_EQ(p.Spawn(), nullptr);  // no pool yet
}

TEST(Particles, EmissionCarriesFractions) {
  OPCore p;
  MakeEmitter(&p);
  p.SetCapacity(10);
  p.emitRate = 4;  // x step 0.1 = 0.4 per frame
  // At 4 per second, each 100 ms frame adds 0.4: the carry goes 0.4, then 0.8, then 1.2, which
  // spawns one and leaves 0.2, then 0.6 with the count still at 1.
  const int want[] = {0, 0, 1, 1};
  const float carry[] = {0.4f, 0.8f, 0.2f, 0.6f};
  for (int frame = 0; frame < 4; ++frame) {
    p.Update(100);
    EXPECT_EQ(p.GetLiveParticleCount(), want[frame]) << frame;
    EXPECT_NEAR(p.emitCarry, carry[frame], 1e-5) << frame;
  }
}

TEST(Particles, BornMoveAgeAndDie) {
  OPCore p;
  MakeEmitter(&p);
  p.SetCapacity(4);
  p.matrix.SetRotationX(kOPi / 2);  // the normal +Z turns to -Y
  p.matrix.SetPosition(OVector3(5, 0, 0));
  p.emitRate = 10;  // one per 100 ms frame
  p.Update(100);
  ASSERT_EQ(p.GetLiveParticleCount(), 1);
  OParticle* q = p.FirstActive();
  EXPECT_EQ(q->age, 0);
  EXPECT_FLOAT_EQ(q->size, 0.5f);
  EXPECT_FLOAT_EQ(q->halfSize, 0.25f);
  // The velocity follows the turned normal, (0, -10, 0); the starting size is 0.5 and the half
  // size is 0.25.
  ExpectNear(q->velocity, OVector3(0, -10, 0));
  const OVector3 born = q->position;
  EXPECT_GE(born.x, 5.0f);  // a corner of the triangle turned about X and moved by 5
  EXPECT_LE(born.x, 6.0f);
  EXPECT_NEAR(born.y, 0.0f, 1e-5);
  EXPECT_EQ(q->colour, OColor4(1, 1, 1, 1));

  p.emit = nullptr;  // only the one particle from now on
  p.Update(250);
  // 250 ms at (0, -10, 0) moves the particle 2.5 along -Y, and the size shrinks by 0.4 per second
  // of age, to 0.4.
  ExpectNear(q->position, born + OVector3(0, -2.5f, 0));
  EXPECT_FLOAT_EQ(q->age, 0.25f);
  EXPECT_FLOAT_EQ(q->size, 0.5f - 0.4f * 0.25f);
  EXPECT_FLOAT_EQ(q->colour.a, 0.75f);  // phase 0.25 along the ramp to alpha 0
  p.Update(700);
  EXPECT_EQ(p.GetLiveParticleCount(), 1);
  p.Update(100);  // age 1.05 passes the maximum
  EXPECT_EQ(p.GetLiveParticleCount(), 0);
  EXPECT_FALSE(q->alive);
  // The dead record goes back to the free list, so all 4 slots are free again.
  EXPECT_EQ(CountFree(p), 4);
}

TEST(Particles, PoolIntegrity) {
  // For capacities 0, 1, 2 and 5, spawning one past capacity must fail; killing every other record
  // and then the first one again must leave the live count, both lists and the previous links
  // consistent.
  for (int cap : {0, 1, 2, 5}) {
    SCOPED_TRACE(cap);
    OPCore p;
    p.SetCapacity(cap);
    std::vector<OParticle*> live;
    for (int i = 0; i < cap + 1; ++i) {
      OParticle* q = p.Spawn();
      if (i < cap) {
        ASSERT_NE(q, nullptr);
        live.push_back(q);
      } else {
        EXPECT_EQ(q, nullptr);
      }
    }
    EXPECT_EQ(p.GetLiveParticleCount(), cap);
    for (size_t i = 0; i < live.size(); i += 2) p.Kill(live[i]);
    p.Kill(live.empty() ? nullptr : live[0]);  // killing twice does nothing
    // Every even index is killed: with 5 records that is indices 0, 2 and 4, so (5 + 1) / 2 = 3.
    const int killed = static_cast<int>((live.size() + 1) / 2);
    EXPECT_EQ(p.GetLiveParticleCount(), cap - killed);
    EXPECT_EQ(CountActive(p), cap - killed);
    EXPECT_EQ(CountFree(p), killed);
    for (OParticle* q = p.activeList; q; q = q->next) {
      EXPECT_TRUE(q->alive);
      if (q->next) {
        EXPECT_EQ(q->next->previous, q);
      }
    }
  }
}

TEST(Particles, FullPoolEndsTheFrameAfterTheCarryDropped) {
  OPCore p;
  MakeEmitter(&p);
  p.SetCapacity(2);
  p.emitRate = 35;  // 3.5 per 100 ms
  // 3.5 particles are due but only 2 slots exist; the carry still drops by the whole 3 and leaves
  // 0.5, so unspawned particles are not kept as owed.
  p.Update(100);
  EXPECT_EQ(p.GetLiveParticleCount(), 2);
  EXPECT_NEAR(p.emitCarry, 0.5f, 1e-5);
}

TEST(Particles, NoNormalsGiveZeroVelocityAlsoToRecycledRecords) {
  OPCore p;
  MakeEmitter(&p, false);
  p.SetCapacity(1);
  // Gives a record a velocity and returns it to the pool so that the next emission reuses it; the
  // emitter has no normals, so emission must clear the old velocity rather than keep it.
  OParticle* q = p.Spawn();
  q->velocity = OVector3(9, 9, 9);
  p.Kill(q);
  p.emitRate = 10;
  p.Update(100);
  ASSERT_EQ(p.GetLiveParticleCount(), 1);
  EXPECT_TRUE(p.FirstActive()->velocity == OVector3(0, 0, 0));
}

TEST(Particles, VariationIsRepeatableFromTheSeed) {
  auto run = [](std::vector<float>* out) {
    // Reseeding the cosmetic random generator before each run makes both runs draw the same
    // variation, so every recorded position, age, size and ramp index must match.
    CosmeticRandom().Seed(1234);
    OPCore p;
    MakeEmitter(&p);
    p.SetCapacity(50);
    p.variation = 0.5f;
    // Three ramps with no colour change let the test check that rampIndex stays below rampCount.
    p.rampCount = 3;
    p.ramps[1].Set(OColor4(1, 0, 0, 1), OColor4(0, 0, 0, 0));
    p.ramps[2].Set(OColor4(0, 1, 0, 1), OColor4(0, 0, 0, 0));
    for (int i = 0; i < 5; ++i) p.Update(40);
    for (OParticle* q = p.activeList; q; q = q->next) {
      out->push_back(q->position.x);
      out->push_back(q->age);
      out->push_back(q->size);
      out->push_back(static_cast<float>(q->rampIndex));
      EXPECT_GE(q->age, 0.0f);
      EXPECT_LT(q->age, 1.0f);
      EXPECT_LT(q->rampIndex, 3);
    }
  };
  std::vector<float> a, b;
  run(&a);
  run(&b);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

// Depth test, blend and alpha test are each set once per Render for the whole batch, and with
// drawParticles false no renderer call is made at all.
TEST(Particles, RenderDrawsOneBatchWithItsStates) {
  FakeRenderer r;
  OPCore p;
  MakeEmitter(&p);
  p.SetCapacity(4);
  p.emitRate = 20;
  p.Update(100);
  r.Clear();
  p.Render();
  EXPECT_EQ(r.Count("SetDepthTest"), 1);
  EXPECT_EQ(r.Count("SetBlend"), 1);
  EXPECT_EQ(r.Count("SetAlphaTest"), 1);
  p.drawParticles = false;
  r.Clear();
  p.Render();
  EXPECT_TRUE(r.calls.empty());
}

/*
 * Tests the keyframe animations: vector, rotation, scale and vector-array kinds. Each is given key
 * times and keys, bound to a target, started with Play and stepped with Advance, which writes the
 * interpolated value into the target. Position is measured in key-time units, and each Advance
 * adds its milliseconds divided by duration. The tests build in the order SetKeyTimes, SetKeys,
 * SetTarget, duration, then Play before any Advance. They also cover key navigation, key
 * transforms, the text dump, and a save and load round trip through chunk files.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/ochunk.h"
#include "scene/oani.h"

namespace {

// Copies a brace list into a ref-counted float array so key times can be written inline; the count
// passed to SetKeyTimes must match the list's length.
ORefPtr<float[]> Times(std::initializer_list<float> t) {
  ORefPtr<float[]> a(new float[t.size()]);
  int i = 0;
  for (float v : t) a[i++] = v;
  return a;
}

// A vector animation 0 -> (10, 0, 0) -> (10, 20, 0) at times 0, 0.5, 1.
OAniVector MakeVector(float* target) {
  OAniVector a;
  a.SetKeyTimes(3, Times({0.0f, 0.5f, 1.0f}));
  ORefPtr<OVector3[]> k(new OVector3[3]);
  k[0] = OVector3(0, 0, 0);
  k[1] = OVector3(10, 0, 0);
  k[2] = OVector3(10, 20, 0);
  a.SetKeys(3, k);
  a.SetTarget(target);
  a.duration = 1000.0f;
  return a;
}

// Catches Dump's output in a stack buffer through POSIX fmemopen. The stream is one byte smaller
// than the buffer, so the zero left at the end terminates the string. Output longer than 4095
// bytes would be cut.
std::string DumpText(OAni& a) {
  char buf[4096] = {};
  FILE* f = fmemopen(buf, sizeof buf - 1, "w");
  a.Dump(f);
  std::fclose(f);
  return buf;
}

// Half-angle form of a rotation by angle radians about a unit axis, with w passed first. The Dump
// test shows OQuaternion(1, 0, 0, 0) printing as x, y, z, w = 0, 0, 0, 1.
OQuaternion AxisAngle(float x, float y, float z, float angle) {
  float s = std::sin(angle / 2);
  return OQuaternion(std::cos(angle / 2), x * s, y * s, z * s);
}

}  // namespace

TEST(Ani, VectorPlaysBetweenKeysAndLoops) {
  float t[3] = {-1, -1, -1};
  OAniVector a = MakeVector(t);
  // A negative end means no end, so playTo becomes FLT_MAX and the animation wraps instead of
  // finishing.
  a.Play(0.0f, -1.0f);
  EXPECT_FLOAT_EQ(a.playTo, FLT_MAX);
  struct Case {
    float dt;
    float x, y;
  } cases[] = {
      {0, 0, 0}, {250, 5, 0}, {250, 10, 0}, {250, 10, 10}, {250, 10, 20},  // at the end: the last key
      {250, 5, 0},                                                        // second pass
  };
  // With duration 1000, each 250 ms step adds 0.25. At 0.25, x is halfway to key 1 (5). At 0.75, y
  // is halfway from key 1 to key 2 (10). At 1.0 the last key shows. The next step wraps back to
  // 0.25 and x = 5 again.
  for (const Case& c : cases) {
    a.Advance(c.dt);
    EXPECT_NEAR(t[0], c.x, 1e-3) << c.dt << " at " << a.position;
    EXPECT_NEAR(t[1], c.y, 1e-3) << c.dt << " at " << a.position;
    EXPECT_FALSE(a.IsFinished());
  }
}

TEST(Ani, PlayRangeAndFinishOneStepPastTheEnd) {
  float t[3] = {};
  OAniVector a = MakeVector(t);
  a.Play(0.0f, 1.0f);
  a.Advance(1000);  // position 1: the last key
  EXPECT_NEAR(t[1], 20, 1e-3);
  EXPECT_FALSE(a.IsFinished());
  a.Advance(100);   // position 1.1 applied: the test looks at the position before the step
  EXPECT_FALSE(a.IsFinished());
  // The end is noticed one step late: position 1.1 passes playTo 1 on the previous call, and only
  // this call sets finished. From then on Advance leaves position alone.
  a.Advance(100);
  EXPECT_TRUE(a.IsFinished());
  const float before = a.position;
  a.Advance(100);
  EXPECT_EQ(a.position, before);

  // The second argument is a length, not an end: playTo = 0.8 + 0.2 = 1.2, and position starts at
  // the new playFrom.
  a.Play(0.8f, 0.2f);
  EXPECT_FLOAT_EQ(a.playTo, 1.2f);
  EXPECT_FLOAT_EQ(a.position, 0.8f);
  a.finished = 1;
  // A negative start keeps the previous playFrom (0.8), and Play clears a set finished flag.
  a.Play(-1.0f, 0.5f);
  EXPECT_FALSE(a.IsFinished());
  EXPECT_FLOAT_EQ(a.playFrom, 0.8f);
}

TEST(Ani, ClampsLargeStepsAndShortDurations) {
  float t[3] = {};
  OAniVector a = MakeVector(t);
  a.duration = 100000.0f;
  a.Play(0.0f, -1.0f);
  // 30000 of 100000 ms would be 0.3, but position ends at 0.2, so one step is capped at 0.2
  // position units.
  a.Advance(30000.0f);
  EXPECT_FLOAT_EQ(a.position, 0.2f);
  a.duration = 0.5f;
  // A duration below 1 is raised to 1 on the next Advance, even one with a zero step.
  a.Advance(0.0f);
  EXPECT_FLOAT_EQ(a.duration, 1.0f);
}

TEST(Ani, TooFewKeysOrNoDurationCountAsFinished) {
  float t[3] = {7, 7, 7};
  OAniVector one;
  one.SetKeyTimes(1, Times({0.0f}));
  ORefPtr<OVector3[]> k(new OVector3[1]);
  k[0] = OVector3(1, 2, 3);
  one.SetKeys(1, k);
  one.SetTarget(t);
  // A single key cannot be interpolated, so this animation counts as finished and leaves the
  // target at 7.
  one.Play(0, -1);
  one.Advance(10);
  EXPECT_TRUE(one.IsFinished());
  EXPECT_EQ(t[0], 7);

  OAniVector zero = MakeVector(t);
  zero.duration = 0.0f;
  // A zero duration counts as finished right after Play, before any Advance, and the target is not
  // touched.
  zero.Play(0, -1);
  EXPECT_TRUE(zero.IsFinished());
  EXPECT_EQ(t[0], 7);
}

TEST(Ani, GoToKeyClampsAndShowsTheKey) {
  float t[3] = {};
  OAniVector a = MakeVector(t);
  // An index past the last key clamps to the last one (time 1.0), and GoToKey writes that key's
  // value at once.
  a.GoToKey(99);
  EXPECT_FLOAT_EQ(a.position, 1.0f);
  EXPECT_NEAR(t[1], 20, 1e-5);
  a.GoToKey(1);
  EXPECT_NEAR(t[0], 10, 1e-5);
  EXPECT_NEAR(t[1], 0, 1e-5);
  a.GoToFirstKey();
  EXPECT_NEAR(t[0], 0, 1e-5);
  a.GoToNextKey();
  EXPECT_FLOAT_EQ(a.position, 0.5f);
  a.GoToNextKey();
  EXPECT_FLOAT_EQ(a.position, 1.0f);
  EXPECT_NEAR(t[1], 20, 1e-5);
  a.GoToPreviousKey();
  EXPECT_FLOAT_EQ(a.position, 0.5f);
  a.GoToPreviousKey();
  EXPECT_FLOAT_EQ(a.position, 0.0f);
  // Between keys: the keys on either side.
  a.Play(0.25f, -1);
  // From a position between keys, stepping goes to the neighbouring key in that direction: 0.25
  // goes forward to 0.5, and 0.75 goes back to 0.5.
  a.GoToNextKey();
  EXPECT_FLOAT_EQ(a.position, 0.5f);
  a.Play(0.75f, -1);
  a.GoToPreviousKey();
  EXPECT_FLOAT_EQ(a.position, 0.5f);
}

TEST(Ani, RotateSlerpsTheShortWayAndKeepsPosition) {
  OMatrix m;
  m.SetPosition(OVector3(1, 2, 3));
  OAniRotate a;
  a.SetKeyTimes(2, Times({0.0f, 1.0f}));
  ORefPtr<OQuaternion[]> k(new OQuaternion[2]);
  k[0] = OQuaternion();                              // identity
  k[1] = AxisAngle(0, 0, 1, kOPi / 2) * -1.0f;        // 90 degrees about Z, negated
  a.SetKeys(2, k);
  a.SetTarget(&m);
  a.duration = 100;
  a.Play(0, 1);
  // 50 of 100 ms reaches position 0.5. The negated end key is the same turn, so the short-way
  // slerp lands on 45 degrees rather than going the long way round.
  a.Advance(50);
  // Halfway: 45 degrees about Z (the negated key is the same turn).
  OVector3 x = m.GetColumn(0);
  EXPECT_NEAR(std::atan2(x.y, x.x), kOPi / 4, 1e-4);
  // Only the rotation part is written; the translation and m[15] stay as they were.
  EXPECT_TRUE(m.GetPosition() == OVector3(1, 2, 3));
  EXPECT_EQ(m.m[15], 1.0f);
}

TEST(Ani, ScaleWithAndWithoutRotationKeys) {
  OMatrix m;
  m.SetRotationZ(0.3f);
  m.SetPosition(OVector3(4, 5, 6));
  OAniScale a;
  a.SetKeyTimes(2, Times({0.0f, 1.0f}));
  ORefPtr<OVector3[]> k(new OVector3[2]);
  k[0] = OVector3(1, 1, 1);
  k[1] = OVector3(3, 5, 7);
  a.SetKeys(2, k);
  a.SetTarget(&m);
  a.duration = 100;
  a.Play(0, 1);
  // Halfway from (1,1,1) to (3,5,7) is (2,3,4), which becomes the diagonal. The earlier Z rotation
  // is overwritten (m[1] = 0), and the position stays.
  a.Advance(50);
  EXPECT_FLOAT_EQ(m.m[0], 2);
  EXPECT_FLOAT_EQ(m.m[5], 3);
  EXPECT_FLOAT_EQ(m.m[10], 4);
  EXPECT_FLOAT_EQ(m.m[1], 0);
  EXPECT_TRUE(m.GetPosition() == OVector3(4, 5, 6));

  ORefPtr<OQuaternion[]> r(new OQuaternion[2]);
  r[0] = r[1] = AxisAngle(0, 0, 1, kOPi / 2);
  // With rotation keys the scale is applied in the rotated frame. The expected matrix below is
  // built as R^T times R with its diagonal scaled, with no translation.
  a.SetRotationKeys(2, r);
  a.Play(0, 1);
  a.Advance(50);
  // R^T * (R with the diagonal scaled), the position column cleared.
  OMatrix rm;
  r[0].ToMatrix(&rm);
  OMatrix scaled = rm;
  scaled.m[0] *= 2;
  scaled.m[5] *= 3;
  scaled.m[10] *= 4;
  OMatrix rt;
  OMatrix::Transpose(&rt, rm);
  OMatrix expect = rt * scaled;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], expect.m[i], 1e-5) << i;
  EXPECT_TRUE(m.GetPosition() == OVector3(0, 0, 0));
}

TEST(Ani, VectorArrayMovesOnlyListedVectorsInsideTheTarget) {
  OVector3 v[3] = {OVector3(9, 9, 9), OVector3(9, 9, 9), OVector3(9, 9, 9)};
  OAniVectorArray a;
  a.SetKeyTimes(2, Times({0.0f, 1.0f}));
  ORefPtr<int[]> idx(new int[2]);
  idx[0] = 2;
  idx[1] = 7;  // past the target: never written
  a.SetIndices(2, idx);
  ORefPtr<OVector3[]> f(new OVector3[4]);
  f[0] = OVector3(0, 0, 0);
  f[1] = OVector3(1, 1, 1);
  f[2] = OVector3(10, 0, 0);
  f[3] = OVector3(1, 1, 1);
  a.SetFrames(4, f);
  // Frames are laid out key by key, one per index. With 2 indices, f[0] and f[2] are index 2's
  // values at keys 0 and 1, so halfway gives (5,0,0). IndicesBelow(3) is false because index 7 is
  // not below the target's count of 3.
  a.SetTarget(v, 3);
  EXPECT_TRUE(a.KeysConsistent());
  EXPECT_FALSE(a.IndicesBelow(3));
  a.duration = 10;
  a.Play(0, 1);
  a.Advance(5);
  EXPECT_TRUE(v[2] == OVector3(5, 0, 0));
  EXPECT_TRUE(v[0] == OVector3(9, 9, 9));

  a.SetFrames(3, f);  // one short: inconsistent, nothing read past it
  EXPECT_FALSE(a.KeysConsistent());
  // While frames and keys disagree, Advance writes nothing and v[2] keeps its earlier value.
  a.Advance(5);
  EXPECT_TRUE(v[2] == OVector3(5, 0, 0));
}

TEST(Ani, TransformKeys) {
  float t[3] = {};
  OAniVector a = MakeVector(t);
  OMatrix m;
  m.SetPosition(OVector3(1, 1, 1));
  // A translation matrix shifts each vector key: (10,0,0) becomes (11,1,1).
  a.TransformKeys(m);
  EXPECT_TRUE(a.keys[1] == OVector3(11, 1, 1));

  OAniRotate r;
  ORefPtr<OQuaternion[]> k(new OQuaternion[1]);
  k[0] = OQuaternion();
  r.SetKeys(1, k);
  OMatrix rz;
  rz.SetRotationZ(kOPi / 2);
  // Rotation keys are composed with the matrix's rotation. They are compared by |dot| because q
  // and -q are the same turn.
  r.TransformKeys(rz);
  OQuaternion want = AxisAngle(0, 0, 1, kOPi / 2);
  EXPECT_NEAR(std::fabs(DotProduct(r.keys[0], want)), 1.0f, 1e-5);
}

TEST(Ani, DumpFormats) {
  float t[3] = {};
  OAniVector v = MakeVector(t);
  // Each time is printed followed by ", ", so a space comes before the closing brace. Vector
  // frames are printed one per line.
  EXPECT_EQ(DumpText(v),
            "OAniVector:\nnTimes   = 3\ntimes[]  = { 0, 0.5, 1,  }\nframes[] = {    0, 0, 0\n   10, 0, 0\n"
            "   10, 20, 0\n }\n");
  OAniRotate r;
  r.SetKeyTimes(1, Times({0.25f}));
  ORefPtr<OQuaternion[]> q(new OQuaternion[1]);
  q[0] = OQuaternion(1, 0, 0, 0);
  r.SetKeys(1, q);
  // Quaternion frames are printed after an x, y, z, w header line, in that order.
  EXPECT_EQ(DumpText(r),
            "OAniRotate:\nnTimes   = 1\ntimes[]  = { 0.25,  }\nframes[] = {    x, y, z, w\n   0, 0, 0, 1\n }\n");
  OAniVectorArray va;
  va.SetKeyTimes(1, Times({0.0f}));
  ORefPtr<int[]> idx(new int[1]);
  idx[0] = 4;
  va.SetIndices(1, idx);
  // The index list is printed. With no frames set, the frames braces are empty.
  EXPECT_EQ(DumpText(va),
            "OAniVectorArray:\nnTimes   = 1\ntimes[]  = { 0,  }\nnIndices = 1\nindices[]= { 4,  }\nframes[] = {  }\n");
  OAniScale s;
  // An empty scale animation prints both header lines (vector and quaternion) but no frames.
  EXPECT_EQ(DumpText(s), "OAniScale:\nnTimes   = 0\ntimes[]  = {  }\nframes[] = {    x, y, z\n   x, y, z, w\n }\n");
}

TEST(Ani, SaveAndLoadEveryKind) {
  float t[3] = {};
  OAniVector v = MakeVector(t);
  // The disabled flag is set so the round trip can show that it is saved.
  v.disabled = 1;
  OChunkWriter w;
  v.Save(&w, "move");
  OAniScale s;
  s.SetKeyTimes(2, Times({0.0f, 1.0f}));
  ORefPtr<OVector3[]> sk(new OVector3[2]);
  sk[0] = OVector3(1, 2, 3);
  sk[1] = OVector3(4, 5, 6);
  s.SetKeys(2, sk);
  ORefPtr<OQuaternion[]> rk(new OQuaternion[2]);
  rk[1] = AxisAngle(1, 0, 0, 1.0f);
  s.SetRotationKeys(2, rk);
  s.Save(&w, "scale");
  std::vector<unsigned char> bytes;
  // Both animations go to one writer as separate chunks. OpenMemory reports 2 chunks, and Load
  // picks a chunk by index.
  ASSERT_TRUE(w.SaveToMemory(&bytes));

  OChunkReader r;
  ASSERT_EQ(r.OpenMemory(bytes.data(), bytes.size(), "mem"), 2);
  OAniVector v2;
  ASSERT_TRUE(v2.Load(&r, 0));
  EXPECT_EQ(v2.keyCount, 3);
  EXPECT_EQ(v2.disabled, 1);
  EXPECT_FLOAT_EQ(v2.duration, 1000.0f);
  ASSERT_EQ(v2.keysSize, 3);
  EXPECT_TRUE(v2.keys[2] == OVector3(10, 20, 0));
  EXPECT_FLOAT_EQ(v2.keyTimes[1], 0.5f);
  OAniScale s2;
  ASSERT_TRUE(s2.Load(&r, 1));
  ASSERT_EQ(s2.rotationKeysSize, 2);
  // rk[0] stays default-constructed; rotation keys come back exactly equal, not just close.
  EXPECT_TRUE(s2.rotationKeys[1] == rk[1]);
  EXPECT_TRUE(s2.keys[0] == OVector3(1, 2, 3));
  EXPECT_TRUE(s2.KeysConsistent());
}

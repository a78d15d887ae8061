/*
 * Exercises OModel without a GL context: naming and path rules, the count checks in Create, the
 * animation list and PlayAnimations timing, copying under each render-flag value, flattening into
 * index arrays, bounds and ray hits, parent and offset matrices, and the calls Render makes to a
 * recording FakeRenderer. Models are built with MakeCube and MakeMove from the fixtures. Each test
 * holds its own models, so no state carries from one test to the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scene/model_fixtures.h"
#include "scene/oblend.h"
#include "scene/omodel.h"
#include "support/fake_renderer.h"

TEST(Model, ConstructionAndNames) {
  OModel m;
  // A fresh model holds its own geometry with a single reference, and 0x4A is its default flag
  // value, which the copy tests below start from.
  EXPECT_EQ(m.GetRenderFlags(), 0x4Au);
  EXPECT_EQ(m.visible, 1);
  EXPECT_EQ(m.applyMaterials, 1);
  ASSERT_NE(m.geometry, nullptr);
  EXPECT_EQ(m.geometry->refCount, 1);
  EXPECT_EQ(m.GetName(), nullptr);
  // Names compare without regard to case, and an unnamed model matches nothing.
  EXPECT_FALSE(m.IsNamed("x"));
  m.SetName("Turtle_Head");
  EXPECT_TRUE(m.IsNamed("turtle_head"));
  EXPECT_TRUE(m.IsNamed("TURTLE_HEAD"));
  // A null name leaves the current name in place, while an empty string clears it.
  m.SetName(nullptr);
  EXPECT_STREQ(m.GetName(), "Turtle_Head");
  m.SetName("");
  EXPECT_EQ(m.GetName(), nullptr);
  // SetPath drops one trailing separator, forward slash and backslash alike.
  m.SetPath("data/models/");
  EXPECT_STREQ(m.GetPath(), "data/models");
  m.SetPath("data\\models\\");
  EXPECT_STREQ(m.GetPath(), "data\\models");
  // GetRoot of a parentless model is the model itself, and null maps to null.
  EXPECT_EQ(OModel::GetRoot(nullptr), nullptr);
  EXPECT_EQ(OModel::GetRoot(&m), &m);
  EXPECT_EQ(m.GetModel(), &m);
}

TEST(Model, CreateDropsSmallCounts) {
  OModel m;
  // Counts that don't match the vertex count are dropped: 2 normals and 1 texture coordinate for 4
  // vertices leave both arrays empty, while 2 groups bring 2 materials.
  m.Create(4, 2, 1, 2);
  EXPECT_EQ(m.geometry->vertexCount, 4);
  EXPECT_EQ(m.geometry->normalCount, 0);
  EXPECT_EQ(m.geometry->normals, nullptr);
  EXPECT_EQ(m.geometry->texCoordCount, 0);
  EXPECT_EQ(m.geometry->groupCount, 2);
  EXPECT_EQ(m.GetMaterialCount(), 2);
  // With no vertices the groups go too, so no materials are made.
  m.Create(0, 3, 3, 1);
  EXPECT_EQ(m.geometry->groupCount, 0);
  EXPECT_EQ(m.GetMaterialCount(), 0);
}

TEST(Model, AnimationList) {
  OModel m;
  m.AddAnimation(MakeMove(100, {}, {1, 0, 0}, &m));
  m.AddAnimation(MakeMove(200, {}, {0, 1, 0}, &m));
  // Index 2 is past the two animations, so GetAnimation gives an empty pointer and RemoveAnimation
  // leaves the list alone.
  EXPECT_FALSE(m.GetAnimation(2));
  m.RemoveAnimation(2);
  EXPECT_EQ(m.GetAnimationCount(), 2);
  // Removing index 0 shifts the 200 ms move down to index 0.
  m.RemoveAnimation(0);
  ASSERT_EQ(m.GetAnimationCount(), 1);
  EXPECT_FLOAT_EQ(m.GetAnimation(0)->duration, 200);
}

TEST(Model, PlayAnimationsTable) {
  // Each row gives the PlayAnimations arguments, the one animation's own length, and the expected
  // timer and play range; a negative duration means the animation's own length is used.
  struct Case {
    float from, to, duration;
    float animDuration;
    float wantTimer, wantPlayFrom, wantPlayTo;
  } cases[] = {
      {0, -1, -1, 250, 1e12f, 0, 3.4028235e38f},
      {0, 1, 500, 250, 500, 0, 2},
      {0.5f, 1, -1, 400, 200, 0.5f, 1},
  };
  for (const Case& c : cases) {
    OModel m;
    m.AddAnimation(MakeMove(c.animDuration, {}, {10, 0, 0}, &m));
    const float used = m.PlayAnimations(c.from, c.to, c.duration);
    EXPECT_FLOAT_EQ(used, c.duration < 0 ? c.animDuration : c.duration);
    // Row three: playing 0.5 to 1 of a 400 ms animation gives a timer of (1 − 0.5) × 400 = 200.
    // Row two: asking 500 ms of a 250 ms animation gives playTo 2, the end stretched by 500 / 250.
    // Row one, with to = −1, expects an open end: a timer of 1e12 and playTo the largest float.
    EXPECT_FLOAT_EQ(m.playTimer, c.wantTimer);
    EXPECT_FLOAT_EQ(m.GetAnimation(0)->playFrom, c.wantPlayFrom);
    EXPECT_FLOAT_EQ(m.GetAnimation(0)->playTo, c.wantPlayTo);
    EXPECT_FALSE(m.IsFinished());
  }
  OModel m;
  m.AddAnimation(MakeMove(100, {}, {10, 0, 0}, &m));
  // Played from 0 to 1 over its own 100 ms, the move to x = 10 is halfway, at x = 5, after 50 ms
  // and finished after 100 ms.
  m.PlayAnimations(0, 1, -1);
  m.Update(50);
  EXPECT_NEAR(m.matrix.m[12], 5, 1e-4);
  EXPECT_FALSE(m.IsFinished());
  m.Update(50);
  EXPECT_TRUE(m.IsFinished());
  EXPECT_NEAR(m.matrix.m[12], 10, 1e-4);
  // Setting 300 and then scaling by 2 gives 600 as the longest length.
  m.SetAnimationDuration(300);
  m.ScaleAnimationDuration(2);
  EXPECT_FLOAT_EQ(m.GetLongestAnimationDuration(), 600);
}

TEST(Model, CopyFromFlags) {
  OModel src;
  MakeCube(&src, 2);
  src.SetName("cube");
  ORefPtr<OTexture> tex(new OTexture);
  src.GetMaterial(0)->AddTexture(tex);
  src.GetMaterial(1)->GetAmbient().Set(0.1f, 0.2f, 0.3f, 1);
  src.AddState(ORefPtr<O3DState>(new OBlend));
  src.AddAnimation(MakeMove(100, {}, {1, 1, 1}, &src));
  src.matrix.SetPosition(OVector3(3, 4, 5));

  // Each row is a flag value and what a copy made under it shares with src or takes from it;
  // whatever is shared, the copy must still show the same counts, position, material values and
  // name.
  struct Case {
    uint32_t flags;
    bool sharesGeometry, sharesMaterials, sharesTexture, copiesTexture, takesStates;
  } cases[] = {
      {0x4A, true, false, false, false, true},   // share geometry, copy materials, take states
      {0x10 | 0x08, false, false, false, false, false},
      {0x02 | 0x01, true, true, false, false, false},
      {0x02 | 0x08 | 0x04, true, false, true, false, false},
      {0x02 | 0x08 | 0x20, true, false, false, true, false},
  };
  for (const Case& c : cases) {
    src.SetRenderFlags(c.flags);
    // The copy takes the flags src holds at that moment, which is why each row sets them on src
    // first.
    OModel copy(&src);
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(copy.GetRenderFlags(), c.flags);
    EXPECT_EQ(copy.geometry == src.geometry, c.sharesGeometry);
    EXPECT_EQ(copy.geometry->vertexCount, 8);
    EXPECT_EQ(copy.geometry->groups[1].faceCount, 6);
    EXPECT_TRUE(copy.matrix.GetPosition() == OVector3(3, 4, 5));
    EXPECT_EQ(copy.materials == src.materials, c.sharesMaterials);
    ASSERT_EQ(copy.GetMaterialCount(), 2);
    EXPECT_EQ(copy.GetMaterial(1)->GetAmbient(), OColor4(0.1f, 0.2f, 0.3f, 1));
    ORefPtr<OTexture>& t = copy.GetMaterial(0)->GetTexture(0);
    if (c.sharesTexture || c.sharesMaterials) {
      EXPECT_EQ(t.Get(), tex.Get());
    }
    if (c.copiesTexture) {
      ASSERT_TRUE(t);
      EXPECT_NE(t.Get(), tex.Get());
    }
    EXPECT_EQ(copy.states.size(), c.takesStates ? 1u : 0u);
    EXPECT_STREQ(copy.GetName(), "cube");
    // The animation is duplicated and aimed at the copy's own matrix.
    ASSERT_EQ(copy.GetAnimationCount(), 1);
    EXPECT_NE(copy.GetAnimation(0).Get(), src.GetAnimation(0).Get());
    // Playing the duplicated move for its whole 100 ms puts the copy at (1, 1, 1) and leaves src
    // at (3, 4, 5), so the copy's animation no longer writes into src's matrix.
    copy.PlayAnimations(0, 1, -1);
    copy.Update(100);
    EXPECT_TRUE(copy.matrix.GetPosition() == OVector3(1, 1, 1));
    EXPECT_TRUE(src.matrix.GetPosition() == OVector3(3, 4, 5));
    if (!c.sharesGeometry) {
      // Corners point into the copy's own arrays.
      const OFace& f = copy.geometry->groups[0].faces[0];
      // Pointer differences give the same corner index in both meshes, so the copied faces were
      // rebuilt against the copy's own arrays.
      EXPECT_EQ(f.vertices[0], copy.geometry->vertices + (src.geometry->groups[0].faces[0].vertices[0] -
                                                          src.geometry->vertices));
    }
  }
  // A sharing copy raises the geometry's reference count to 2 while it lives and drops it back
  // when destroyed.
  src.SetRenderFlags(0x4A);
  {
    OModel copy(&src);
    EXPECT_EQ(src.geometry->refCount, 2);
  }
  EXPECT_EQ(src.geometry->refCount, 1);
}

TEST(Model, VertexAnimationKeepsOwnGeometry) {
  OModel src;
  MakeCube(&src);
  src.AddAnimation(MakeVertexMove(&src));
  OModel copy(&src);  // 0x4A asks to share geometry
  // A vertex-array animation makes the copy keep geometry of its own anyway, so moving its vertex
  // 0 leaves src's vertex untouched.
  EXPECT_NE(copy.geometry, src.geometry);
  ASSERT_EQ(copy.GetAnimationCount(), 1);
  auto* va = dynamic_cast<OAniVectorArray*>(copy.GetAnimation(0).Get());
  ASSERT_NE(va, nullptr);
  EXPECT_EQ(va->target, copy.geometry->vertices);
  copy.PlayAnimations(0, 1, -1);
  copy.Update(100);
  EXPECT_TRUE(copy.geometry->vertices[0] == OVector3(-2, -2, -2));
  EXPECT_TRUE(src.geometry->vertices[0] == OVector3(-0.5f, -0.5f, -0.5f));

  // On a model whose vertices are an animation target, BuildVertexArrays leaves the arrays where
  // they are and makes no indices.
  OVector3* before = src.geometry->vertices;
  src.BuildVertexArrays();
  EXPECT_EQ(src.geometry->vertices, before);
  EXPECT_EQ(src.geometry->groups[0].indexCount, 0);
}

TEST(Model, BuildVertexArraysContinuesIndicesAcrossGroups) {
  OModel m;
  MakeCube(&m, 2);
  // A face of the second group without normal corners.
  m.geometry->groups[1].faces[0].normals[0] = nullptr;
  // Taken before flattening: corner 1 of face 2 in group 1 lands at 18 + 2 × 3 + 1 = 25, after the
  // 18 corners of group 0.
  const OVector3 corner = *m.geometry->groups[1].faces[2].vertices[1];
  m.BuildVertexArrays();
  const OModelGeometry& g = *m.geometry;
  // Flattening gives one vertex and one normal per corner, 12 faces × 3 = 36, continues group 1's
  // indices from 18, and releases the faces.
  EXPECT_EQ(g.vertexCount, 36);
  EXPECT_EQ(g.normalCount, 36);
  ASSERT_EQ(g.groups[0].indexCount, 18);
  ASSERT_EQ(g.groups[1].indexCount, 18);
  EXPECT_EQ(g.groups[0].faceCount, 0);
  EXPECT_EQ(g.groups[1].indices[0], 18u);
  EXPECT_EQ(g.groups[1].indices[17], 35u);
  EXPECT_TRUE(g.vertices[18 + 2 * 3 + 1] == corner);
  // The corner that had no normal gets a zero normal at slot 18, the first corner of group 1.
  EXPECT_TRUE(g.normals[18] == OVector3(0, 0, 0));
}

TEST(Model, Bounds) {
  OModel m;
  MakeCube(&m);
  float r = 0;
  OVector3 c(9, 9, 9), lo, hi;
  // c starts at 9s so the test sees it overwritten.
  m.ComputeBoundingSphere(&r, &c);
  EXPECT_FLOAT_EQ(r, 0.5f);
  EXPECT_TRUE(c == OVector3(0, 0, 0));
  m.ComputeBoundingBox(&lo, &hi);
  EXPECT_TRUE(lo == OVector3(-0.5f, -0.5f, -0.5f));
  EXPECT_TRUE(hi == OVector3(0.5f, 0.5f, 0.5f));
  // A model with no vertices reports radius 0.
  OModel empty;
  empty.ComputeBoundingSphere(&r, &c);
  EXPECT_EQ(r, 0);

  // With the cube 10 units down −z, a ray of slope 0.02 is 0.2 off the axis there, inside the
  // half-width 0.5, while slope 1 is 10 off and misses.
  m.matrix.SetPosition(OVector3(0, 0, -10));
  EXPECT_TRUE(m.HitTest(OVector3(0, 0, -1), OVector3(0, 0, 0)));
  EXPECT_TRUE(m.HitTest(OVector3(0.02f, 0, -1), OVector3(0, 0, 0)));
  EXPECT_FALSE(m.HitTest(OVector3(1, 0, -1), OVector3(0, 0, 0)));
  EXPECT_FALSE(m.HitTest(OVector3(0, 0, 1), OVector3(0, 0, 0)));  // behind the origin
}

TEST(Model, WorldMatrixFollowsParentsWithOffsets) {
  OModel a, b;
  a.matrix.SetPosition(OVector3(1, 0, 0));
  O3D off;
  off.matrix.SetPosition(OVector3(0, 2, 0));
  a.SetOffsetMatrix(off);
  b.parent = &a;
  b.matrix.SetPosition(OVector3(0, 0, 3));
  OMatrix w;
  // b's world position adds its parent's position and the parent's offset to its own: (1, 0, 0) +
  // (0, 2, 0) + (0, 0, 3).
  b.GetWorldMatrix(&w);
  EXPECT_TRUE(w.GetPosition() == OVector3(1, 2, 3));
}

TEST(Model, RenderDrawsEachGroupWithItsMaterialInOneLevel) {
  // r records the calls Render makes, and Count tallies them by call name.
  FakeRenderer r;
  OModel m;
  MakeCube(&m, 2);
  m.AddState(ORefPtr<O3DState>(new OBlend));
  m.Render();
  EXPECT_EQ(r.Count("PushState"), 2);  // one push, one pop
  // One SetMaterial for each of the two groups, and the single blend state applied once.
  EXPECT_EQ(r.Count("SetMaterial"), 2);
  EXPECT_EQ(r.Count("SetBlend"), 1);
  // applyMaterials 0 and statesOff 1 each silence their own calls, and an invisible model makes no
  // calls at all.
  m.applyMaterials = 0;
  m.statesOff = 1;
  r.Clear();
  m.Render();
  EXPECT_EQ(r.Count("SetMaterial"), 0);
  EXPECT_EQ(r.Count("SetBlend"), 0);
  m.visible = 0;
  r.Clear();
  m.Render();
  EXPECT_TRUE(r.calls.empty());
}

TEST(Model, ScaleSetters) {
  OModel m;
  // The scale shows as the lengths of the matrix axes.
  m.SetUniformScale(2);
  EXPECT_FLOAT_EQ(m.GetAxis(0).Length(), 2);
  EXPECT_FLOAT_EQ(m.GetAxis(2).Length(), 2);
  m.SetScaleXYZ(1, 3, 4);
  EXPECT_FLOAT_EQ(m.GetAxis(1).Length(), 3);
  EXPECT_FLOAT_EQ(m.GetAxis(2).Length(), 4);
}

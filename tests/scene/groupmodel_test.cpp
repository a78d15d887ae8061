/*
 * Exercises OGroupModel as a node holding a list of child models: adding and clearing children,
 * name lookup through nested groups and its log lines, render flags handed down the tree, bounding
 * box and sphere over the children, hit testing, animation timing, copying and rendering. Most
 * tests build a small tree of their own, often MakeTree's scene/Fish/Tail/Rock shape, so that a
 * nested group is reached through a child. Log output is checked through a LogWatch created just
 * before the call under test, so messages logged earlier in the test are not seen by it.
 */
#include <gtest/gtest.h>

#include <string>

#include "scene/log_watch.h"
#include "scene/model_fixtures.h"
#include "scene/ogroupmodel.h"
#include "support/fake_renderer.h"

namespace {

// Counts matches of what in text. The search restarts one character after each hit, so overlapping
// matches count, e.g. "aa" in "aaa" gives 2. An empty what matches at every position, giving
// text.size() + 1.
size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Builds a plain, named OModel to serve as a leaf in the trees below.
ORefPtr<OModel> Named(const char* name) {
  ORefPtr<OModel> m(new OModel);
  m->SetName(name);
  return m;
}

// root "scene" { "Fish" { "Tail" }, "Rock" }
ORefPtr<OGroupModel> MakeTree() {
  ORefPtr<OGroupModel> root(new OGroupModel);
  root->SetName("scene");
  ORefPtr<OGroupModel> fish(new OGroupModel);
  fish->SetName("Fish");
  fish->AddChild(Named("Tail"));
  root->AddChild(ORefPtr<OModel>(fish));
  root->AddChild(Named("Rock"));
  return root;
}

}  // namespace

TEST(GroupModel, ConstructionAndChildren) {
  OGroupModel g;
  // A new group starts with this fixed flag value before any SetRenderFlags call.
  EXPECT_EQ(g.GetRenderFlags(), 0x44Au);
  // An empty pointer is ignored rather than stored, so the count stays 0.
  g.AddChild(ORefPtr<OModel>());
  EXPECT_EQ(g.GetChildCount(), 0u);
  ORefPtr<OModel> c = Named("a");
  g.AddChild(c);
  // AddChild links the child back to the group through its parent field.
  EXPECT_EQ(c->parent, &g);
  EXPECT_EQ(g.GetChild(0).Get(), c.Get());
  // An index past the end yields an empty pointer; here the first free slot is tried.
  EXPECT_FALSE(g.GetChild(1));
  g.ClearChildren();
  EXPECT_EQ(g.GetChildCount(), 0u);
}

TEST(GroupModel, FindModelSearchesDepthFirstAndLogsAMissOnce) {
  ORefPtr<OGroupModel> root = MakeTree();
  // Lookup ignores case and descends into child groups: "tAIL" is found as Tail under Fish, not
  // among the root's direct children.
  ORefPtr<OModel> tail = root->FindModel("tAIL");
  ASSERT_TRUE(tail);
  EXPECT_STREQ(tail->GetName(), "Tail");
  EXPECT_STREQ(root->FindModel("ROCK")->GetName(), "Rock");
  EXPECT_FALSE(root->FindModel(nullptr));

  LogWatch log;
  EXPECT_FALSE(root->FindModel("Shark"));
  // The message gives the root group's name as the file. The next check counts a substring of this
  // same message, so a count of 1 there also shows that no second, shorter "not found" line is
  // written.
  EXPECT_EQ(Occurrences(log.NewText(), "Model Shark not found in file scene"), 1u);
  EXPECT_EQ(Occurrences(log.NewText(), "Model Shark not found"), 1u);

  LogWatch log2;
  // A group with no name gives the message without the "in file" part, still logged as an error.
  OGroupModel unnamed;
  unnamed.AddChild(Named("x"));
  EXPECT_FALSE(unnamed.FindModel("y"));
  EXPECT_TRUE(log2.SawError("Model y not found"));
  EXPECT_FALSE(log2.Saw("not found in file"));

  // A part looked up as optional is found the same way; its miss is no
  // error, and a later search's miss is logged again.
  LogWatch log3;
  EXPECT_STREQ(root->FindOptionalModel("tAIL")->GetName(), "Tail");
  EXPECT_FALSE(root->FindOptionalModel("Shark"));
  EXPECT_EQ(log3.NewText(), "");
  EXPECT_FALSE(root->FindModel("Shark"));
  EXPECT_EQ(Occurrences(log3.NewText(), "Model Shark not found in file scene"), 1u);
}

TEST(GroupModel, RenderFlagsPassOnToTheWholeTree) {
  ORefPtr<OGroupModel> root = MakeTree();
  // The root keeps 0x12 and drops the 0x1000 bit, while the leaf Tail two levels down holds the
  // full 0x1012; Fish, a nested group, also reads 0x12.
  root->SetRenderFlags(0x12 | 0x1000);
  EXPECT_EQ(root->GetRenderFlags(), 0x12u);
  ORefPtr<OModel> tail = root->FindModel("Tail");
  EXPECT_EQ(tail->GetRenderFlags(), 0x1012u);  // a plain model keeps what it is given
  EXPECT_EQ(root->FindModel("Fish")->GetRenderFlags(), 0x12u);
  root->SetRenderFlags(0x4A);
  EXPECT_EQ(tail->GetRenderFlags(), 0x1012u);
}

TEST(GroupModel, BoxAndSphereOfTheTree) {
  OGroupModel g;
  ORefPtr<OModel> cube(new OModel);
  MakeCube(cube.Get());
  cube->matrix.SetPosition(OVector3(10, 0, 0));
  g.AddChild(cube);
  OVector3 lo, hi;
  // With the unit cube moved to x = 10 the expected box still starts at x = 0, not 9.5: it reaches
  // back to the group's origin though the group has no vertices of its own, while y and z keep the
  // cube's 0.5 half edge.
  g.ComputeBoundingBox(&lo, &hi);
  EXPECT_TRUE(lo == OVector3(0, -0.5f, -0.5f));
  EXPECT_TRUE(hi == OVector3(10.5f, 0.5f, 0.5f));

  // A cube's sphere radius equals its half edge here. Third case traced: the group's own sphere
  // covers x from -0.5 to 0.5 and the child's 9.5 to 10.5, so the enclosing sphere spans -0.5 to
  // 10.5, radius 5.5, centre x = 5. In the second case scale 20 gives the child radius 10 at the
  // origin, which already holds the group's 0.5.
  struct Case {
    float ownHalf;      // half edge of the group's own cube (0: no own vertices)
    OVector3 childPos;  // of a unit cube, radius 0.5
    float childScale;
    float wantRadius;
    OVector3 wantCentre;
  } cases[] = {
      {5, OVector3(1, 0, 0), 1, 5, OVector3(0, 0, 0)},             // child inside: unchanged
      {0.5f, OVector3(0, 0, 0), 20, 10, OVector3(0, 0, 0)},        // group inside the child
      {0.5f, OVector3(10, 0, 0), 1, 5.5f, OVector3(5, 0, 0)},      // apart: both touched
  };
  for (const Case& c : cases) {
    OGroupModel grp;
    if (c.ownHalf > 0) {
      MakeCube(&grp);
      // Scales the eight corners by ownHalf / 0.5, e.g. a factor 10 for ownHalf 5, giving radius
      // 5.
      for (int i = 0; i < 8; ++i) grp.geometry->vertices[i] *= c.ownHalf / 0.5f;
    }
    ORefPtr<OModel> child(new OModel);
    MakeCube(child.Get());
    child->matrix.SetScaling(OVector3(c.childScale, c.childScale, c.childScale));
    child->matrix.SetPosition(c.childPos);
    grp.AddChild(child);
    float r = 0;
    OVector3 centre;
    grp.ComputeBoundingSphere(&r, &centre);
    // Only x and y of the centre are compared; every case expects z = 0.
    EXPECT_NEAR(r, c.wantRadius, 1e-4);
    EXPECT_NEAR(centre.x, c.wantCentre.x, 1e-4);
    EXPECT_NEAR(centre.y, c.wantCentre.y, 1e-4);
  }
}

TEST(GroupModel, HitTestComposesAndRestoresChildMatrices) {
  OGroupModel g;
  // With the group at z = -10 and the child at x = 3 inside it, the child sits at (3, 0, -10) in
  // the world: the probe there hits, the mirrored one at x = -3 misses.
  g.matrix.SetPosition(OVector3(0, 0, -10));
  ORefPtr<OModel> child(new OModel);
  MakeCube(child.Get());
  float r;
  OVector3 c;
  child->ComputeBoundingSphere(&r, &c);
  child->matrix.SetPosition(OVector3(3, 0, 0));
  g.AddChild(child);
  // HitTest combines the group's matrix with each child's; this copy checks the child's own matrix
  // is left as it was.
  const OMatrix before = child->matrix;
  EXPECT_TRUE(g.HitTest(OVector3(3, 0, -10), OVector3(0, 0, 0)));
  EXPECT_FALSE(g.HitTest(OVector3(-3, 0, -10), OVector3(0, 0, 0)));
  EXPECT_TRUE(child->matrix == before);
}

TEST(GroupModel, PlayAnimationsScalesAgainstTheLongestOfTheTree) {
  OGroupModel g;
  // The group's move lasts 500 and the child's 2000. PlayAnimations returns the longest in the
  // tree, 2000, and each playTo is that over its own length: 2000 / 500 = 4 for the group, 1 for
  // the child.
  g.AddAnimation(MakeMove(500, {}, {1, 0, 0}, &g));
  ORefPtr<OModel> child(new OModel);
  child->AddAnimation(MakeMove(2000, {}, {1, 0, 0}, child.Get()));
  g.AddChild(child);
  EXPECT_FLOAT_EQ(g.PlayAnimations(0, 1, -1), 2000);
  EXPECT_FLOAT_EQ(g.GetAnimation(0)->playTo, 4);
  EXPECT_FLOAT_EQ(child->GetAnimation(0)->playTo, 1);
  EXPECT_FLOAT_EQ(g.playTimer, 2000);
  EXPECT_FLOAT_EQ(child->playTimer, 2000);
  // After 1000 of 2000 the child's move of 1 along x is half done, read from element 12 of its
  // matrix.
  g.Update(1000);
  EXPECT_NEAR(child->matrix.m[12], 0.5f, 1e-4);
}

TEST(GroupModel, CopyCopiesOrSharesChildren) {
  ORefPtr<OGroupModel> src = MakeTree();
  OGroupModel copied;
  copied.CopyFrom(src.Get());
  ASSERT_EQ(copied.GetChildCount(), 2u);
  // A plain copy builds new children, links them to the copy and keeps the nesting, so the copied
  // Tail's parent is the copied Fish.
  EXPECT_NE(copied.GetChild(0).Get(), src->GetChild(0).Get());
  EXPECT_EQ(copied.GetChild(0)->parent, &copied);
  EXPECT_TRUE(copied.FindModel("Tail"));
  EXPECT_NE(copied.FindModel("Tail").Get(), src->FindModel("Tail").Get());
  EXPECT_EQ(copied.FindModel("Tail")->parent, copied.FindModel("Fish").Get());

  // With 0x800 set on the source, CopyFrom shares the source's children instead of copying them
  // and relinks them to the copying group.
  src->SetRenderFlags(0x800 | 0x4A);
  OGroupModel shared;
  shared.CopyFrom(src.Get());
  ASSERT_EQ(shared.GetChildCount(), 2u);
  EXPECT_EQ(shared.GetChild(1).Get(), src->GetChild(1).Get());
  EXPECT_EQ(src->GetChild(1)->parent, &shared);  // the last linker
}

TEST(GroupModel, RenderAppliesGroupStatesOnceAroundChildren) {
  FakeRenderer r;
  OGroupModel g;
  // FakeRenderer counts the calls made while it exists: the group's blend state is applied once
  // for the whole render, the child's material once, and statesOff is 0 afterwards.
  g.AddState(ORefPtr<O3DState>(new OBlend));
  ORefPtr<OModel> child(new OModel);
  MakeCube(child.Get());
  g.AddChild(child);
  g.Render();
  EXPECT_EQ(r.Count("SetBlend"), 1);
  EXPECT_EQ(r.Count("SetMaterial"), 1);
  EXPECT_EQ(g.statesOff, 0);
}

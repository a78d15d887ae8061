/*
 * Exercises the O3D scene node and the plane-mesh builder through gtest: aiming with LookAt,
 * LookAtWithUp and RotateToward, own-axis and parent-axis rotations, scaling, facing a viewer,
 * render-state push and pop reaching a fake renderer, and the vertex and face layout of
 * BuildPlaneMesh. Helpers at the top compare vectors within a tolerance and check that a node's
 * three axes form a right-handed orthonormal basis. A fixed-seed generator supplies the random
 * cases, so the aiming table covers the same 60 cases on every run. Each test builds its own
 * nodes; the only state shared between tests is the global gRenderer, which is expected to be null
 * until a FakeRenderer exists.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scene/o3d.h"
#include "scene/omodel.h"
#include "support/fake_renderer.h"

namespace {

// Compares component by component so that a failure names the axis that drifted; an eps of 0
// demands exact equality, which is used where a position must pass through unchanged.
void ExpectNear(const OVector3& v, const OVector3& w, float eps = 1e-5f) {
  EXPECT_NEAR(v.x, w.x, eps);
  EXPECT_NEAR(v.y, w.y, eps);
  EXPECT_NEAR(v.z, w.z, eps);
}

// Takes the node's axes as GetAxis 0 to 2 and requires unit lengths, zero pairwise dot products
// and X cross Y equal to Z; a left-handed frame passes the first six checks and fails only the
// last.
void ExpectRightHandedOrthonormal(const O3D& n, float eps = 1e-5f) {
  OVector3 x = n.GetAxis(0), y = n.GetAxis(1), z = n.GetAxis(2);
  EXPECT_NEAR(x.Length(), 1, eps);
  EXPECT_NEAR(y.Length(), 1, eps);
  EXPECT_NEAR(z.Length(), 1, eps);
  EXPECT_NEAR(DotProduct(x, y), 0, eps);
  EXPECT_NEAR(DotProduct(y, z), 0, eps);
  EXPECT_NEAR(DotProduct(x, z), 0, eps);
  ExpectNear(CrossProduct(x, y), z, eps);
}

// Linear congruential generator with a fixed seed: the same seed yields the same sequence on every
// run, so a failing aiming case can be reproduced.
struct Lcg {
  uint32_t s = 777;
  float Next(float lo, float hi) {
    s = s * 1664525u + 1013904223u;
    // Keeps the top 24 bits of the state and divides by 2^24, giving a fraction in [0, 1) that
    // maps onto [lo, hi); a fraction of 0.25 with Next(-20, 20) gives -20 + 40 * 0.25 = -10. Both
    // values fit a float exactly, so the result never rounds up to hi.
    return lo + (hi - lo) * static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
  }
  // Each component is drawn on its own, so the vector lies in a cube of half-width r, not in a
  // sphere.
  OVector3 Vec(float r) { return OVector3(Next(-r, r), Next(-r, r), Next(-r, r)); }
};

}  // namespace

// A default node has the identity matrix, is visible and draws no debug axes.
TEST(Node, Construction) {
  O3D n;
  EXPECT_TRUE(n.matrix == OMatrix());
  EXPECT_EQ(n.visible, 1);
  EXPECT_EQ(n.debugAxes, 0);
}

// For sixty random position and target pairs, each aiming method must keep the frame right-handed
// and orthonormal and point Z along the normalized direction to the target; LookAt must also leave
// the position exactly as it was.
TEST(Node, AimingTable) {
  Lcg rng;
  for (int i = 0; i < 60; ++i) {
    OVector3 pos = rng.Vec(20), target = rng.Vec(20);
    O3D a;
    a.SetPosition(pos);
    a.LookAt(target.x, target.y, target.z);
    ExpectRightHandedOrthonormal(a);
    OVector3 d = target - pos;
    d.Normalize();
    ExpectNear(a.GetAxis(2), d);
    EXPECT_GE(a.GetAxis(1).z, -1e-6f);  // Y leans to world up
    ExpectNear(a.GetPosition(), pos, 0);

    O3D b;
    b.SetPosition(pos);
    OVector3 up = rng.Vec(1);
    b.LookAtWithUp(target, up);
    ExpectRightHandedOrthonormal(b);
    ExpectNear(b.GetAxis(2), d);
    // LookAtWithUp is only required to keep Y from opposing the supplied up vector; that vector is
    // neither unit length nor perpendicular to the view.
    EXPECT_GE(DotProduct(b.GetAxis(1), up), -1e-5f);

    // RotateToward brings the direction dir (through the node's rotation) onto the target.
    O3D c;
    c.SetPosition(pos);
    c.RotateX(rng.Next(-3, 3));
    c.RotateZ(rng.Next(-3, 3));
    OVector3 dir = rng.Vec(1);
    OMatrix before = c.matrix;
    c.RotateToward(target.x, target.y, target.z, dir.x, dir.y, dir.z);
    // Express dir in the node's old frame, then see where the new frame puts it.
    OMatrix inv;
    // The turn is checked indirectly: pos + dir is carried into the old local frame and then
    // mapped by the new matrix, and subtracting pos leaves the direction dir now points in, which
    // must be the target direction.
    InvertOrthoMatrix(&inv, before);
    OVector3 local = inv * (pos + dir);
    OVector3 turned = c.matrix * local - pos;
    turned.Normalize();
    // The tolerance is looser here because the random turns and the inversion add float error.
    ExpectNear(turned, d, 2e-4f);
    ExpectRightHandedOrthonormal(c, 1e-4f);
  }
}

// Each degenerate input (target at the node's own position, a zero up vector, a zero direction)
// must leave the matrix exactly as it was rather than fill it with NaNs.
TEST(Node, AimingDegenerateCases) {
  O3D n;
  n.SetPosition(OVector3(1, 2, 3));
  n.RotateZ(0.5f);
  OMatrix before = n.matrix;
  n.LookAt(1, 2, 3);
  EXPECT_TRUE(n.matrix == before);
  n.LookAtWithUp(OVector3(1, 2, 3), OVector3(0, 0, 1));
  EXPECT_TRUE(n.matrix == before);
  n.LookAtWithUp(OVector3(5, 5, 5), OVector3(0, 0, 0));
  EXPECT_TRUE(n.matrix == before);
  n.RotateToward(1, 2, 3, 1, 0, 0);
  EXPECT_TRUE(n.matrix == before);
  n.RotateToward(9, 9, 9, 0, 0, 0);
  EXPECT_TRUE(n.matrix == before);

  // Straight up from a node whose Y is (0, 1, 0): Y becomes (0, -1, 0).
  O3D up;
  up.LookAt(0, 0, 10);
  ExpectNear(up.GetAxis(2), OVector3(0, 0, 1));
  ExpectNear(up.GetAxis(1), OVector3(0, -1, 0));
  ExpectRightHandedOrthonormal(up);
  // Up parallel to the view: X falls back on the node's current Y.
  O3D w;
  w.LookAtWithUp(OVector3(0, 0, 5), OVector3(0, 0, 1));
  ExpectRightHandedOrthonormal(w);
  ExpectNear(w.GetAxis(2), OVector3(0, 0, 1));
}

// Fixes the rotation conventions: parent rotations carry the position along with the axes, while
// own-axis rotations turn only the axes in place.
TEST(Node, RotationsAndScale) {
  const float h = kOPi / 2;
  O3D a;
  a.SetPosition(OVector3(1, 0, 0));
  // A quarter turn about the parent Z moves the position (1, 0, 0) to (0, 1, 0) and turns X the
  // same way.
  a.RotateParentZ(h);
  ExpectNear(a.GetPosition(), OVector3(0, 1, 0));
  ExpectNear(a.GetAxis(0), OVector3(0, 1, 0));

  O3D b;
  b.SetPosition(OVector3(1, 0, 0));
  // An own-axis quarter turn keeps the position at (1, 0, 0) while X goes to (0, 1, 0) and Y goes
  // to (-1, 0, 0).
  b.RotateZ(h);
  ExpectNear(b.GetPosition(), OVector3(1, 0, 0));
  ExpectNear(b.GetAxis(0), OVector3(0, 1, 0));
  ExpectNear(b.GetAxis(1), OVector3(-1, 0, 0));

  // Own-axis turns are right-handed; the parent Y turn goes the other way.
  O3D c;
  c.RotateX(h);
  ExpectNear(c.GetAxis(1), OVector3(0, 0, 1));
  O3D d;
  d.RotateY(h);
  ExpectNear(d.GetAxis(0), OVector3(0, 0, -1));
  O3D e;
  e.RotateParentY(h);
  ExpectNear(e.GetAxis(0), OVector3(0, 0, 1));
  O3D f;
  f.RotateParentX(h);
  ExpectNear(f.GetAxis(1), OVector3(0, 0, 1));

  // Rodrigues: zero axis does nothing, a full turn comes back, an axis turn matches RotateZ.
  O3D g;
  g.RotateX(0.3f);
  g.SetPosition(OVector3(4, 5, 6));
  OMatrix before = g.matrix;
  // A zero axis must be ignored instead of being normalized into NaNs.
  g.Rotate(1.0f, 0, 0, 0);
  EXPECT_TRUE(g.matrix == before);
  // The axis (1, 2, 3) has length sqrt(14), so a full turn returns to the start only if the axis
  // length does not scale the angle.
  g.Rotate(2 * kOPi, 1, 2, 3);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(g.matrix[i], before[i], 1e-5f);
  O3D r1, r2;
  // The axis (0, 0, 5) must give the same matrix as RotateZ, which again shows that the axis
  // length is ignored.
  r1.Rotate(0.7f, 0, 0, 5);
  r2.RotateZ(0.7f);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(r1.matrix[i], r2.matrix[i], 1e-6f);

  // RotateEuler turns the axes and keeps the position.
  O3D eu;
  eu.SetPosition(OVector3(1, 2, 3));
  eu.RotateEuler(OVector3(0.1f, 0.2f, 0.3f));
  OMatrix rot;
  rot.SetRotationEuler(OVector3(0.1f, 0.2f, 0.3f));
  // Only the first 12 entries are compared; the position is checked separately below.
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(eu.matrix[i], rot[i], 1e-6f);
  ExpectNear(eu.GetPosition(), OVector3(1, 2, 3), 0);

  // SetScale sets the lengths, keeps the directions.
  O3D s;
  s.matrix.SetColumn(0, OVector3(1, 0, 0));
  s.matrix.SetColumn(1, OVector3(0, 3, 0));
  s.matrix.SetColumn(2, OVector3(0, 0, 0.5f));
  // Axes of lengths 1, 3 and 0.5 all become length 2 along their old directions, so the scale is
  // set outright, not multiplied.
  s.SetScale(2, 2, 2);
  ExpectNear(s.GetAxis(0), OVector3(2, 0, 0));
  ExpectNear(s.GetAxis(1), OVector3(0, 2, 0));
  ExpectNear(s.GetAxis(2), OVector3(0, 0, 2));
  // A zero axis stays zero instead of turning into NaN.
  s.matrix.SetColumn(2, OVector3(0, 0, 0));
  s.SetScale(1, 1, 1);
  ExpectNear(s.GetAxis(2), OVector3(0, 0, 0), 0);

  O3D t;
  // Translate accumulates: (1, 2, 3) + (-1, 0, 1) = (0, 2, 4), checked exactly.
  t.Translate(1, 2, 3);
  t.Translate(-1, 0, 1);
  ExpectNear(t.GetPosition(), OVector3(0, 2, 4), 0);
}

// For modes 0, 1 and 2, FaceViewer must keep the axis lengths 2, 3 and 0.5. Mode 0 must point Z
// straight at the viewer, and mode 1 must keep Y on world up (0, 0, 1) with Z horizontal; mode 2
// is checked for lengths only.
TEST(Node, FaceViewerKeepsLengths) {
  O3D viewer;
  viewer.SetPosition(OVector3(3, -10, 4));
  viewer.LookAt(0, 0, 0);
  for (int mode = 0; mode < 3; ++mode) {
    O3D n;
    n.SetPosition(OVector3(1, 1, 0));
    n.RotateX(0.4f);
    n.SetScale(2, 3, 0.5f);
    n.FaceViewer(&viewer, mode);
    EXPECT_NEAR(n.GetAxis(0).Length(), 2, 1e-5f) << mode;
    EXPECT_NEAR(n.GetAxis(1).Length(), 3, 1e-5f) << mode;
    EXPECT_NEAR(n.GetAxis(2).Length(), 0.5f, 1e-5f) << mode;
    OVector3 z = n.GetAxis(2);
    z.Normalize();
    if (mode == 0) {
      OVector3 toViewer = viewer.GetPosition() - n.GetPosition();
      toViewer.Normalize();
      ExpectNear(z, toViewer);
    } else if (mode == 1) {
      OVector3 y = n.GetAxis(1);
      y.Normalize();
      ExpectNear(y, OVector3(0, 0, 1));
      EXPECT_NEAR(z.z, 0, 1e-6f);
    }
  }
  // Mode 1 with a viewer looking straight down: Z falls back on (0, -1, 0).
  O3D down;
  O3D n;
  n.FaceViewer(&down, 1);
  ExpectNear(n.GetAxis(2), OVector3(0, -1, 0));
  ExpectNear(n.GetAxis(0), OVector3(1, 0, 0));
}

// Render-state push and pop and debug-axis drawing must go through the global renderer, and must
// do nothing at all when no renderer exists.
TEST(Node, PushPopAndAxesReachTheRenderer) {
  {
    // No renderer: nothing happens, nothing crashes.
    ASSERT_EQ(gRenderer, nullptr);
    PushRenderState();
    PopRenderState();
  }
  FakeRenderer fake;
  PushRenderState();
  PopRenderState();
  // The push reaches the renderer as a call with arg 1 and the pop as a call with arg 0.
  ASSERT_EQ(fake.calls.size(), 2u);
  EXPECT_EQ(fake.calls[0].arg, 1);
  EXPECT_EQ(fake.calls[1].arg, 0);
  fake.Clear();

  O3D n;
  n.Render();  // no axes asked for
  EXPECT_TRUE(fake.calls.empty());
  n.debugAxes = 0x7F000200;
  n.Render();
  // With debug axes requested, Render must issue exactly this sequence of calls, and the texture
  // call must carry a null state.
  EXPECT_EQ(fake.Ops(), (std::vector<std::string>{"PushState", "SetTexture", "SetMaterial",
                                                  "ReapplyStates", "PushState"}));
  EXPECT_EQ(fake.calls[1].state, nullptr);
  EXPECT_EQ(fake.calls[4].arg, 0);
}

// A 2 by 2 plane with one cell: four corners in rows from the top-left, centred on the origin, all
// normals +Z, and v running from 1 on the top row to 0 on the bottom row.
TEST(PlaneMesh, OneCell) {
  OModel model;
  BuildPlaneMesh(&model, 2, 2, 1, 1, 1, 1);
  OModelGeometry* g = model.geometry;
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->vertexCount, 4);
  ASSERT_EQ(g->normalCount, 4);
  ASSERT_EQ(g->texCoordCount, 4);
  const OVector3 v[4] = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
  const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
  for (int k = 0; k < 4; ++k) {
    ExpectNear(g->vertices[k], v[k], 0);
    ExpectNear(g->normals[k], OVector3(0, 0, 1), 0);
    EXPECT_EQ(g->texCoords[k].u, uv[k][0]);
    EXPECT_EQ(g->texCoords[k].v, uv[k][1]);
  }
  ASSERT_EQ(g->groupCount, 1);
  ASSERT_EQ(g->groups[0].faceCount, 2);
  EXPECT_EQ(model.GetMaterialCount(), 1);
  // The cell splits into the counter-clockwise triangles (0, 2, 1) and (2, 3, 1), which share the
  // 2 to 1 diagonal; faces hold pointers into the shared arrays, so the checks compare addresses.
  const int want[2][3] = {{0, 2, 1}, {2, 3, 1}};
  for (int f = 0; f < 2; ++f)
    for (int c = 0; c < 3; ++c) {
      const OFace& face = g->groups[0].faces[f];
      EXPECT_EQ(face.vertices[c], g->vertices + want[f][c]);
      EXPECT_EQ(face.normals[c], g->normals + want[f][c]);
      EXPECT_EQ(face.texCoords[c], g->texCoords + want[f][c]);
    }
  EXPECT_TRUE(g->CornersInside());
}

TEST(PlaneMesh, GridAndDegenerateSizes) {
  OModel model;
  // A 6 by 4 plane with 3 by 2 cells, u repeated 2 times and v 4 times: (3 + 1) * (2 + 1) = 12
  // vertices and 3 * 2 * 2 = 12 triangles, spanning x from -3 to 3 and y from 2 to -2.
  BuildPlaneMesh(&model, 6, 4, 3, 2, 2, 4);
  OModelGeometry* g = model.geometry;
  ASSERT_EQ(g->vertexCount, 12);
  ASSERT_EQ(g->groups[0].faceCount, 12);
  ExpectNear(g->vertices[0], OVector3(-3, 2, 0), 1e-6f);
  ExpectNear(g->vertices[11], OVector3(3, -2, 0), 1e-6f);
  EXPECT_NEAR(g->texCoords[11].u, 2, 1e-6f);
  EXPECT_NEAR(g->texCoords[11].v, 0, 1e-6f);
  EXPECT_NEAR(g->texCoords[4].v, 2, 1e-6f);  // row 1: vRepeat - vRepeat / ny
  // Last cell (i 2, j 1): a = 6, b = 7, c = 10.
  const OFace& last = g->groups[0].faces[11];
  // The second triangle of that cell is (10, 11, 7), which follows the (2, 3, 1) pattern of the
  // one-cell plane.
  EXPECT_EQ(last.vertices[0], g->vertices + 10);
  EXPECT_EQ(last.vertices[1], g->vertices + 11);
  EXPECT_EQ(last.vertices[2], g->vertices + 7);
  EXPECT_TRUE(g->CornersInside());

  OModel empty;
  // Zero cells across may leave the geometry null or empty, and either is accepted; the null-model
  // call only has to return without crashing.
  BuildPlaneMesh(&empty, 2, 2, 0, 3, 1, 1);
  EXPECT_TRUE(empty.geometry == nullptr || empty.geometry->vertexCount == 0);
  BuildPlaneMesh(nullptr, 2, 2, 1, 1, 1, 1);

  OFace face;
  SetFaceTexCoords(&face, 1, 2, 3, 4, 5, 6);  // no coordinates to write: nothing happens
  OVector2 uv[3];
  for (int c = 0; c < 3; ++c) face.texCoords[c] = &uv[c];
  // The arguments are three (u, v) pairs, one per corner: (1, 2), (3, 4) and (5, 6).
  SetFaceTexCoords(&face, 1, 2, 3, 4, 5, 6);
  EXPECT_EQ(uv[2].u, 5);
  EXPECT_EQ(uv[1].v, 4);
}

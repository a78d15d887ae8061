/*
 * Tests a projector that is both a texture and a camera: its defaults, the texture-generation
 * planes it builds from frustum, position and viewport, the calls it sends to the renderer, and
 * its teardown. A FakeRenderer in scope records every renderer call, and tests that assert
 * gRenderer is null check the flag-only path. Until Create gives it an image, Enable sends
 * nothing, as WhatReachesTheRenderer shows.
 */
#include <gtest/gtest.h>

#include "foundation/orefptr.h"
#include "scene/omaterial.h"
#include "scene/oprojtexture.h"
#include "support/fake_renderer.h"

namespace {

// Texture coordinates of a world point through the generation planes.
void Project(const OMatrix& planes, const OVector3& p, float* s, float* t) {
  // Each plane is four consecutive floats, so row r dotted with (p, 1) gives the homogeneous
  // coordinate v[r], and dividing by v[3] gives s and t.
  float v[4];
  for (int row = 0; row < 4; ++row)
    v[row] = planes[4 * row] * p.x + planes[4 * row + 1] * p.y + planes[4 * row + 2] * p.z +
             planes[4 * row + 3];
  *s = v[0] / v[3];
  *t = v[1] / v[3];
}

// Counts destructor runs so the destruction test can tell one destruction from several.
int gDestroyed = 0;
struct CountedProjector : OProjTexture {
  ~CountedProjector() override { ++gDestroyed; }
};

}  // namespace

TEST(ProjTexture, Construction) {
  OProjTexture p;
  EXPECT_EQ(p.flags, 0x1000F00030ull);
  EXPECT_EQ(p.unit, 0);
  ASSERT_TRUE(p.texGenPlanes);
  ASSERT_TRUE(p.eyeMatrix);
  EXPECT_TRUE(*p.texGenPlanes == OMatrix());
  EXPECT_TRUE(*p.eyeMatrix == OMatrix());
  EXPECT_FALSE(p.textureMatrix);
  EXPECT_EQ(p.frustumWidth, 16);
  EXPECT_EQ(p.frustumHeight, 16);
  EXPECT_EQ(p.zNear, 60);
  EXPECT_EQ(p.zFar, 120);
  EXPECT_FALSE(p.orthographic);
  EXPECT_EQ(p.pbufferId, 0);
  EXPECT_TRUE(p.useCameraInverse);
  EXPECT_FALSE(p.image);
  p.Create(2, 64, 32, kTexFormatRGBA, true);
  ASSERT_TRUE(p.image);
  EXPECT_EQ(p.image->filter, 1);
  EXPECT_EQ(p.image->width, 64);
}

TEST(ProjTexture, PlanesMapTheViewVolumeOntoTheImage) {
  OProjTexture p;
  p.Create(2, 64, 64, kTexFormatRGB, false);
  // By the time Enable has run, a zero viewport has been replaced by the image size, 64 by 64, as
  // the next checks show.
  p.SetViewport(0, 0, 0, 0);
  p.SetFrustum(8, 6, 2, 50, true);
  p.SetPosition(OVector3(3, -20, 10));
  p.LookAt(0, 0, 0);
  p.Enable();  // no renderer: the planes are computed all the same
  EXPECT_EQ(p.viewportWidth, 64);
  EXPECT_EQ(p.viewportHeight, 64);
  const OVector3 eye = p.GetPosition(), fwd = -p.GetAxis(2), x = p.GetAxis(0), y = p.GetAxis(1);
  // The half-width at the near plane is 8 / 2 = 4 and grows as d / 2, so at d = 10 the corner lies
  // 20 right and 15 up of the axis. That corner maps to (1, 1), its mirror to (0, 0) and the axis
  // to (0.5, 0.5), at every depth.
  for (float d : {2.0f, 10.0f, 49.0f}) {
    float s, t;
    Project(*p.texGenPlanes, eye + fwd * d, &s, &t);
    EXPECT_NEAR(s, 0.5f, 1e-4f) << d;
    EXPECT_NEAR(t, 0.5f, 1e-4f) << d;
    const float hx = 4 * d / 2, hy = 3 * d / 2;  // half the volume at depth d
    Project(*p.texGenPlanes, eye + fwd * d + x * hx + y * hy, &s, &t);
    EXPECT_NEAR(s, 1, 1e-4f);
    EXPECT_NEAR(t, 1, 1e-4f);
    Project(*p.texGenPlanes, eye + fwd * d - x * hx - y * hy, &s, &t);
    EXPECT_NEAR(s, 0, 1e-4f);
    EXPECT_NEAR(t, 0, 1e-4f);
  }
  // A picture in the upper-right quarter of a larger image.
  p.SetViewport(32, 32, 32, 32);
  p.SetFrustum(8, 6, 2, 50, true);
  p.Apply();
  float s, t;
  // The axis point lands at the centre of a window that starts at 32 and is 32 wide: (32 + 16) /
  // 64 = 0.75 in both s and t.
  Project(*p.texGenPlanes, eye + fwd * 10, &s, &t);
  EXPECT_NEAR(s, 0.75f, 1e-4f);
  EXPECT_NEAR(t, 0.75f, 1e-4f);

  // Without planes the texture matrix takes the untransposed matrix.
  p.texGenPlanes.Reset(nullptr);
  p.textureMatrix.Reset(new OMatrix());
  p.Apply();
  OMatrix back;
  // Transposing back restores the row layout Project reads, so the same 0.75 shows that the
  // texture matrix carries the mapping the planes did.
  OMatrix::Transpose(&back, *p.textureMatrix);
  Project(back, eye + fwd * 10, &s, &t);
  EXPECT_NEAR(s, 0.75f, 1e-4f);
}

TEST(ProjTexture, WhatReachesTheRenderer) {
  FakeRenderer fake;
  // Distinct translations in slots 2 and 3 let the test tell which matrix the projector fetched
  // into eyeMatrix.
  fake.matrices[2].SetTranslation(OVector3(2, 2, 2));
  fake.matrices[3].SetTranslation(OVector3(3, 3, 3));
  OProjTexture p;
  p.Enable();  // no image: nothing at all
  EXPECT_TRUE(fake.calls.empty());
  p.Create(2, 16, 16, kTexFormatRGB, false);

  // zNear == zFar: matrices untouched, renderer not called.
  p.SetFrustum(16, 16, 5, 5, true);
  // With equal near and far planes Apply leaves the planes at identity and sends nothing.
  p.Apply();
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_TRUE(*p.texGenPlanes == OMatrix());

  p.SetFrustum(16, 16, 60, 120, true);
  p.Apply();
  EXPECT_EQ(fake.Ops(), (std::vector<std::string>{"GetMatrix", "SetTexture"}));
  // With useCameraInverse set the projector asks for matrix 3, and with it cleared for matrix 2,
  // as the next block checks.
  EXPECT_EQ(fake.calls[0].arg, 3);
  EXPECT_TRUE(*p.eyeMatrix == fake.matrices[3]);
  // The renderer receives the OTexture base address, which under multiple inheritance need not
  // equal &p, so the comparison casts first.
  EXPECT_EQ(fake.calls[1].state, static_cast<const void*>(static_cast<OTexture*>(&p)));

  fake.Clear();
  p.useCameraInverse = false;
  p.Apply();
  EXPECT_EQ(fake.calls[0].arg, 2);
  EXPECT_TRUE(*p.eyeMatrix == fake.matrices[2]);

  // Disabled: the plain texture.
  fake.Clear();
  p.Disable();
  EXPECT_EQ(fake.Ops(), std::vector<std::string>{"SetTexture"});
  EXPECT_FALSE(fake.calls[0].enabled);

  // Through the node's and the camera's slots too.
  fake.Clear();
  p.enabled = true;
  // Both the node's and the camera's Apply slots go to the texture operation, giving two
  // SetTexture calls and no SetCamera.
  static_cast<O3D&>(p).Apply();
  static_cast<OCamera&>(p).Apply();
  EXPECT_EQ(fake.Count("SetTexture"), 2);
  EXPECT_EQ(fake.Count("SetCamera"), 0);
}

TEST(ProjTexture, DestructionDeletesThePBufferOnceThroughAnyBase) {
  FakeRenderer fake;
  gDestroyed = 0;
  {
    // Five references through four different bases share one object, and leaving the scope
    // destroys it once and deletes pbuffer 7 once.
    ORefPtr<CountedProjector> p(new CountedProjector);
    p->pbufferId = 7;
    ORefPtr<OTexture> asTexture(p);
    ORefPtr<OCamera> asCamera(p);
    ORefPtr<O3D> asNode(p);
    ORefPtr<O3DState> asState(p);
    p.Reset(nullptr);
  }
  EXPECT_EQ(gDestroyed, 1);
  ASSERT_EQ(fake.Count("DeletePBuffer"), 1);
  EXPECT_EQ(fake.calls.back().arg, 7);
  {
    OProjTexture none;  // no pbuffer: nothing to delete
  }
  EXPECT_EQ(fake.Count("DeletePBuffer"), 1);
}

TEST(ProjTexture, NoRendererOnlyFlipsFlags) {
  ASSERT_EQ(gRenderer, nullptr);
  OProjTexture p;
  p.Create(2, 8, 8, kTexFormatRGB, false);
  OTexture t;
  OMaterial m;
  m.AddTexture(ORefPtr<OTexture>(new OTexture));
  O3DState* states[] = {&p, &t, &m};
  for (O3DState* s : states) {
    s->Disable();
    EXPECT_FALSE(s->enabled);
    s->Enable();
    EXPECT_TRUE(s->enabled);
    s->Apply();
    EXPECT_TRUE(s->enabled);
  }
  EXPECT_EQ(m.flags, 5);
  EXPECT_EQ(m.GetTexture(0)->unit, 0);
}

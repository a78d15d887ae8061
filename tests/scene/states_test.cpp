/*
 * Tests camera, light, fog and blend states and the camera's geometry. Enable or Disable changes a
 * state's flag and, while a FakeRenderer is alive, passes the state to one renderer operation;
 * with none, only the flag changes. The camera tests compare look-at, screen projection and pick
 * rays with reference matrices written independently and with the GLU functions. The viewports and
 * volumes come from a seeded generator, so every run sees the same cases.
 */
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>

#include "scene/oblend.h"
#include "scene/ocamera.h"
#include "scene/ofog.h"
#include "scene/olight.h"
#include "support/fake_renderer.h"

namespace {

void ExpectNear(const OVector3& v, const OVector3& w, float eps = 1e-5f) {
  EXPECT_NEAR(v.x, w.x, eps);
  EXPECT_NEAR(v.y, w.y, eps);
  EXPECT_NEAR(v.z, w.z, eps);
}

// A linear congruential generator with a fixed seed, so the random cases repeat from run to run.
// Next keeps the top 24 of the 32 state bits and divides by 2^24, which gives [0, 1) scaled to
// [lo, hi).
struct Lcg {
  uint32_t s = 4242;
  float Next(float lo, float hi) {
    s = s * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
  }
  OVector3 Vec(float r) { return OVector3(Next(-r, r), Next(-r, r), Next(-r, r)); }
};

// The view matrix the classic look-at helper builds (eye, centre, up),
// written out independently of the camera code, in doubles.
void ReferenceLookAt(const OVector3& eye, const OVector3& centre, const OVector3& up,
                     double out[16]) {
  // f is the unit forward direction, s = f × up is the unit right, and u = s × f is the true up.
  // These three are the rows of the rotation.
  double f[3] = {centre.x - eye.x, centre.y - eye.y, centre.z - eye.z};
  double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  for (double& c : f) c /= fl;
  double s[3] = {f[1] * up.z - f[2] * up.y, f[2] * up.x - f[0] * up.z, f[0] * up.y - f[1] * up.x};
  double sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  for (double& c : s) c /= sl;
  double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
  // The layout is column-major: m[0..2] is the first column (s0, u0, -f0), so row r of the
  // rotation sits at m[r], m[4 + r] and m[8 + r].
  double m[16] = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0, 0, 0, 0, 1};
  double e[3] = {eye.x, eye.y, eye.z};
  // The translation column is minus the rotated eye, so the eye itself maps to the origin.
  for (int r = 0; r < 3; ++r) m[12 + r] = -(m[r] * e[0] + m[4 + r] * e[1] + m[8 + r] * e[2]);
  for (int i = 0; i < 16; ++i) out[i] = m[i];
}

// glFrustum / glOrtho matrices for a symmetric volume.
void ReferenceProjection(double w, double h, double n, double f, bool ortho, double out[16]) {
  for (int i = 0; i < 16; ++i) out[i] = 0;
  // w and h are the full width and height of the volume at the near plane, so 2n / w scales its
  // edge to ±1. out[11] = -1 puts -z into w for the perspective divide.
  if (!ortho) {
    out[0] = 2 * n / w;
    out[5] = 2 * n / h;
    out[10] = -(f + n) / (f - n);
    out[11] = -1;
    out[14] = -2 * f * n / (f - n);
  } else {
    out[0] = 2 / w;
    out[5] = 2 / h;
    out[10] = -2 / (f - n);
    out[14] = -(f + n) / (f - n);
    out[15] = 1;
  }
}

}  // namespace

TEST(States, NoRendererOnlyFlipsFlags) {
  ASSERT_EQ(gRenderer, nullptr);
  OCamera cam;
  OLight light;
  OFog fog;
  OBlend blend;
  O3DState* states[] = {&cam, &light, &fog, &blend};
  for (O3DState* s : states) {
    EXPECT_FALSE(s->enabled);
    s->Enable();
    EXPECT_TRUE(s->enabled);
    s->Apply();
    s->Disable();
    EXPECT_FALSE(s->enabled);
  }
  // The qualified call skips virtual dispatch and runs the node's empty Apply, while the call
  // through an O3D reference dispatches virtually.
  cam.O3D::Apply();  // the node's Apply is empty
  static_cast<O3D&>(cam).Apply();
}

TEST(States, EachKindReachesItsOperationWithTheNewFlag) {
  FakeRenderer fake;
  OCamera cam;
  OLight light(3);
  OFog fog(0.25f);
  OBlend blend;
  cam.SetViewport(10, 20, 640, 480);
  cam.Enable();
  light.SetDiffuse(0.1f, 0.2f, 0.3f, 0.4f);
  light.Enable();
  fog.Enable();
  blend.SetSource(true, kBlendOne);
  // Disable on a state that was never enabled still calls the renderer, with enabled false.
  blend.Disable();
  // The light's Apply through an O3D reference reaches SetLight again, which gives the fifth call
  // and the second recorded light.
  static_cast<O3D&>(light).Apply();  // through the node's slot as well
  EXPECT_EQ(fake.Ops(),
            (std::vector<std::string>{"SetCamera", "SetLight", "SetFog", "SetBlend", "SetLight"}));
  EXPECT_EQ(fake.calls[0].state, static_cast<const void*>(static_cast<OCamera*>(&cam)));
  EXPECT_TRUE(fake.calls[0].enabled);
  EXPECT_TRUE(fake.calls[1].enabled);
  EXPECT_TRUE(fake.calls[2].enabled);
  EXPECT_FALSE(fake.calls[3].enabled);
  ASSERT_EQ(fake.cameras.size(), 1u);
  EXPECT_EQ(fake.cameras[0].viewportWidth, 640);
  EXPECT_EQ(fake.cameras[0].viewportY, 20);
  ASSERT_EQ(fake.lights.size(), 2u);
  EXPECT_EQ(fake.lights[0].index, 3);
  EXPECT_TRUE(fake.lights[0].diffuse == OColor4(0.1f, 0.2f, 0.3f, 0.4f));
  ASSERT_EQ(fake.fogs.size(), 1u);
  EXPECT_EQ(fake.fogs[0].density, 0.25f);
  ASSERT_EQ(fake.blends.size(), 1u);
  EXPECT_TRUE(fake.blends[0].source == (OBlendFactor{true, kBlendOne}));
  EXPECT_TRUE(fake.blends[0].destination == (OBlendFactor{false, kBlendOneMinusAlpha}));
}

TEST(States, Defaults) {
  OLight l9(9), lm(-5), l0;
  // Indices are not always kept as given: 9 gives 1 and 8 gives 0, while -5 and -1 both give -1.
  // The default light has a white ambient, but the light built from -5 has a grey one.
  EXPECT_EQ(l9.index, 1);
  EXPECT_EQ(lm.index, -1);
  EXPECT_TRUE(lm.ambient == OColor4(0.2f, 0.2f, 0.2f, 1));
  EXPECT_TRUE(l0.ambient == OColor4(1, 1, 1, 1));
  EXPECT_TRUE(l0.diffuse == OColor4(1, 1, 1, 1));
  EXPECT_TRUE(l0.specular == OColor4(0, 0, 0, 1));
  EXPECT_EQ(l0.spotCutoff, 180);
  EXPECT_EQ(l0.constantAttenuation, 1);
  EXPECT_EQ(l0.linearAttenuation, 0);
  EXPECT_EQ(l0.quadraticAttenuation, 0);
  EXPECT_EQ(l0.spotExponent, 0);
  EXPECT_FALSE(l0.positional);
  EXPECT_FALSE(l0.enabled);
  EXPECT_EQ(OLight(8).index, 0);
  EXPECT_EQ(OLight(-1).index, -1);

  OFog fog(0.7f);
  EXPECT_TRUE(fog.color == OColor4(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(fog.density, 0.7f);
  EXPECT_EQ(fog.mode, 1);
  EXPECT_EQ(fog.start, 1);
  EXPECT_EQ(fog.end, 5);
  EXPECT_FALSE(fog.enabled);

  OBlend blend;
  EXPECT_TRUE(blend.source == (OBlendFactor{false, 3}));
  EXPECT_TRUE(blend.destination == (OBlendFactor{false, 5}));
  EXPECT_FALSE(blend.enabled);

  OCamera cam;
  EXPECT_FALSE(cam.enabled);
  EXPECT_EQ(cam.fov, 60);
  // The default viewport is 800 by 600, so aspect starts at 800/600 with autoAspect on.
  EXPECT_EQ(cam.aspect, 800.0f / 600.0f);  // follows the viewport from the start
  EXPECT_EQ(cam.autoAspect, 1);
  EXPECT_EQ(cam.zNear, 1);
  EXPECT_EQ(cam.zFar, 1000);
  EXPECT_EQ(cam.clearFlags, 14);
  EXPECT_TRUE(cam.GetClearColor() == OColor4(0, 0, 0, 1));
  EXPECT_FALSE(cam.orthographic);
  EXPECT_EQ(cam.fovDriven, 1);
  EXPECT_TRUE(cam.matrix == OMatrix());
  int x, y, w, h;
  cam.GetViewport(&x, &y, &w, &h);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);

  // Copying a state copies the flag; the copy of a camera takes its node too.
  OCamera other;
  other.SetPosition(OVector3(1, 2, 3));
  other.enabled = true;
  // Assigning a camera copies the enabled flag and the node's position, and the tolerance of 0
  // demands exact equality.
  cam = other;
  EXPECT_TRUE(cam.enabled);
  ExpectNear(cam.GetPosition(), OVector3(1, 2, 3), 0);
}

TEST(Camera, SetterTable) {
  OCamera cam;
  cam.SetViewport(0, 0, 1024, 768);
  // With fov 60, frustumHeight = 2·tan(30°) ≈ 1.1547 and width = height × 1024/768 ≈ 1.5396.
  EXPECT_NEAR(cam.aspect, 1.3333f, 1e-4f);
  EXPECT_NEAR(cam.frustumHeight, 2 * std::tan(kOPi / 6), 1e-6f);
  EXPECT_NEAR(cam.frustumHeight, 1.1547f, 1e-4f);
  EXPECT_NEAR(cam.frustumWidth, cam.frustumHeight * cam.aspect, 1e-6f);

  // Aspect 0 turns autoAspect on and takes 1024/768 from the viewport, and a positive aspect such
  // as 2 turns it off. NaN is handled like 0. The last argument picks perspective, so false gives
  // orthographic.
  cam.SetPerspective(45, 0, 1, 100, true);
  EXPECT_EQ(cam.autoAspect, 1);
  EXPECT_NEAR(cam.aspect, 1024.0f / 768.0f, 1e-6f);
  cam.SetPerspective(45, 2, 1, 100, true);
  EXPECT_EQ(cam.autoAspect, 0);
  EXPECT_EQ(cam.aspect, 2);
  EXPECT_NEAR(cam.frustumHeight, 2 * std::tan(kOPi / 8), 1e-6f);
  cam.SetPerspective(45, std::nanf(""), 1, 100, false);
  EXPECT_EQ(cam.autoAspect, 1);
  EXPECT_TRUE(cam.orthographic);

  OCamera o;
  // SetFrustum derives fov from the height and the near plane: 2·atan((600 / 2) / 1) in degrees,
  // which is atan(300)·360/π.
  o.SetFrustum(800, 600, 1, 10, false);
  EXPECT_TRUE(o.orthographic);
  EXPECT_EQ(o.fovDriven, 0);
  EXPECT_EQ(o.autoAspect, 0);
  EXPECT_NEAR(o.fov, std::atan(300.0f) * 360 / kOPi, 1e-4f);
  EXPECT_NEAR(o.aspect, 800.0f / 600.0f, 1e-6f);
  float fw, fh, fn, ff;
  bool persp;
  o.GetFrustum(&fw, &fh, &fn, &ff, &persp);
  EXPECT_EQ(fw, 800);
  EXPECT_EQ(fh, 600);
  EXPECT_EQ(fn, 1);
  EXPECT_EQ(ff, 10);
  EXPECT_FALSE(persp);
  // Height 0: the aspect follows the viewport and the height follows the width.
  o.SetFrustum(16, 0, 1, 10, true);
  EXPECT_EQ(o.autoAspect, 1);
  // Height 0 gives 16 / (800/600) = 12. SetFov(90) then drives the height from the angle:
  // 2·tan(45°) = 2.
  EXPECT_NEAR(o.frustumHeight, 16 / (800.0f / 600.0f), 1e-4f);
  o.SetFov(90);
  EXPECT_EQ(o.fovDriven, 1);
  EXPECT_NEAR(o.frustumHeight, 2.0f, 1e-5f);

  // A viewport without height keeps the last aspect rather than infinity.
  OCamera z;
  z.SetViewport(0, 0, 640, 0);
  EXPECT_EQ(z.aspect, 800.0f / 600.0f);
  EXPECT_TRUE(std::isfinite(z.frustumWidth));

  OCamera zz;
  // With zNear equal to zFar the projection terms would divide by f - n = 0, and the screen matrix
  // comes out all zero. GetScreenMatrix returns a reference to screenMatrix itself.
  zz.SetPerspective(60, 0, 5, 5, true);
  OMatrix& sm = zz.GetScreenMatrix();
  EXPECT_EQ(&sm, &zz.screenMatrix);
  OMatrix zero;
  zero.SetZero();
  EXPECT_TRUE(sm == zero);
}

TEST(Camera, LookAtMatchesTheClassicViewMatrix) {
  Lcg rng;
  for (int i = 0; i < 40; ++i) {
    OVector3 eye = rng.Vec(50), target = rng.Vec(50);
    OCamera cam;
    cam.SetPosition(eye);
    cam.LookAt(target.x, target.y, target.z);
    OMatrix view;
    // cam.matrix places the camera in the world, so its inverse is the view matrix the reference
    // builds with +Z as up.
    InvertOrthoMatrix(&view, cam.matrix);
    double ref[16];
    ReferenceLookAt(eye, target, OVector3(0, 0, 1), ref);
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(view[k], ref[k], 2e-4) << k;
    // The same through LookAtWithUp.
    OCamera cam2;
    cam2.SetPosition(eye);
    cam2.LookAtWithUp(target, OVector3(0, 0, 1));
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(cam2.matrix[k], cam.matrix[k], 1e-4) << k;
  }
  // Straight down: X (1,0,0), Y (0,1,0), Z keeps pointing back (up).
  OCamera down;
  down.SetPosition(OVector3(0, 0, 10));
  // Looking straight down, the forward direction is parallel to the +Z up and their cross product
  // is zero. The camera then keeps X and Y as the world axes.
  down.LookAt(0, 0, 0);
  ExpectNear(down.GetAxis(0), OVector3(1, 0, 0));
  ExpectNear(down.GetAxis(1), OVector3(0, 1, 0));
  ExpectNear(down.GetAxis(2), OVector3(0, 0, 1));
  OMatrix before = down.matrix;
  // A target at the eye's own position gives no direction, and the matrix is left as it was.
  down.LookAt(0, 0, 10);
  EXPECT_TRUE(down.matrix == before);
}

TEST(Camera, ScreenMatrixAgreesWithGluProject) {
  Lcg rng;
  for (int i = 0; i < 40; ++i) {
    // Odd iterations test orthographic cameras, which pass height 0 so that the height follows the
    // viewport aspect.
    bool ortho = (i % 2) == 1;
    OCamera cam;
    int vx = static_cast<int>(rng.Next(0, 100)), vy = static_cast<int>(rng.Next(0, 100));
    int vw = static_cast<int>(rng.Next(200, 1200)), vh = static_cast<int>(rng.Next(200, 900));
    cam.SetViewport(vx, vy, vw, vh);
    if (ortho)
      cam.SetFrustum(rng.Next(10, 40), 0, rng.Next(0.5f, 2), rng.Next(50, 200), false);
    else
      cam.SetPerspective(rng.Next(30, 90), 0, rng.Next(0.5f, 2), rng.Next(50, 200), true);
    OVector3 eye = rng.Vec(30), target = rng.Vec(5);
    cam.SetPosition(eye);
    cam.LookAt(target.x, target.y, target.z);
    OMatrix s = cam.GetScreenMatrix();

    double model[16], proj[16];
    ReferenceLookAt(eye, target, OVector3(0, 0, 1), model);
    ReferenceProjection(cam.frustumWidth, cam.frustumHeight, cam.zNear, cam.zFar, ortho, proj);
    GLint viewport[4] = {vx, vy, vw, vh};
    for (int k = 0; k < 5; ++k) {
      // Points around the target, inside the volume.
      OVector3 p = target + rng.Vec(3);
      double wx, wy, wz;
      ASSERT_EQ(gluProject(p.x, p.y, p.z, model, proj, viewport, &wx, &wy, &wz), GL_TRUE);
      float h[4];
      // The screen matrix is read column-major: row r is s[r], s[4 + r], s[8 + r], s[12 + r].
      // Window x and y must match GLU to within 0.05 pixels, and depth to within 1e-3.
      for (int r = 0; r < 4; ++r) h[r] = s[r] * p.x + s[4 + r] * p.y + s[8 + r] * p.z + s[12 + r];
      EXPECT_NEAR(h[0] / h[3], wx, 0.05) << i;
      EXPECT_NEAR(h[1] / h[3], wy, 0.05) << i;
      EXPECT_NEAR(h[2] / h[3], wz, 1e-3) << i;
    }
  }
}

TEST(Camera, PickRay) {
  Lcg rng;
  for (int i = 0; i < 20; ++i) {
    OCamera cam;
    int vx = static_cast<int>(rng.Next(0, 50)), vy = static_cast<int>(rng.Next(0, 50));
    int vw = static_cast<int>(rng.Next(300, 1000)), vh = static_cast<int>(rng.Next(300, 800));
    cam.SetViewport(vx, vy, vw, vh);
    cam.SetPerspective(rng.Next(30, 90), 0, 1, 100, true);
    OVector3 eye = rng.Vec(20), target = rng.Vec(3);
    cam.SetPosition(eye);
    cam.LookAt(target.x, target.y, target.z);
    // Through the viewport's centre: straight ahead, -Z.
    float cx = vx + vw * 0.5f, cy = vy + vh * 0.5f;
    // The centre pixel must give the camera's -Z axis, its viewing direction.
    OVector3 centre = cam.GetPickRay(cx, cy);
    ExpectNear(centre, -cam.GetAxis(2), 1e-5f);

    // Through any pixel: the direction of un-projecting it (window y grows down).
    double model[16], proj[16];
    ReferenceLookAt(eye, target, OVector3(0, 0, 1), model);
    ReferenceProjection(cam.frustumWidth, cam.frustumHeight, cam.zNear, cam.zFar, false, proj);
    GLint viewport[4] = {vx, vy, vw, vh};
    float sx = vx + rng.Next(0, static_cast<float>(vw));
    float sy = vy + rng.Next(0, static_cast<float>(vh));
    // For example, with vy = 10 and vh = 300, sy = 10 becomes glY = 310 and sy = 310 becomes 10.
    double glY = 2.0 * vy + vh - sy;  // mirror about the viewport's centre line
    double fx, fy, fz;
    // Window depth 1 un-projects to the far plane, and the normalised direction from the eye to
    // that point is the expected ray.
    ASSERT_EQ(gluUnProject(sx, glY, 1.0, model, proj, viewport, &fx, &fy, &fz), GL_TRUE);
    OVector3 ref(static_cast<float>(fx) - eye.x, static_cast<float>(fy) - eye.y,
                 static_cast<float>(fz) - eye.z);
    ref.Normalize();
    ExpectNear(cam.GetPickRay(sx, sy), ref, 1e-3f);
  }
}

TEST(Camera, RenderDrawsOnlyWithARenderer) {
  OCamera cam;
  cam.Render();  // no renderer: nothing
  FakeRenderer fake;
  cam.Render();
  EXPECT_EQ(fake.Count("PushState"), 2);
  EXPECT_EQ(fake.Count("ReapplyStates"), 1);
  EXPECT_EQ(fake.calls.front().arg, 1);
  EXPECT_EQ(fake.calls.back().arg, 0);
}

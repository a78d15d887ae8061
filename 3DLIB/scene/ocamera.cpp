/*
 * Implements the camera's projection state and the geometry derived from it. Every setter stores
 * its inputs and then calls UpdateProjection, which keeps fov, aspect and the near-plane frustum
 * size consistent. fovDriven says whether the angle or the frustum size is the given quantity, and
 * autoAspect makes the aspect follow the viewport. GetPickRay and GetScreenMatrix read these
 * stored values together with the node matrix. Render draws the resulting view volume as GL lines.
 */
#include "scene/ocamera.h"

#include <GL/gl.h>

#include <cmath>

#include "render/orenderer.h"

// The trailing UpdateProjection replaces the 1.33 aspect with 800 / 600 ≈ 1.333, because
// autoAspect is on. With fov 60 and zNear 1 it also gives frustumHeight 2·tan(30°) ≈ 1.155 and
// frustumWidth ≈ 1.540.
OCamera::OCamera()
    : O3DState(false),
      O3D(),
      viewportWidth(800.0f),
      viewportHeight(600.0f),
      viewportX(0.0f),
      viewportY(0.0f),
      zNear(1.0f),
      zFar(1000.0f),
      fov(60.0f),
      aspect(1.33f),
      autoAspect(1),
      clearColor(0.0f, 0.0f, 0.0f, 1.0f),
      clearFlags(kClearColor | kClearDepth | kClearStencil),
      orthographic(false),
      frustumWidth(0.0f),
      frustumHeight(0.0f),
      fovDriven(1) {
  screenMatrix.SetIdentity();
  UpdateProjection();
}

OCamera::~OCamera() = default;

void OCamera::Apply() {
  if (gRenderer) gRenderer->SetCamera(this);
}

// Recomputing is needed because, under autoAspect, a new width or height changes the aspect and so
// the frustum.
void OCamera::SetViewport(int x, int y, int width, int height) {
  viewportX = static_cast<float>(x);
  viewportY = static_cast<float>(y);
  viewportWidth = static_cast<float>(width);
  viewportHeight = static_cast<float>(height);
  UpdateProjection();
}

void OCamera::GetViewport(int* x, int* y, int* width, int* height) const {
  if (x) *x = static_cast<int>(viewportX);
  if (y) *y = static_cast<int>(viewportY);
  if (width) *width = static_cast<int>(viewportWidth);
  if (height) *height = static_cast<int>(viewportHeight);
}

// Switches to frustum-driven mode, where the stored width is the given value and fov is derived
// from it. A tiny or NaN height leaves frustumHeight as it was; UpdateProjection then rebuilds it
// from width / aspect.
void OCamera::SetFrustum(float width, float height, float nearZ, float farZ, bool perspective) {
  fovDriven = 0;
  frustumWidth = width;
  if (height < 0.0001f || std::isnan(height)) {
    autoAspect = 1;
  } else {
    autoAspect = 0;
    frustumHeight = height;
  }
  zNear = nearZ;
  zFar = farZ;
  orthographic = !perspective;
  UpdateProjection();
}

// Switches to fov-driven mode, where UpdateProjection derives the frustum size at the near plane
// from the angle.
void OCamera::SetPerspective(float fovDegrees, float aspectRatio, float nearZ, float farZ,
                             bool perspective) {
  fovDriven = 1;
  fov = fovDegrees;
  zNear = nearZ;
  zFar = farZ;
  if (aspectRatio < 0.0001f || std::isnan(aspectRatio)) {
    autoAspect = 1;
  } else {
    autoAspect = 0;
    aspect = aspectRatio;
  }
  orthographic = !perspective;
  UpdateProjection();
}

// Keeps the current aspect mode and near plane; only the angle becomes the given quantity.
void OCamera::SetFov(float degrees) {
  fovDriven = 1;
  fov = degrees;
  UpdateProjection();
}

void OCamera::GetFrustum(float* width, float* height, float* nearZ, float* farZ,
                         bool* perspective) const {
  if (width) *width = frustumWidth;
  if (height) *height = frustumHeight;
  if (nearZ) *nearZ = zNear;
  if (farZ) *farZ = zFar;
  if (perspective) *perspective = !orthographic;
}

// In fov-driven mode, the height is 2·tan(half angle)·zNear. For example, fov 60, zNear 1 and
// aspect 1.5 give height 1.155 and width 1.732. In frustum-driven mode with a fixed aspect, width
// 2, height 1 and zNear 1 give fov = 2·atan(0.5) ≈ 53.13° and aspect 2.
void OCamera::UpdateProjection() {
  // A viewport without height (a minimised window) has no aspect: keep the last one.
  if (autoAspect && viewportHeight != 0.0f) aspect = viewportWidth / viewportHeight;
  if (fovDriven) {
    frustumHeight = 2.0f * std::tan(kOPi * fov / 360.0f) * zNear;
    frustumWidth = frustumHeight * aspect;
  } else {
    fov = std::atan(frustumHeight / (2.0f * zNear)) * 360.0f / kOPi;
    if (autoAspect)
      frustumHeight = frustumWidth / aspect;
    else
      aspect = frustumWidth / frustumHeight;
  }
}

// h is the viewport height that matches the aspect, and d is the pixel distance at which h spans
// the fov (1 when orthographic). The result is built in camera axes: X right, Y up, forward −Z.
// For example, with an 800x600 viewport at 0,0, aspect 4/3 and fov 90: h = 600 and d = 300. Pixel
// (400,300) gives −Z, and pixel (800,300) gives (1.333, 0, −1) normalised.
OVector3 OCamera::GetPickRay(float screenX, float screenY) const {
  float h = viewportWidth / aspect;
  float d = 1.0f;
  if (!orthographic) d = (h * 0.5f) / std::tan(fov * 0.5f * kOPi / 180.0f);
  // Window y grows downward, so the offset from the viewport centre is taken as viewportY −
  // screenY.
  float ry = (viewportY - screenY + viewportHeight * 0.5f) * (h / viewportHeight) / d;
  float rx = (screenX - viewportX - viewportWidth * 0.5f) / d;
  OVector3 r = GetAxis(0) * rx + GetAxis(1) * ry - GetAxis(2);
  return r.Normalize();
}

// The zero matrix is returned when the depth range or the frustum area is near zero, since the
// divisions below would blow up.
OMatrix& OCamera::GetScreenMatrix() {
  float dz = zFar - zNear;
  if (std::fabs(dz * frustumWidth * frustumHeight) <= 1e-5f) {
    screenMatrix.SetZero();
    return screenMatrix;
  }
  OMatrix p;
  p.SetZero();
  // OpenGL-style column-major layout: index 11 holds the −1 that puts −z into w for perspective
  // division. frustumWidth and frustumHeight are the full right−left and top−bottom spans.
  if (!orthographic) {
    p[0] = 2.0f * zNear / frustumWidth;
    p[5] = 2.0f * zNear / frustumHeight;
    p[10] = -(zNear + zFar) / dz;
    p[11] = -1.0f;
    p[14] = -2.0f * zNear * zFar / dz;
  } else {
    p[0] = 2.0f / frustumWidth;
    p[5] = 2.0f / frustumHeight;
    p[10] = -2.0f / dz;
    p[14] = -(zNear + zFar) / dz;
    p[15] = 1.0f;
  }
  // Maps the −1..1 range to viewport pixels and depth to 0..1.
  OMatrix v;
  v.SetZero();
  v[0] = viewportWidth / 2.0f;
  v[5] = viewportHeight / 2.0f;
  v[10] = 0.5f;
  v[12] = viewportWidth / 2.0f + viewportX;
  v[13] = viewportHeight / 2.0f + viewportY;
  v[14] = 0.5f;
  v[15] = 1.0f;
  OMatrix inv;
  InvertOrthoMatrix(&inv, matrix);
  // inv acts first, taking world points into the camera frame before projection and viewport.
  screenMatrix = v * p * inv;
  return screenMatrix;
}

void OCamera::RotateToward(float targetX, float targetY, float targetZ, float dirX, float dirY,
                           float dirZ) {
  O3D::RotateToward(targetX, targetY, targetZ, dirX, dirY, dirZ);
}

// zAxis points from the target to the camera, since the camera looks along −Z. u is world Z with
// its component along zAxis removed, so Y is world up made perpendicular to Z. u is exactly zero
// only when looking straight along world Z. The position column is left unchanged.
void OCamera::LookAt(float x, float y, float z) {
  OVector3 target(x, y, z);
  OVector3 pos = GetPosition();
  if (target == pos) return;
  OVector3 zAxis = pos - target;
  zAxis.Normalize();
  OVector3 u = OVector3(0, 0, 1) - zAxis * zAxis.z;
  OVector3 xAxis, yAxis;
  if (u == 0.0f) {
    xAxis.Set(1, 0, 0);
    yAxis.Set(0, 1, 0);
  } else {
    yAxis = u;
    yAxis.Normalize();
    xAxis = CrossProduct(yAxis, zAxis);
  }
  matrix.SetColumn(0, xAxis);
  matrix.SetColumn(1, yAxis);
  matrix.SetColumn(2, zAxis);
}

void OCamera::LookAtWithUp(const OVector3& target, const OVector3& up) {
  OVector3 pos = GetPosition();
  if (target == pos || up == 0.0f) return;
  // A camera looks along its -Z axis: its Z axis points away from the target.
  SetAxesFromZ(pos - target, up);
}

// By similar triangles, the far rectangle is the near one scaled by zFar / zNear. For example,
// near half-width 0.77 with near 1 and far 1000 gives 770. Orthographic volumes keep one size.
// Corners are moved into world space by the node matrix.
void OCamera::Render() {
  if (gRenderer == nullptr) return;
  // Corners of the near and far rectangles in the camera's frame (it looks along -Z).
  float nw = frustumWidth * 0.5f, nh = frustumHeight * 0.5f;
  float fw = nw, fh = nh;
  if (!orthographic && zNear != 0.0f) {
    fw = nw * zFar / zNear;
    fh = nh * zFar / zNear;
  }
  const float sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
  OVector3 nearC[4], farC[4];
  for (int i = 0; i < 4; ++i) {
    nearC[i] = matrix * OVector3(sx[i] * nw, sy[i] * nh, -zNear);
    farC[i] = matrix * OVector3(sx[i] * fw, sy[i] * fh, -zFar);
  }
  OVector3 pos = GetPosition();

  // Texture and material are cleared and the states reapplied so the lines draw untextured; the
  // push/pop pair restores the previous state.
  PushRenderState();
  gRenderer->SetTexture(nullptr);
  gRenderer->SetMaterial(nullptr);
  gRenderer->ReapplyStates();
  glEnable(GL_LINE_SMOOTH);
  glBegin(GL_LINES);
  glColor3f(1.0f, 0.0f, 0.0f);
  // Each pass emits three segments: a near edge, a far edge and the near-to-far edge, 12 red lines
  // in all.
  for (int i = 0; i < 4; ++i) {
    int j = (i + 1) % 4;
    glVertex3f(nearC[i].x, nearC[i].y, nearC[i].z);
    glVertex3f(nearC[j].x, nearC[j].y, nearC[j].z);
    glVertex3f(farC[i].x, farC[i].y, farC[i].z);
    glVertex3f(farC[j].x, farC[j].y, farC[j].z);
    glVertex3f(nearC[i].x, nearC[i].y, nearC[i].z);
    glVertex3f(farC[i].x, farC[i].y, farC[i].z);
  }
  glColor3f(1.0f, 1.0f, 1.0f);
  for (int i = 0; i < 4; ++i) {
    glVertex3f(pos.x, pos.y, pos.z);
    glVertex3f(nearC[i].x, nearC[i].y, nearC[i].z);
  }
  glEnd();
  glDisable(GL_LINE_SMOOTH);
  PopRenderState();
}

/*
 * Projects a texture from a camera's frame onto the scene: ComputeProjection builds the matrix
 * from world points to texture coordinates out of the view volume, the viewport and the inverse of
 * the projector's frame. Apply stores that matrix as texture generation planes or as a texture
 * matrix, takes the eye matrix from the renderer, and binds the texture.
 */
#include "scene/oprojtexture.h"

#include "render/orenderer.h"

OProjTexture::OProjTexture()
    : O3DState(true), O3D(), OCamera(), OTexture(kProjectorFlags), pbufferId(0), useCameraInverse(true) {
  flags = kProjectorFlags;
  unit = 0;
  texGenPlanes.Reset(new OMatrix());
  eyeMatrix.Reset(new OMatrix());
  SetFrustum(16.0f, 16.0f, 60.0f, 120.0f, true);
}

OProjTexture::~OProjTexture() {
  if (pbufferId != 0 && gRenderer) gRenderer->DeletePBuffer(pbufferId);
}

void OProjTexture::Create(int dimensions, int width, int height, int format, bool allocate) {
  OTexture::Create(dimensions, width, height, format, allocate);
  if (image) image->filter = 1;
}

bool OProjTexture::ComputeProjection(OMatrix* out, int imageWidth, int imageHeight) {
  const float n = zNear, f = zFar, w = frustumWidth, h = frustumHeight;
  // A near/far gap or frustum size below 0.0001 would divide by zero, so no matrix is made.
  if (!(f - n >= 0.0001f && w >= 0.0001f && h >= 0.0001f)) return false;
  OMatrix b;
  b.SetZero();
  b[0] = n / w;
  b[5] = n / h;
  // After division by q = -z, s = 0.5 + (n/w)·x/(-z): a near-plane point at x = w/2 lands on s =
  // 1.
  b[8] = -0.5f;
  b[9] = -0.5f;
  b[10] = -(n + f) / (f - n);
  b[11] = -1.0f;
  b[14] = -2.0f * n * f / (f - n);
  if (viewportWidth == 0.0f) {
    viewportX = 0.0f;
    viewportWidth = static_cast<float>(imageWidth);
  }
  if (viewportHeight == 0.0f) {
    viewportY = 0.0f;
    viewportHeight = static_cast<float>(imageHeight);
  }
  const float iw = static_cast<float>(imageWidth), ih = static_cast<float>(imageHeight);
  OMatrix s, t, inv;
  // A 256-pixel-wide viewport on a 512-pixel image scales s by 0.5; the zero z scale drops the r
  // coordinate.
  s.SetScaling(OVector3(viewportWidth / iw, viewportHeight / ih, 0.0f));
  t.SetTranslation(OVector3(viewportX / iw, viewportY / ih, 0.0f));
  InvertOrthoMatrix(&inv, matrix);
  *out = t * s * b * inv;
  return true;
}

void OProjTexture::Apply() {
  if (!image || image->width == 0 || image->height == 0) return;
  if (!enabled) {
    OTexture::Apply();
    return;
  }
  OMatrix m;
  if (!ComputeProjection(&m, image->width, image->height)) return;
  if (texGenPlanes)
    OMatrix::Transpose(texGenPlanes.Get(), m);
  else if (textureMatrix)
    *textureMatrix = m;
  if (gRenderer == nullptr) return;
  if (eyeMatrix)
    gRenderer->GetMatrix(eyeMatrix->m, useCameraInverse ? kMatrixView : kMatrixInverseModelView);
  gRenderer->SetTexture(this);
}

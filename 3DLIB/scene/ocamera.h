// The camera: a scene node and a render state at once. Its node frame says
// where it stands (it looks along its -Z axis); its state part holds the
// viewport, the clearing and the projection, which the renderer applies.
#pragma once

#include "scene/maths/omath.h"
#include "scene/o3d.h"
#include "scene/o3dstate.h"

// Bits of clearFlags.
enum OClearFlags {
  kClearColor = 2,
  kClearDepth = 4,
  kClearStencil = 8,
  kClearAccum = 16,
};

class OCamera : public virtual O3DState, public virtual O3D {
 public:
  OCamera();
  OCamera(const OCamera&) = default;
  OCamera& operator=(const OCamera&) = default;
  ~OCamera() override;

  // Hands the camera to the current renderer (nothing without one).
  void Apply() override;

  // Node overrides: the view volume as lines, and aiming that turns the -Z axis.
  void Render() override;
  void RotateToward(float targetX, float targetY, float targetZ, float dirX, float dirY,
                    float dirZ) override;
  // Points -Z at the target; straight up or down gives X = (1,0,0), Y = (0,1,0).
  void LookAt(float x, float y, float z) override;
  void LookAtWithUp(const OVector3& target, const OVector3& up) override;

  void SetClearColor(float r, float g, float b, float a) { clearColor.Set(r, g, b, a); }
  OColor4 GetClearColor() const { return clearColor; }
  void SetClearFlags(int flags) { clearFlags = flags; }
  int GetClearFlags() const { return clearFlags; }

  void SetViewport(int x, int y, int width, int height);
  // The stored floats, truncated.
  void GetViewport(int* x, int* y, int* width, int* height) const;
  // The view volume by its size at the near plane (perspective) or its full size.
  // A height below 0.0001 lets the aspect follow the viewport.
  void SetFrustum(float width, float height, float nearZ, float farZ, bool perspective);
  // The view volume by the full vertical angle in degrees; an aspect below
  // 0.0001 follows the viewport.
  void SetPerspective(float fovDegrees, float aspectRatio, float nearZ, float farZ,
                      bool perspective);
  void SetFov(float degrees);
  void GetFrustum(float* width, float* height, float* nearZ, float* farZ,
                  bool* perspective) const;
  void UpdateProjection();
  // The world direction through a window pixel (window y grows downward).
  OVector3 GetPickRay(float screenX, float screenY) const;
  // World to window coordinates: viewport * projection * inverse(node).
  // All zeros when the view volume is degenerate.
  OMatrix& GetScreenMatrix();

  OMatrix screenMatrix;
  float viewportWidth, viewportHeight, viewportX, viewportY;
  float zNear, zFar;
  float fov;  // degrees, full vertical angle
  float aspect;
  int autoAspect;
  OColor4 clearColor;
  int clearFlags;
  bool orthographic;
  float frustumWidth, frustumHeight;
  int fovDriven;
};

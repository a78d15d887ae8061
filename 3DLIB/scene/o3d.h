// The scene node: the local frame of every placed object (models, text,
// cameras, lights, the projected texture, the game's visual objects) with the
// operations that move, turn, scale and aim it, and its .krz persistence.
#pragma once

#include "scene/maths/omath.h"

class OChunkReader;
class OChunkWriter;
class OModel;
struct OFace;

class O3D {
 public:
  O3D();
  O3D(const O3D&) = default;
  O3D& operator=(const O3D&) = default;

  // Chunk 29: field 1 the matrix, field 2 the visible flag.
  virtual int Save(OChunkWriter* writer, const char* name);
  // Fields that are absent keep their current values.
  virtual int Load(OChunkReader* reader, int index);
  virtual ~O3D();
  virtual void Update(float dtMs);
  // Draws the debugging axes when debugAxes is non-zero and a renderer is current.
  virtual void Render();
  // Turns the three axes about an axis through the node (Rodrigues); a zero
  // axis does nothing. The position stays.
  virtual void Rotate(float angle, float axisX, float axisY, float axisZ);
  virtual void Translate(float x, float y, float z);
  // Sets the length of each axis vector.
  virtual void SetScale(float sx, float sy, float sz);
  // Turns the node so that what was direction dir now points at the target.
  virtual void RotateToward(float targetX, float targetY, float targetZ, float dirX, float dirY,
                            float dirZ);
  // Points the node's Z axis at the target, Y as close to world up as it gets.
  virtual void LookAt(float x, float y, float z);
  virtual void LookAtWithUp(const OVector3& target, const OVector3& up);
  // Empty here; the camera, the light and the projected texture apply their state.
  virtual void Apply();

  // Turns about the node's own axes; the position stays.
  void RotateX(float a);
  void RotateY(float a);
  void RotateZ(float a);
  // Turns about the parent's axes through the parent's origin (matrix =
  // R * matrix); the position turns too. RotateParentY turns in the sense of
  // OMatrix::SetRotationY, opposite to its X and Z twins.
  void RotateParentX(float a);
  void RotateParentY(float a);
  void RotateParentZ(float a);
  void RotateEuler(const OVector3& angles);
  // Billboard alignment: mode 0 faces the viewer upright along its Y axis,
  // mode 1 stands upright along world Z turned to the viewer's view direction.
  // The axis lengths are kept.
  void FaceViewer(const O3D* viewer, int mode);

  OVector3 GetPosition() const { return matrix.GetPosition(); }
  void SetPosition(const OVector3& p) { matrix.SetPosition(p); }
  OVector3 GetAxis(int i) const { return matrix.GetColumn(i); }
  // The model code's two scale setters, both through SetScale.
  void SetUniformScale(float s) { SetScale(s, s, s); }
  void SetScaleXYZ(float x, float y, float z) { SetScale(x, y, z); }

  OMatrix matrix;
  int visible;
  // Bits 8-15 axis length - 1, 16-23 line width - 1, 24-31 intensity * 255.
  int debugAxes;

 protected:
  // Sets the X, Y and Z axes (unit length) from a Z direction and an up
  // vector; an up along Z falls back to the current Y axis.
  void SetAxesFromZ(OVector3 zAxis, const OVector3& up);
  // The shared aiming steps, on this node's matrix.
  void TurnAxes(const OVector3& k, float angle);
  void RotateTowardImpl(const OVector3& target, const OVector3& dir);
};

// Push and pop one level of the current renderer's states; nothing without one.
void PushRenderState();
void PopRenderState();

// Fills the model with a flat grid in its XY plane, centred on its origin and
// facing +Z: (nx + 1) x (ny + 1) vertices row by row from the top left, one
// face group of 2 nx ny triangles, texture coordinates repeated uRepeat times
// across and vRepeat times up. Nothing happens for fewer than one cell.
void BuildPlaneMesh(OModel* model, float width, float height, int nx, int ny, float uRepeat,
                    float vRepeat);
// Writes the texture coordinates of a face's three corners (corners without
// texture coordinates are skipped).
void SetFaceTexCoords(OFace* face, float uA, float vA, float uB, float vB, float uC, float vC);

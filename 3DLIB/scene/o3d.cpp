/*
 * Keeps an O3D node's frame in matrix, its first three columns the axes and the fourth the
 * position, and edits it in place: turning axes about arbitrary, local or parent axes, aiming them
 * at targets or a viewer, rescaling and translating. Render draws the axes as lines when debugAxes
 * is set; Save and Load store the matrix and visible flag in one chunk; BuildPlaneMesh fills a
 * model with a flat textured grid.
 */
#include "scene/o3d.h"

#include <GL/gl.h>

#include <cmath>

#include "foundation/ochunk.h"
#include "render/orenderer.h"
#include "scene/omodel.h"

O3D::O3D() : visible(1), debugAxes(0) { matrix.SetIdentity(); }

O3D::~O3D() = default;

void O3D::Update(float /*dtMs*/) {}

void O3D::Apply() {}

void O3D::Render() {
  if (debugAxes == 0 || gRenderer == nullptr) return;
  unsigned bits = static_cast<unsigned>(debugAxes);
  float length = static_cast<float>(((bits >> 8) & 255u) + 1u);
  float width = static_cast<float>(((bits >> 16) & 255u) + 1u);
  float intensity = static_cast<float>((bits >> 24) & 255u) / 255.0f;

  PushRenderState();
  // Texture and material are cleared and states reapplied so the lines draw with plain vertex
  // colours, red, green and blue for axes 0, 1, 2.
  gRenderer->SetTexture(nullptr);
  gRenderer->SetMaterial(nullptr);
  gRenderer->ReapplyStates();
  glEnable(GL_LINE_SMOOTH);
  glLineWidth(width);
  OVector3 p = GetPosition();
  OVector3 ends[3] = {p + GetAxis(0) * length, p + GetAxis(1) * length, p + GetAxis(2) * length};
  glBegin(GL_LINES);
  for (int i = 0; i < 3; ++i) {
    glColor3f(i == 0 ? intensity : 0.0f, i == 1 ? intensity : 0.0f, i == 2 ? intensity : 0.0f);
    glVertex3f(p.x, p.y, p.z);
    glVertex3f(ends[i].x, ends[i].y, ends[i].z);
  }
  glEnd();
  glDisable(GL_LINE_SMOOTH);
  PopRenderState();
}

void O3D::TurnAxes(const OVector3& k, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  for (int i = 0; i < 3; ++i) {
    OVector3 v = matrix.GetColumn(i);
    // Rodrigues' rotation of each axis column by angle about unit k; the position column is
    // untouched.
    OVector3 r = v * c + CrossProduct(k, v) * s + k * (DotProduct(k, v) * (1.0f - c));
    matrix.SetColumn(i, r);
  }
}

void O3D::Rotate(float angle, float axisX, float axisY, float axisZ) {
  OVector3 k(axisX, axisY, axisZ);
  if (k == 0.0f) return;
  k.Normalize();
  TurnAxes(k, angle);
}

void O3D::Translate(float x, float y, float z) {
  matrix[12] += x;
  matrix[13] += y;
  matrix[14] += z;
}

void O3D::SetScale(float sx, float sy, float sz) {
  const float want[3] = {sx, sy, sz};
  for (int i = 0; i < 3; ++i) {
    OVector3 axis = matrix.GetColumn(i);
    float len = axis.Length();
    // A zero axis has no direction to scale along; it stays as it is.
    if (len == 0.0f) continue;
    // Example: axis (0, 2, 0) with sy = 3 becomes (0, 3, 0), direction kept.
    matrix.SetColumn(i, axis * (want[i] / len));
  }
}

void O3D::RotateTowardImpl(const OVector3& target, const OVector3& dir) {
  OVector3 pos = GetPosition();
  if (target == pos || dir == 0.0f) return;
  OVector3 d = target - pos;
  // Turning by the angle between dir and d about dir × d carries dir onto the target direction;
  // when they are parallel the cross product is zero and Normalize makes k (1, 0, 0).
  OVector3 k = CrossProduct(dir, d);
  k.Normalize();
  float angle = AngleBetween(d, dir);
  TurnAxes(k, angle);
}

void O3D::RotateToward(float targetX, float targetY, float targetZ, float dirX, float dirY,
                       float dirZ) {
  RotateTowardImpl(OVector3(targetX, targetY, targetZ), OVector3(dirX, dirY, dirZ));
}

void O3D::LookAt(float x, float y, float z) {
  OVector3 target(x, y, z);
  OVector3 pos = GetPosition();
  if (target == pos) return;
  OVector3 zAxis = target - pos;
  zAxis.Normalize();
  // World up (0, 0, 1) with its part along the new Z removed gives Y; looking straight up or down
  // leaves it zero, and the current Y axis, negated, stands in.
  OVector3 u = OVector3(0, 0, 1) - zAxis * zAxis.z;
  OVector3 yAxis;
  if (u == 0.0f) {
    yAxis = -GetAxis(1);
  } else {
    yAxis = u;
    yAxis.Normalize();
  }
  // Y × Z gives X, keeping the frame right-handed.
  OVector3 xAxis = CrossProduct(yAxis, zAxis);
  matrix.SetColumn(0, xAxis);
  matrix.SetColumn(1, yAxis);
  matrix.SetColumn(2, zAxis);
}

void O3D::LookAtWithUp(const OVector3& target, const OVector3& up) {
  OVector3 pos = GetPosition();
  if (target == pos || up == 0.0f) return;
  SetAxesFromZ(target - pos, up);
}

void O3D::SetAxesFromZ(OVector3 zAxis, const OVector3& up) {
  zAxis.Normalize();
  OVector3 xAxis = CrossProduct(up, zAxis);
  // An up nearly parallel to Z gives a tiny cross product, so the current Y axis replaces it.
  if (xAxis.LengthSquared() < 1e-5f) {
    xAxis = CrossProduct(GetAxis(1), zAxis);
    xAxis.Normalize();
  } else {
    xAxis /= xAxis.Length();
  }
  OVector3 yAxis = CrossProduct(zAxis, xAxis);
  matrix.SetColumn(0, xAxis);
  matrix.SetColumn(1, yAxis);
  matrix.SetColumn(2, zAxis);
}

void O3D::RotateX(float a) {
  float c = std::cos(a), s = std::sin(a);
  OVector3 y = GetAxis(1), z = GetAxis(2);
  // Each RotateX/Y/Z turns the other two axes right-handed about the node's own axis, as matrix *
  // Rx(a) would for X; position is kept.
  matrix.SetColumn(1, y * c + z * s);
  matrix.SetColumn(2, y * -s + z * c);
}

void O3D::RotateY(float a) {
  float c = std::cos(a), s = std::sin(a);
  OVector3 x = GetAxis(0), z = GetAxis(2);
  matrix.SetColumn(0, x * c - z * s);
  matrix.SetColumn(2, x * s + z * c);
}

void O3D::RotateZ(float a) {
  float c = std::cos(a), s = std::sin(a);
  OVector3 x = GetAxis(0), y = GetAxis(1);
  matrix.SetColumn(0, x * c + y * s);
  matrix.SetColumn(1, x * -s + y * c);
}

void O3D::RotateParentX(float a) {
  OMatrix r;
  r.SetRotationX(a);
  // Left-multiplying turns axes and position alike about the parent's axis through the parent's
  // origin.
  matrix = r * matrix;
}

void O3D::RotateParentY(float a) {
  OMatrix r;
  r.SetRotationY(a);
  matrix = r * matrix;
}

void O3D::RotateParentZ(float a) {
  OMatrix r;
  r.SetRotationZ(a);
  matrix = r * matrix;
}

void O3D::RotateEuler(const OVector3& angles) {
  OMatrix r;
  r.SetRotationEuler(angles);
  // Only the axes are turned; r has no translation, so each product is a pure rotation and the
  // position stays.
  for (int i = 0; i < 3; ++i) matrix.SetColumn(i, r * GetAxis(i));
}

void O3D::FaceViewer(const O3D* viewer, int mode) {
  if (viewer == nullptr || (mode != 0 && mode != 1)) return;  // other modes only rescale
  float lengths[3] = {GetAxis(0).Length(), GetAxis(1).Length(), GetAxis(2).Length()};
  OVector3 x, y, z;
  if (mode == 0) {
    // Mode 0: Z points at the viewer and Y is the viewer's Y made perpendicular to it; the saved
    // lengths carry the old scale onto the new unit axes.
    z = viewer->GetPosition() - GetPosition();
    z.Normalize();
    OVector3 vy = viewer->GetAxis(1);
    y = vy - z * DotProduct(vy, z);
    if (y == 0.0f) {
      x.Set(1, 0, 0);
      y.Set(0, 1, 0);
    } else {
      y.Normalize();
      x = CrossProduct(y, z);
    }
  } else {
    // Mode 1: Y is held to world up and Z is the viewer's Z with its vertical part removed, so the
    // node turns only about the vertical.
    y.Set(0, 0, 1);
    OVector3 vz = viewer->GetAxis(2);
    z = vz - y * DotProduct(vz, y);
    if (z == 0.0f) {
      z.Set(0, -1, 0);
      x.Set(1, 0, 0);
    } else {
      z.Normalize();
      x = CrossProduct(y, z);
    }
  }
  matrix.SetColumn(0, x * lengths[0]);
  matrix.SetColumn(1, y * lengths[1]);
  matrix.SetColumn(2, z * lengths[2]);
}

void PushRenderState() {
  if (gRenderer) gRenderer->PushState(true);
}

void PopRenderState() {
  if (gRenderer) gRenderer->PushState(false);
}

int O3D::Save(OChunkWriter* writer, const char* name) {
  writer->BeginChunk(kChunkClassO3D, name, this);
  // The matrix goes in as field 1 and visible as field 2; Load looks them up under the same types
  // and numbers.
  writer->WriteField64(kChunkMatrix, 1, matrix.m, 1);
  writer->WriteField4(kChunkInt, 2, &visible, 1);
  return writer->EndChunk();
}

int O3D::Load(OChunkReader* reader, int index) {
  // A missing chunk returns 0 with the node unchanged; a missing field keeps its old value.
  if (!reader->BeginChunk(kChunkClassO3D, index, this)) return 0;
  int count = 0;
  if (reader->FindField(kChunkMatrix, 1, &count) > 0) {
    OMatrix m = matrix;  // a stored size that does not convert leaves it as it was
    if (reader->ReadField64(m.m, 1) == 1) matrix = m;
  }
  if (reader->FindField(kChunkInt, 2, &count) > 0) {
    int v = 0;
    if (reader->ReadField4(&v, 1) == 1) visible = v;
  }
  return reader->EndChunk();
}

void SetFaceTexCoords(OFace* face, float uA, float vA, float uB, float vB, float uC, float vC) {
  if (face == nullptr) return;
  const float uv[3][2] = {{uA, vA}, {uB, vB}, {uC, vC}};
  for (int c = 0; c < 3; ++c)
    if (face->texCoords[c]) face->texCoords[c]->Set(uv[c][0], uv[c][1]);
}

void BuildPlaneMesh(OModel* model, float width, float height, int nx, int ny, float uRepeat,
                    float vRepeat) {
  // A grid without cells has no faces (and nothing to divide by); huge grids
  // are refused before their counts overflow.
  if (model == nullptr || nx < 1 || ny < 1 || nx > 4096 || ny > 4096) return;
  const int n = (nx + 1) * (ny + 1);
  model->Create(n, n, n, 1);
  OModelGeometry* g = model->geometry;
  // The model is checked after Create, so a failed or short allocation returns before any write.
  if (g == nullptr || g->vertexCount != n || g->groupCount < 1) return;
  auto uOf = [&](int i) { return static_cast<float>(i) * uRepeat / static_cast<float>(nx); };
  auto vOf = [&](int j) { return vRepeat - static_cast<float>(j) * vRepeat / static_cast<float>(ny); };
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      const int k = j * (nx + 1) + i;
      // Vertices lie in the XY plane centred on the origin, row j = 0 at y = height / 2, with v at
      // vRepeat there and 0 on the bottom row.
      g->vertices[k].Set(static_cast<float>(i) * width / static_cast<float>(nx) - width / 2,
                         height / 2 - static_cast<float>(j) * height / static_cast<float>(ny), 0.0f);
      g->normals[k].Set(0.0f, 0.0f, 1.0f);
      g->texCoords[k].Set(uOf(i), vOf(j));
    }
  OFaceGroup& group = g->groups[0];
  group.SetFaceCount(2 * nx * ny);
  int f = 0;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int a = j * (nx + 1) + i, b = a + 1, c = (j + 1) * (nx + 1) + i;
      OFace* first = &group.faces[f++];
      // Each cell gives two triangles wound counterclockwise seen from +Z. Example: nx = ny = 1,
      // width = height = 2 puts vertices 0..3 at (-1, 1), (1, 1), (-1, -1), (1, -1); the faces are
      // (0, 2, 1) and (2, 3, 1).
      g->SetFace(first, a, c, b);
      SetFaceTexCoords(first, uOf(i), vOf(j), uOf(i), vOf(j + 1), uOf(i + 1), vOf(j));
      OFace* second = &group.faces[f++];
      g->SetFace(second, c, c + 1, b);
      SetFaceTexCoords(second, uOf(i), vOf(j + 1), uOf(i + 1), vOf(j + 1), uOf(i + 1), vOf(j));
    }
}

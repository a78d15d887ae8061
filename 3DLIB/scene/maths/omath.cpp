/*
 * Implements the out-of-line vector, matrix and quaternion operations: normalising, angle measure,
 * column-major products and builders, inversion of node frames, quaternion–matrix conversion,
 * slerp and power-of-two rounding. Every matrix entry is read as m[row + 4 * column], so builders
 * write columns and products combine them in that layout.
 */
#include "scene/maths/omath.h"

#include <cmath>
#include <cstring>

float OVector3::Length() const { return std::sqrt(LengthSquared()); }

OVector3& OVector3::Normalize() {
  float len = std::sqrt(x * x + y * y + z * z);
  if (len == 0.0f) return Set(1.0f, 0.0f, 0.0f);
  x /= len;
  y /= len;
  z /= len;
  return *this;
}

float AngleBetween(const OVector3& a, const OVector3& b) {
  float d = a.LengthSquared() * b.LengthSquared();
  if (!(d > 0.0f)) return 0.0f;
  float c = DotProduct(a, b) / std::sqrt(d);
  // Rounding can push c just past ±1, where acos gives NaN. Example: a = (1,0,0), b = (2,0,0)
  // gives d = 4, c = 2 / 2 = 1, so 0.
  if (c >= 1.0f) return 0.0f;
  if (c <= -1.0f) return kOPi;
  return std::acos(c);
}

OMatrix::OMatrix(const float* values) { std::memcpy(m, values, sizeof m); }

OMatrix& OMatrix::SetZero() {
  for (float& v : m) v = 0.0f;
  return *this;
}

OMatrix& OMatrix::SetIdentity() {
  SetZero();
  m[0] = m[5] = m[10] = m[15] = 1.0f;
  return *this;
}

OMatrix OMatrix::operator*(const OMatrix& b) const {
  OMatrix r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0.0f;
      // Entry (row, c) of this * b sums this(row, k) * b(k, c) over k, both read column-major.
      for (int k = 0; k < 4; ++k) s += m[row + 4 * k] * b.m[k + 4 * c];
      r.m[row + 4 * c] = s;
    }
  return r;
}

OVector3 operator*(const OMatrix& m, const OVector3& p) {
  const float* a = m.m;
  return OVector3(a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12],
                  a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13],
                  a[2] * p.x + a[6] * p.y + a[10] * p.z + a[14]);
}

OMatrix& OMatrix::SetRotationX(float a) {
  float c = std::cos(a), s = std::sin(a);
  SetZero();
  m[0] = 1.0f;
  m[5] = c;
  m[6] = s;
  m[9] = -s;
  m[10] = c;
  m[15] = 1.0f;
  return *this;
}

OMatrix& OMatrix::SetRotationY(float a) {
  float c = std::cos(a), s = std::sin(a);
  SetZero();
  m[0] = c;
  m[2] = s;
  m[5] = 1.0f;
  m[8] = -s;
  m[10] = c;
  m[15] = 1.0f;
  return *this;
}

OMatrix& OMatrix::SetRotationZ(float a) {
  float c = std::cos(a), s = std::sin(a);
  SetZero();
  m[0] = c;
  m[1] = s;
  m[4] = -s;
  m[5] = c;
  m[10] = 1.0f;
  m[15] = 1.0f;
  return *this;
}

OMatrix& OMatrix::SetRotationEuler(const OVector3& angles) {
  float ca = std::cos(angles.x), sa = std::sin(angles.x);
  float cb = std::cos(angles.y), sb = std::sin(angles.y);
  float cc = std::cos(angles.z), sc = std::sin(angles.z);
  m[0] = cb * cc;
  m[1] = ca * sc + sa * sb * cc;
  m[2] = sa * sc - ca * sb * cc;
  m[3] = 0.0f;
  m[4] = -cb * sc;
  m[5] = ca * cc - sa * sb * sc;
  m[6] = sa * cc + ca * sb * sc;
  m[7] = 0.0f;
  m[8] = sb;
  m[9] = -sa * cb;
  m[10] = ca * cb;
  m[11] = 0.0f;
  m[12] = m[13] = m[14] = 0.0f;
  m[15] = 1.0f;
  return *this;
}

OMatrix& OMatrix::SetTranslation(const OVector3& p) {
  SetIdentity();
  m[12] = p.x;
  m[13] = p.y;
  m[14] = p.z;
  return *this;
}

OMatrix& OMatrix::SetScaling(const OVector3& s) {
  SetZero();
  m[0] = s.x;
  m[5] = s.y;
  m[10] = s.z;
  m[15] = 1.0f;
  return *this;
}

void OMatrix::Transpose(OMatrix* out, const OMatrix& src) {
  OMatrix t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t.m[c + 4 * r] = src.m[r + 4 * c];
  *out = t;
}

void InvertOrthoMatrix(OMatrix* out, const OMatrix& src) {
  OMatrix r;
  OVector3 pos = src.GetPosition();
  for (int i = 0; i < 3; ++i) {
    OVector3 axis = src.GetColumn(i);
    float l2 = axis.LengthSquared();
    // With perpendicular axes, row i of the inverse is axis i over its squared length, and its
    // translation is minus pos dotted with that row. Example: X axis (2,0,0) at (4,0,0) gives m[0]
    // = 0.5, m[12] = -8 / 4 = -2, taking (4,0,0) back to 0.
    r.m[i + 0] = axis.x / l2;
    r.m[i + 4] = axis.y / l2;
    r.m[i + 8] = axis.z / l2;
    r.m[i + 12] = -DotProduct(pos, axis) / l2;
  }
  r.m[3] = r.m[7] = r.m[11] = 0.0f;
  r.m[15] = 1.0f;
  *out = r;
}

void OQuaternion::ToMatrix(OMatrix* out) const {
  float* m = out->m;
  // Every term is quadratic in the components, so a non-unit quaternion yields the rotation scaled
  // by its squared length.
  m[0] = w * w + x * x - y * y - z * z;
  m[1] = 2 * x * y + 2 * w * z;
  m[2] = 2 * x * z - 2 * w * y;
  m[4] = 2 * x * y - 2 * w * z;
  m[5] = w * w - x * x + y * y - z * z;
  m[6] = 2 * y * z + 2 * w * x;
  m[8] = 2 * x * z + 2 * w * y;
  m[9] = 2 * y * z - 2 * w * x;
  m[10] = w * w - x * x - y * y + z * z;
}

OQuaternion& OQuaternion::FromMatrix(const OMatrix& mat) {
  const float* m = mat.m;
  float trace = m[0] + m[5] + m[10];
  // With trace >= 0, s = sqrt(trace + 1) >= 1 and w >= 0.5, so g = 1 / (4w) stays bounded; for a
  // ToMatrix result m[6] - m[9] equals 4wx.
  if (trace >= 0.0f) {
    float s = std::sqrt(trace + 1.0f);
    w = s / 2;
    float g = 0.25f / w;
    x = (m[6] - m[9]) * g;
    y = (m[8] - m[2]) * g;
    z = (m[1] - m[4]) * g;
    return *this;
  }
  // Otherwise the component with the largest diagonal entry is solved first, j and k following
  // cyclically. Example: a half turn about Z has diagonal (-1, -1, 1), so i = 2, s = 2, z = 1, w =
  // 0.
  int i = 0;
  if (m[5] > m[0]) i = 1;
  if (m[10] > m[i * 5]) i = 2;
  int j = (i + 1) % 3, k = (j + 1) % 3;
  auto M = [m](int r, int c) { return m[r + 4 * c]; };
  float q[3];
  float s = std::sqrt(M(i, i) - M(j, j) - M(k, k) + 1.0f);
  float g = 0.5f / s;
  q[i] = s / 2;
  q[j] = (M(j, i) + M(i, j)) * g;
  q[k] = (M(k, i) + M(i, k)) * g;
  w = (M(k, j) - M(j, k)) * g;
  x = q[0];
  y = q[1];
  z = q[2];
  return *this;
}

OQuaternion OQuaternion::Slerp(const OQuaternion& a, const OQuaternion& b, float t) {
  float c = DotProduct(a, b);
  float sign = 1.0f;
  // A negative dot means -b is the nearer rotation, so b's weight is negated to take the shorter
  // arc.
  if (c < 0.0f) {
    c = -c;
    sign = -1.0f;
  }
  if (c > 1.0f) c = 1.0f;
  float theta = std::acos(c);
  float st = std::sin(theta);
  float wa, wb;
  if (std::fabs(st) >= 1e-5f) {
    wb = sign * std::sin(theta * t) / st;
    wa = std::sin((1.0f - t) * theta) / st;
  } else {
    wb = sign * t;
    wa = 1.0f - t;
  }
  return OQuaternion(wa * a.w + wb * b.w, wa * a.x + wb * b.x, wa * a.y + wb * b.y,
                     wa * a.z + wb * b.z);
}

int NextPowerOfTwo(int n) {
  // Beyond 2^30 the next power would overflow int. Example: 5 doubles 1, 2, 4 to 8; 8 stays 8.
  if (n <= 0 || n > (1 << 30)) return 0;
  int p = 1;
  while (p < n) p <<= 1;
  return p;
}

int PowerOfTwoFloor(int n) {
  if (n <= 0) return 0;
  int p = 1;
  while (p <= n / 2) p <<= 1;
  return p;
}

// Value types of the 3D library: vectors, colours, quaternions and the
// column-major 4x4 matrix, with the free operations on them.
//
// Plain values: copied freely, no virtual operations, nothing allocates.
// The world is Z-up; angles are in radians; everything is single precision.
#pragma once

#include <cstdint>

struct OMatrix;

// A point or a direction.
struct OVector3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;

  OVector3() = default;
  OVector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

  OVector3& Set(float ax, float ay, float az) {
    x = ax;
    y = ay;
    z = az;
    return *this;
  }
  OVector3& operator+=(const OVector3& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  OVector3& operator-=(const OVector3& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  OVector3& operator*=(const float& s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  OVector3& operator/=(const float& s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }
  float LengthSquared() const { return x * x + y * y + z * z; }
  float Length() const;
  // Unit length; a zero vector becomes (1, 0, 0).
  OVector3& Normalize();
};

// A texture coordinate.
struct OVector2 {
  float u = 0.0f, v = 0.0f;

  OVector2() = default;
  OVector2(float au, float av) : u(au), v(av) {}
  OVector2& Set(float au, float av) {
    u = au;
    v = av;
    return *this;
  }
};

// Light, material, fog, clear and texture-environment colours, 0..1.
struct OColor4 {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

  OColor4() = default;
  OColor4(float ar, float ag, float ab, float aa) : r(ar), g(ag), b(ab), a(aa) {}
  OColor4& Set(float ar, float ag, float ab, float aa) {
    r = ar;
    g = ag;
    b = ab;
    a = aa;
    return *this;
  }
};

inline bool operator==(const OColor4& p, const OColor4& q) {
  return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
}
inline bool operator!=(const OColor4& p, const OColor4& q) { return !(p == q); }

inline OVector3 MakeVector3(float x, float y, float z) { return OVector3(x, y, z); }

inline OVector3 operator+(const OVector3& a, const OVector3& b) {
  return OVector3(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline OVector3 operator-(const OVector3& a, const OVector3& b) {
  return OVector3(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline OVector3 operator-(const OVector3& a) { return OVector3(-a.x, -a.y, -a.z); }
inline OVector3 operator*(const OVector3& a, const float& s) {
  return OVector3(a.x * s, a.y * s, a.z * s);
}
inline OVector3 operator*(const float& s, const OVector3& a) {
  return OVector3(a.x * s, a.y * s, a.z * s);
}
inline OVector3 operator/(const OVector3& a, const float& s) {
  return OVector3(a.x / s, a.y / s, a.z / s);
}
inline bool operator==(const OVector3& a, const OVector3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool operator!=(const OVector3& a, const OVector3& b) { return !(a == b); }
// All three components equal s; with 0 this is the zero-vector test.
inline bool operator==(const OVector3& a, float s) { return a.x == s && a.y == s && a.z == s; }

inline float DotProduct(const OVector3& a, const OVector3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline OVector3 CrossProduct(const OVector3& a, const OVector3& b) {
  return OVector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// The angle between two directions, 0..pi. Callers keep both vectors non-zero;
// a zero vector gives 0.
float AngleBetween(const OVector3& a, const OVector3& b);

// Sixteen floats in column-major order, as OpenGL takes them. For a node:
// m[0..2] X axis, m[4..6] Y axis, m[8..10] Z axis, m[12..14] position.
struct OMatrix {
  float m[16];

  OMatrix() { SetIdentity(); }
  explicit OMatrix(const float* values);

  float& operator[](int i) { return m[i]; }
  const float& operator[](int i) const { return m[i]; }
  float* Data() { return m; }
  const float* Data() const { return m; }

  OMatrix& SetIdentity();
  OMatrix& SetZero();
  // this * b
  OMatrix operator*(const OMatrix& b) const;

  OMatrix& SetRotationX(float a);
  // Note the sense: the X column becomes (cos a, 0, sin a), a turn by -a in
  // the right-handed sense. Node rotation about the parent's Y relies on it.
  OMatrix& SetRotationY(float a);
  OMatrix& SetRotationZ(float a);
  // Rx(angles.x) * Ry(angles.y) * Rz(angles.z), all right-handed.
  OMatrix& SetRotationEuler(const OVector3& angles);
  OMatrix& SetTranslation(const OVector3& p);
  OMatrix& SetScaling(const OVector3& s);

  // Column access for node frames: 0 X axis, 1 Y axis, 2 Z axis, 3 position.
  OVector3 GetColumn(int c) const { return OVector3(m[4 * c], m[4 * c + 1], m[4 * c + 2]); }
  void SetColumn(int c, const OVector3& v) {
    m[4 * c] = v.x;
    m[4 * c + 1] = v.y;
    m[4 * c + 2] = v.z;
  }
  OVector3 GetPosition() const { return GetColumn(3); }
  void SetPosition(const OVector3& p) { SetColumn(3, p); }

  // out = the transpose of m (out may be m itself).
  static void Transpose(OMatrix* out, const OMatrix& m);
};

inline bool operator==(const OMatrix& a, const OMatrix& b) {
  for (int i = 0; i < 16; ++i)
    if (a.m[i] != b.m[i]) return false;
  return true;
}
inline bool operator!=(const OMatrix& a, const OMatrix& b) { return !(a == b); }

// The point transform of (p, 1); w is not computed.
OVector3 operator*(const OMatrix& m, const OVector3& p);
// The inverse of a node matrix whose axes are mutually perpendicular (any
// lengths). out may be m itself.
void InvertOrthoMatrix(OMatrix* out, const OMatrix& m);

// Rotation keys: x, y, z, w in memory; the constructor takes (w, x, y, z).
struct OQuaternion {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

  OQuaternion() = default;
  OQuaternion(float aw, float ax, float ay, float az) : x(ax), y(ay), z(az), w(aw) {}
  // From the axis part (x, y, z) and w.
  OQuaternion(const OVector3& axisPart, float aw) : x(axisPart.x), y(axisPart.y), z(axisPart.z), w(aw) {}
  explicit OQuaternion(const OMatrix& mat) { FromMatrix(mat); }

  OQuaternion& operator+=(const OQuaternion& q) {
    x += q.x;
    y += q.y;
    z += q.z;
    w += q.w;
    return *this;
  }
  OQuaternion& operator*=(const float& s) {
    x *= s;
    y *= s;
    z *= s;
    w *= s;
    return *this;
  }

  // Writes the rotation into the nine entries of the upper-left 3x3 part of
  // out; the other seven entries are left as they were.
  void ToMatrix(OMatrix* out) const;
  // Takes the rotation of the upper-left 3x3 part of mat.
  OQuaternion& FromMatrix(const OMatrix& mat);
  // Spherical interpolation along the shorter arc; the result is not normalised.
  static OQuaternion Slerp(const OQuaternion& a, const OQuaternion& b, float t);
};

inline OQuaternion operator+(const OQuaternion& a, const OQuaternion& b) {
  return OQuaternion(a.w + b.w, a.x + b.x, a.y + b.y, a.z + b.z);
}
inline OQuaternion operator*(const OQuaternion& a, const float& s) {
  return OQuaternion(a.w * s, a.x * s, a.y * s, a.z * s);
}
inline OQuaternion operator*(const float& s, const OQuaternion& a) { return a * s; }
inline float DotProduct(const OQuaternion& a, const OQuaternion& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline bool operator==(const OQuaternion& a, const OQuaternion& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// The smallest power of two >= n; 0 (and anything below, or beyond 2^30) gives 0.
int NextPowerOfTwo(int n);
// The largest power of two <= n; 0 and below give 0.
int PowerOfTwoFloor(int n);

constexpr float kOPi = 3.1415927f;

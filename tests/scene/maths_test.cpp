/*
 * Checks the omath vector, matrix and quaternion helpers. The tests cover vector operators,
 * normalization and angles, and the rotation sense and column-major layout of matrices. They also
 * cover products, ortho inversion, the power-of-two helpers, and quaternion conversion and slerp.
 * Random inputs come from a local LCG with a fixed seed, so every run sees the same cases.
 * ExpectNear and ExpectMatrixNear compare each component within a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scene/maths/omath.h"

namespace {

const float kEps = 1e-5f;

void ExpectNear(const OVector3& v, float x, float y, float z, float eps = kEps) {
  EXPECT_NEAR(v.x, x, eps);
  EXPECT_NEAR(v.y, y, eps);
  EXPECT_NEAR(v.z, z, eps);
}

void ExpectMatrixNear(const OMatrix& a, const OMatrix& b, float eps = 1e-5f) {
  // Each failing element is reported with its index.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], eps) << "element " << i;
}

// A small deterministic generator so the tables do not depend on the game stream.
struct Lcg {
  uint32_t s = 12345;
  float Next(float lo, float hi) {
    // A 32-bit linear congruential step; unsigned arithmetic wraps modulo 2^32.
    s = s * 1664525u + 1013904223u;
    // The top 24 bits, divided by 2^24, give a fraction in [0, 1) that a float holds exactly. For
    // example, s >> 8 == 2^23 gives the midpoint of lo and hi.
    return lo + (hi - lo) * static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
  }
};

// Right-handed elementary rotation about Y (the X column is (cos, 0, -sin)).
OMatrix RightHandedY(float b) {
  OMatrix r;
  // SetRotationY(h) takes X toward +Z (see RotationSense), so negating the angle gives an X column
  // of (cos, 0, -sin).
  r.SetRotationY(-b);
  return r;
}

}  // namespace

TEST(Maths, VectorOperators) {
  OVector3 a(1, 2, 3), b(4, -5, 6);
  ExpectNear(a + b, 5, -3, 9);
  ExpectNear(a - b, -3, 7, -3);
  ExpectNear(-a, -1, -2, -3);
  ExpectNear(a * 2.0f, 2, 4, 6);
  ExpectNear(2.0f * a, 2, 4, 6);
  ExpectNear(b / 2.0f, 2, -2.5f, 3);
  EXPECT_FLOAT_EQ(DotProduct(a, b), 4 - 10 + 18);
  // Each component is written out: (2*6 - 3*-5, 3*4 - 1*6, 1*-5 - 2*4) = (27, 6, -13).
  ExpectNear(CrossProduct(a, b), 2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4);
  ExpectNear(CrossProduct(OVector3(1, 0, 0), OVector3(0, 1, 0)), 0, 0, 1);
  EXPECT_FLOAT_EQ(a.LengthSquared(), 14);
  EXPECT_FLOAT_EQ(OVector3(3, 4, 0).Length(), 5);
  OVector3 c = a;
  c += b;
  c -= a;
  EXPECT_TRUE(c == b);
  c *= 3.0f;
  c /= 3.0f;
  ExpectNear(c, 4, -5, 6);
  // Comparing with a scalar tests each component exactly with no tolerance, so a 1e-20 component
  // already fails.
  EXPECT_TRUE(OVector3(0, 0, 0) == 0.0f);
  EXPECT_FALSE(OVector3(0, 1e-20f, 0) == 0.0f);
  EXPECT_TRUE(MakeVector3(7, 8, 9) == OVector3().Set(7, 8, 9));
  OVector2 uv;
  uv.Set(0.25f, 0.75f);
  EXPECT_EQ(uv.u, 0.25f);
  EXPECT_EQ(uv.v, 0.75f);
  OColor4 col;
  EXPECT_TRUE(col.Set(0.1f, 0.2f, 0.3f, 0.4f) == OColor4(0.1f, 0.2f, 0.3f, 0.4f));
}

TEST(Maths, NormalizeTable) {
  struct Case {
    OVector3 in, out;
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}},
      {{0, 0, 2}, {0, 0, 1}},
      {{-3, 0, 4}, {-0.6f, 0, 0.8f}},
      {{1e-30f, 0, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    OVector3 v = c.in;
    // Normalize returns *this. A zero vector, or one like 1e-30 whose squared length underflows to
    // 0 in float, comes back as (1, 0, 0).
    OVector3& r = v.Normalize();
    EXPECT_EQ(&r, &v);
    ExpectNear(v, c.out.x, c.out.y, c.out.z);
  }
}

TEST(Maths, AngleBetweenNeverNaN) {
  EXPECT_EQ(AngleBetween(OVector3(1, 2, 3), OVector3(2, 4, 6)), 0.0f);
  EXPECT_FLOAT_EQ(AngleBetween(OVector3(1, 2, 3), OVector3(-2, -4, -6)), 3.1415927f);
  EXPECT_NEAR(AngleBetween(OVector3(1, 0, 0), OVector3(0, 5, 0)), kOPi / 2, 1e-6f);
  // Directions whose rounded cosine lands just past +-1.
  Lcg rng;
  // Random directions and scales push the rounded cosine just past +-1, where acos would give NaN.
  // The result must stay a number within 1e-3 of 0 or pi.
  for (int i = 0; i < 500; ++i) {
    OVector3 d(rng.Next(-10, 10), rng.Next(-10, 10), rng.Next(-10, 10));
    float s = rng.Next(0.001f, 1000.0f);
    float same = AngleBetween(d, d * s);
    float opposite = AngleBetween(d, d * -s);
    ASSERT_FALSE(std::isnan(same));
    ASSERT_FALSE(std::isnan(opposite));
    EXPECT_NEAR(same, 0.0f, 1e-3f);
    EXPECT_NEAR(opposite, kOPi, 1e-3f);
  }
  // Callers keep vectors non-zero; a zero vector still yields a number.
  EXPECT_EQ(AngleBetween(OVector3(), OVector3(1, 0, 0)), 0.0f);
}

TEST(Maths, RotationSense) {
  OMatrix r;
  const float h = kOPi / 2;
  // The three quarter turns fix the rotation sense: about Y, X goes to +Z; about Z, X goes to +Y;
  // about X, Y goes to +Z.
  ExpectNear(r.SetRotationY(h) * OVector3(1, 0, 0), 0, 0, 1);
  ExpectNear(r.SetRotationZ(h) * OVector3(1, 0, 0), 0, 1, 0);
  ExpectNear(r.SetRotationX(h) * OVector3(0, 1, 0), 0, 0, 1);
  // Exact entries of the elementary matrices.
  r.SetRotationX(0.3f);
  // Elements are column-major at index r + 4c: [5] is row 1 column 1, [6] is row 2 column 1, and
  // [9] is row 1 column 2. Exact equality means the entries are std::cos and std::sin of the
  // angle, used as is.
  EXPECT_EQ(r[5], std::cos(0.3f));
  EXPECT_EQ(r[6], std::sin(0.3f));
  EXPECT_EQ(r[9], -std::sin(0.3f));
  EXPECT_EQ(r[15], 1.0f);
  EXPECT_EQ(r[12], 0.0f);
}

TEST(Maths, EulerIsProductOfRightHandedRotations) {
  Lcg rng;
  for (int i = 0; i < 50; ++i) {
    OVector3 ang(rng.Next(-4, 4), rng.Next(-4, 4), rng.Next(-4, 4));
    OMatrix rx, rz, e;
    rx.SetRotationX(ang.x);
    rz.SetRotationZ(ang.z);
    // The Euler matrix must equal X rotation times the right-handed Y rotation times Z rotation,
    // in that order.
    OMatrix product = rx * RightHandedY(ang.y) * rz;
    e.SetRotationEuler(ang);
    ExpectMatrixNear(e, product, 1e-5f);
    // Column 2 written out.
    EXPECT_NEAR(e[8], std::sin(ang.y), 1e-6f);
    EXPECT_NEAR(e[9], -std::sin(ang.x) * std::cos(ang.y), 1e-6f);
  }
}

TEST(Maths, ProductPointTransformTranslationScaling) {
  OMatrix id, a;
  // Elements -7, -4, ..., 38 are all distinct and none is zero, so a swapped index shows up.
  for (int i = 0; i < 16; ++i) a[i] = static_cast<float>(i * 3 - 7);
  EXPECT_TRUE(id * a == a);
  EXPECT_TRUE(a * id == a);
  // Hand-computed product of two small matrices (column-major).
  OMatrix t, s;
  t.SetTranslation(OVector3(1, 2, 3));
  s.SetScaling(OVector3(2, 3, 4));
  OMatrix ts = t * s;  // scale first, then translate
  // Scaling (1,1,1) gives (2,3,4), then adding (1,2,3) gives (3,5,7). In the reverse order,
  // (2,3,4) scaled by (2,3,4) gives (4,9,16).
  ExpectNear(ts * OVector3(1, 1, 1), 3, 5, 7);
  OMatrix st = s * t;  // translate first, then scale
  ExpectNear(st * OVector3(1, 1, 1), 4, 9, 16);
  // Point transform of the origin is the position column.
  ExpectNear(a * OVector3(0, 0, 0), a[12], a[13], a[14]);
  // Result element formula.
  OMatrix p = a * ts;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      // Element (r, c) is the sum over k of a(r, k) * ts(k, c). Exact equality needs the product
      // to add its terms in this same k order.
      for (int k = 0; k < 4; ++k) sum += a[r + 4 * k] * ts[k + 4 * c];
      EXPECT_EQ(p[r + 4 * c], sum);
    }
  OMatrix tr;
  OMatrix::Transpose(&tr, a);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(tr[r + 4 * c], a[c + 4 * r]);
  // Output aliasing input must give the same result as transposing into a separate matrix.
  OMatrix::Transpose(&a, a);
  EXPECT_TRUE(a == tr);
}

TEST(Maths, InvertOrthoMatrixOfScaledFrames) {
  Lcg rng;
  for (int i = 0; i < 50; ++i) {
    OMatrix m;
    m.SetRotationEuler(OVector3(rng.Next(-3, 3), rng.Next(-3, 3), rng.Next(-3, 3)));
    OVector3 scale(rng.Next(0.2f, 5), rng.Next(0.2f, 5), rng.Next(0.2f, 5));
    for (int c = 0; c < 3; ++c) {
      OVector3 axis = m.GetColumn(c);
      // Each rotation column is scaled by its own factor, so the frame is orthogonal but not
      // orthonormal.
      axis *= (c == 0 ? scale.x : c == 1 ? scale.y : scale.z);
      m.SetColumn(c, axis);
    }
    m.SetPosition(OVector3(rng.Next(-50, 50), rng.Next(-50, 50), rng.Next(-50, 50)));
    OMatrix inv;
    InvertOrthoMatrix(&inv, m);
    OMatrix id;
    // The tolerance is 1e-4 because scales up to 5 and positions up to 50 magnify rounding.
    ExpectMatrixNear(inv * m, id, 1e-4f);
    ExpectMatrixNear(m * inv, id, 1e-4f);
    // The bottom row must come out exactly as (0, 0, 0, 1).
    EXPECT_EQ(inv[3], 0.0f);
    EXPECT_EQ(inv[15], 1.0f);
  }
}

TEST(Maths, PowersOfTwo) {
  struct Case {
    int n, next, floor;
  } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 4, 2}, {5, 8, 4}, {8, 8, 8},
               {100, 128, 64}, {1024, 1024, 1024}, {1025, 2048, 1024}, {-3, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(NextPowerOfTwo(c.n), c.next) << c.n;
    EXPECT_EQ(PowerOfTwoFloor(c.n), c.floor) << c.n;
  }
  // The largest int floors to 2^30 without overflowing.
  EXPECT_EQ(PowerOfTwoFloor(0x7fffffff), 1 << 30);
}

TEST(Maths, QuaternionMatrixRoundTrip) {
  Lcg rng;
  for (int i = 0; i < 100; ++i) {
    OMatrix rot;
    rot.SetRotationEuler(OVector3(rng.Next(-3, 3), rng.Next(-3, 3), rng.Next(-3, 3)));
    OQuaternion q(rot);
    // A quaternion dotted with itself gives its squared length, which must be 1.
    EXPECT_NEAR(DotProduct(q, q), 1.0f, 1e-4f);
    OMatrix back;
    // Zeroed first, so the check below can see which elements ToMatrix leaves alone.
    back.SetZero();
    q.ToMatrix(&back);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(back[r + 4 * c], rot[r + 4 * c], 1e-4f);
    EXPECT_EQ(back[15], 0.0f);  // only the 3x3 part is written
  }
  // Half turn about X, the negative-trace path.
  OMatrix rx;
  // Trace of the 3x3 part is 1 + cos(pi) + cos(pi) = -1. The result is (0, +-1, 0, 0), whose sign
  // is not fixed, hence fabs.
  rx.SetRotationX(kOPi);
  OQuaternion q(rx);
  EXPECT_NEAR(std::fabs(q.x), 1.0f, 1e-5f);
  EXPECT_NEAR(q.w, 0.0f, 1e-5f);
  // Axis part and w; the (w, x, y, z) constructor.
  OQuaternion a(OVector3(1, 2, 3), 4);
  // The (vector, w) constructor stores the vector as x, y, z, matching the (w, x, y, z)
  // constructor's order.
  EXPECT_TRUE(a == OQuaternion(4, 1, 2, 3));
  EXPECT_TRUE(a + a == a * 2.0f);
}

TEST(Maths, QuaternionSlerp) {
  // Quarter turns about Z: identity and 90 degrees.
  const float h = std::sqrt(0.5f);
  // In (w, x, y, z) order, b = (cos 45, 0, 0, sin 45) is a 90 degree turn about Z.
  OQuaternion a(1, 0, 0, 0), b(h, 0, 0, h);
  OQuaternion mid = OQuaternion::Slerp(a, b, 0.5f);
  OMatrix m;
  mid.ToMatrix(&m);
  // Halfway is 45 degrees, so X maps to (cos 45, sin 45, 0).
  ExpectNear(m * OVector3(1, 0, 0), std::cos(kOPi / 4), std::sin(kOPi / 4), 0, 1e-5f);
  OQuaternion end = OQuaternion::Slerp(a, b, 1.0f);
  EXPECT_NEAR(end.w, h, 1e-6f);
  EXPECT_NEAR(end.z, h, 1e-6f);
  // The shorter arc: b and -b give the same rotation.
  OQuaternion nb(-h, 0, 0, -h);
  OQuaternion mid2 = OQuaternion::Slerp(a, nb, 0.5f);
  EXPECT_NEAR(mid2.w, mid.w, 1e-6f);
  EXPECT_NEAR(mid2.z, mid.z, 1e-6f);
  // Equal keys: linear weights, no division by a zero sine.
  OQuaternion same = OQuaternion::Slerp(b, b, 0.3f);
  EXPECT_NEAR(same.w, h, 1e-6f);
  EXPECT_NEAR(same.z, h, 1e-6f);
}

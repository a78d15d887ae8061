/*
 * Builds triangle meshes in plain arrays, gives them materials and keyframe animations, and turns
 * node trees into the library's model objects for writing as .krz bytes. The shape builders add
 * corners with AddVertex and AddTriangle, and Append merges meshes through a matrix. SaveKrz calls
 * MakeModel, which walks the node tree recursively and uses MakeAnim for animations and
 * MakeTexture for each texture. MakeTexture keeps a static cache for the whole run and calls
 * MakeTextureOnce only on a miss. MakeTextureOnce resamples the picture to power-of-two sides,
 * encodes it as TGA and loads it through OBitmap. Failed conversions raise GetStats().failures
 * instead of stopping the run.
 */
#include "mdmodel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "foundation/ochunk.h"
#include "mdcommon.h"
#include "scene/o3d.h"
#include "scene/oani.h"
#include "scene/ogroupmodel.h"
#include "scene/omaterial.h"
#include "scene/omodel.h"
#include "scene/obitmap.h"
#include "scene/otexture.h"

namespace md {

// A near-zero vector gives (1, 0, 0), so degenerate normals come out as a unit vector and not as
// NaN.
V3 Normalised(V3 a) {
  float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  return l > 1e-12f ? a * (1.0f / l) : V3{1, 0, 0};
}
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Ambient is 45% of the colour and specular is an equal grey. Both keep the colour's alpha.
Material Coloured(Rgba c, float specular, float shininess) {
  Material m;
  m.ambient = Rgba{c.r * 0.45f, c.g * 0.45f, c.b * 0.45f, c.a};
  m.diffuse = c;
  m.specular = Rgba{specular, specular, specular, c.a};
  m.shininess = shininess;
  return m;
}

// The lit version adds a 0.3 grey highlight. The unlit one has no highlight, white ambient and
// flags 4 instead of the default 5.
Material Textured(std::shared_ptr<Image> img, bool alpha, bool lit) {
  Material m = Coloured(Rgba{1, 1, 1, 1}, lit ? 0.3f : 0.0f);
  if (!lit) {
    m.ambient = Rgba{1, 1, 1, 1};
    m.flags = 4;  // front faces, unlit
  }
  TextureRef t;
  t.image = std::move(img);
  t.alpha = alpha;
  m.textures.push_back(t);
  return m;
}

// ---- meshes -------------------------------------------------------------

Mesh::Group& Mesh::G(int group) {
  // A negative group becomes 0. Missing groups are appended with default materials, so the
  // returned index is always valid. A reference from an earlier call can dangle once a later call
  // grows the vector.
  if (group < 0) group = 0;
  while (int(groups.size()) <= group) groups.emplace_back();
  return groups[size_t(group)];
}

// Keeps v, n and t the same length and returns the new vertex's index. Normals are normalised
// here, so callers may pass any length.
int Mesh::AddVertex(V3 p, V3 normal, V2 uv) {
  v.push_back(p);
  n.push_back(Normalised(normal));
  t.push_back(uv);
  return int(v.size()) - 1;
}

void Mesh::AddTriangle(int group, int a, int b, int c) {
  Group& g = G(group);
  g.idx.push_back(a);
  g.idx.push_back(b);
  g.idx.push_back(c);
}

// Counts whole triangles. Leftover indices that do not make a full triple are dropped by the
// integer division.
size_t Mesh::FaceCount() const {
  size_t f = 0;
  for (const Group& g : groups) f += g.idx.size() / 3;
  return f;
}

namespace {
// Elements 12 to 14 hold the translation. Pass w = 1 for points and w = 0 for directions, so
// normals ignore the translation.
V3 Xform(const OMatrix& m, V3 p, float w) {
  return {m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12] * w, m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13] * w,
          m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14] * w};
}
}  // namespace

void Mesh::Append(const Mesh& other, const OMatrix& m, int group) {
  // Indices from other are shifted past the existing vertices. For example, if this mesh has 10
  // vertices, other's index 2 becomes 12.
  int base = int(v.size());
  for (size_t i = 0; i < other.v.size(); ++i) {
    v.push_back(Xform(m, other.v[i], 1));
    n.push_back(Normalised(Xform(m, other.n[i], 0)));
    t.push_back(other.t[i]);
  }
  for (size_t gi = 0; gi < other.groups.size(); ++gi) {
    // With group >= 0, every group of other goes into that one group. With -1, group numbers are
    // kept. A material is copied only into a group that is still empty, so an existing material
    // stays.
    int target = group >= 0 ? group : int(gi);
    Group& g = G(target);
    if (group < 0 && g.idx.empty()) g.mat = other.groups[gi].mat;
    for (int i : other.groups[gi].idx) g.idx.push_back(base + i);
  }
}

// Sets only elements 12 to 14 of a default-built OMatrix.
OMatrix Translate(float x, float y, float z) {
  OMatrix m;
  m.m[12] = x;
  m.m[13] = y;
  m.m[14] = z;
  return m;
}
OMatrix Scale(float x, float y, float z) {
  OMatrix m;
  m.m[0] = x;
  m.m[5] = y;
  m.m[10] = z;
  return m;
}
OMatrix RotX(float a) {
  OMatrix m;
  m.SetRotationX(a);
  return m;
}
OMatrix RotY(float a) {
  OMatrix m;
  m.SetRotationY(a);
  return m;
}
OMatrix RotZ(float a) {
  OMatrix m;
  m.SetRotationZ(a);
  return m;
}

// Builds (stacks + 1) x (slices + 1) vertices. The seam column is repeated so u runs from 0 to 1,
// and th runs from the top pole down. For example, slices 4 and stacks 2 give 15 vertices.
Mesh Sphere(float radius, int slices, int stacks) {
  Mesh m;
  for (int j = 0; j <= stacks; ++j) {
    float th = kPi * j / stacks;  // from the top
    for (int i = 0; i <= slices; ++i) {
      float ph = 2 * kPi * i / slices;
      V3 nrm{std::sin(th) * std::cos(ph), std::cos(th), -std::sin(th) * std::sin(ph)};
      m.AddVertex(nrm * radius, nrm, {float(i) / slices, 1 - float(j) / stacks});
    }
  }
  for (int j = 0; j < stacks; ++j)
    for (int i = 0; i < slices; ++i) {
      // Corners a and b lie on ring j, and c and d lie one ring lower. At a pole ring, two corners
      // of one triangle coincide, so the top row skips a-c-b and the bottom row skips b-c-d. This
      // gives slices x (2 x stacks - 2) triangles, which is 8 for 4 x 2.
      int a = j * (slices + 1) + i, b = a + 1, c = a + slices + 1, d = c + 1;
      if (j > 0) m.AddTriangle(0, a, c, b);
      if (j < stacks - 1) m.AddTriangle(0, b, c, d);
    }
  return m;
}

Mesh Lathe(const std::vector<V2>& profile, int slices, bool capBottom, bool capTop) {
  Mesh m;
  size_t np = profile.size();
  // Profile normals from neighbouring segments.
  std::vector<V2> pn(np);
  // The normal is the neighbour tangent (dr, dy) turned to (dy, -dr). End points use a one-sided
  // difference, and a zero-length tangent falls back to (1, 0). For example, the cylinder profile
  // (r, -h/2) to (r, h/2) has dr = 0 and dy = h, which gives the outward normal (1, 0).
  for (size_t k = 0; k < np; ++k) {
    V2 a = profile[k > 0 ? k - 1 : k], b = profile[k + 1 < np ? k + 1 : k];
    float dr = b.u - a.u, dy = b.v - a.v;
    float l = std::hypot(dr, dy);
    pn[k] = l > 0 ? V2{dy / l, -dr / l} : V2{1, 0};
  }
  for (size_t k = 0; k < np; ++k)
    for (int i = 0; i <= slices; ++i) {
      float ph = 2 * kPi * i / slices;
      float c = std::cos(ph), s = -std::sin(ph);
      // The v coordinate divides by np - 1, so the profile needs at least two points.
      m.AddVertex({profile[k].u * c, profile[k].v, profile[k].u * s}, {pn[k].u * c, pn[k].v, pn[k].u * s},
                  {float(i) / slices, float(k) / float(np - 1)});
    }
  for (size_t k = 0; k + 1 < np; ++k)
    for (int i = 0; i < slices; ++i) {
      int a = int(k) * (slices + 1) + i, b = a + 1, c = a + slices + 1, d = c + 1;
      m.AddTriangle(0, a, b, c);
      m.AddTriangle(0, b, d, c);
    }
  // Caps get their own ring of vertices with a flat normal, separate from the side normals. An end
  // whose radius is 1e-4 or less, such as a cone tip, gets no cap.
  auto cap = [&](size_t k, float ny) {
    if (profile[k].u <= 1e-4f) return;
    int centre = m.AddVertex({0, profile[k].v, 0}, {0, ny, 0}, {0.5f, 0.5f});
    int first = int(m.v.size());
    for (int i = 0; i <= slices; ++i) {
      float ph = 2 * kPi * i / slices;
      m.AddVertex({profile[k].u * std::cos(ph), profile[k].v, -profile[k].u * std::sin(ph)}, {0, ny, 0},
                  {0.5f + 0.5f * std::cos(ph), 0.5f + 0.5f * std::sin(ph)});
    }
    for (int i = 0; i < slices; ++i) {
      // The winding follows ny, so the top fan faces up and the bottom fan faces down.
      if (ny > 0)
        m.AddTriangle(0, centre, first + i, first + i + 1);
      else
        m.AddTriangle(0, centre, first + i + 1, first + i);
    }
  };
  // Profile index 0 is the bottom end and the last index is the top, because the profile runs
  // bottom up.
  if (capBottom) cap(0, -1);
  if (capTop) cap(np - 1, 1);
  return m;
}

Mesh Box(float sx, float sy, float sz) {
  Mesh m;
  // Each face has its own four vertices, 24 in all and 12 triangles, so edges keep sharp normals.
  // For the ±Y faces, up switches to -Z so it never lies parallel to the normal.
  const V3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const V3& nrm : normals) {
    V3 up = std::fabs(nrm.y) > 0.5f ? V3{0, 0, -1} : V3{0, 1, 0};
    V3 right = Cross(up, nrm);
    int base = int(m.v.size());
    for (int k = 0; k < 4; ++k) {
      // For k = 0 to 3, (a, b) goes (-1,-1), (1,-1), (1,1), (-1,1). With normal (0,0,1), up is
      // (0,1,0) and right = Cross(up, nrm) = (1,0,0). The corners of the unit ±1 cube are then
      // halved and scaled by the sizes.
      float a = (k == 1 || k == 2) ? 1.f : -1.f, b = (k >= 2) ? 1.f : -1.f;
      V3 p = nrm + right * a + up * b;
      m.AddVertex({p.x * sx / 2, p.y * sy / 2, p.z * sz / 2}, nrm, {(a + 1) / 2, (b + 1) / 2});
    }
    m.AddTriangle(0, base, base + 1, base + 2);
    m.AddTriangle(0, base, base + 2, base + 3);
  }
  return m;
}

Mesh Cylinder(float radius, float height, int slices) {
  // A two-point profile with both caps, centred on y = 0.
  return Lathe({{radius, -height / 2}, {radius, height / 2}}, slices);
}

// The tip ring has radius 0.0001, so its vertices almost meet at the apex. Only the base gets a
// cap.
Mesh Cone(float radius, float height, int slices) { return Lathe({{radius, 0}, {0.0001f, height}}, slices, true, false); }

Mesh Torus(float major, float minor, int slices, int sides) {
  Mesh m;
  for (int i = 0; i <= slices; ++i) {
    float a = 2 * kPi * i / slices;
    for (int j = 0; j <= sides; ++j) {
      float b = 2 * kPi * j / sides;
      // Angle a walks the ring about Y in the XZ plane and b walks around the tube. The seam row
      // and column are repeated, as in Sphere.
      V3 nrm{std::cos(b) * std::cos(a), std::sin(b), -std::cos(b) * std::sin(a)};
      V3 centre{major * std::cos(a), 0, -major * std::sin(a)};
      m.AddVertex(centre + nrm * minor, nrm, {float(i) / slices, float(j) / sides});
    }
  }
  for (int i = 0; i < slices; ++i)
    for (int j = 0; j < sides; ++j) {
      int a = i * (sides + 1) + j, b = a + 1, c = a + sides + 1, d = c + 1;
      m.AddTriangle(0, a, c, b);
      m.AddTriangle(0, b, c, d);
    }
  return m;
}

Mesh Extrude(const std::vector<float>& xy, float depth) {
  Mesh m;
  // Reads n = size / 2 points, and an odd last value is ignored. The uv lambda divides by the
  // bounding-box width and height, so the shape needs nonzero extent in both.
  size_t n = xy.size() / 2;
  float cx = 0, cy = 0, minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (size_t i = 0; i < n; ++i) {
    cx += xy[2 * i] / n;
    cy += xy[2 * i + 1] / n;
    minX = std::min(minX, xy[2 * i]);
    maxX = std::max(maxX, xy[2 * i]);
    minY = std::min(minY, xy[2 * i + 1]);
    maxY = std::max(maxY, xy[2 * i + 1]);
  }
  auto uv = [&](float x, float y) { return V2{(x - minX) / (maxX - minX), (y - minY) / (maxY - minY)}; };
  float h = depth / 2;
  // Front (+z) and back caps are fans from the centroid, which works for star-shaped outlines. The
  // back fan is wound the other way so it faces -Z.
  for (int side = 0; side < 2; ++side) {
    float z = side == 0 ? h : -h;
    V3 nrm{0, 0, side == 0 ? 1.f : -1.f};
    int centre = m.AddVertex({cx, cy, z}, nrm, uv(cx, cy));
    int first = int(m.v.size());
    for (size_t i = 0; i < n; ++i) m.AddVertex({xy[2 * i], xy[2 * i + 1], z}, nrm, uv(xy[2 * i], xy[2 * i + 1]));
    for (size_t i = 0; i < n; ++i) {
      int a = first + int(i), b = first + int((i + 1) % n);
      if (side == 0)
        m.AddTriangle(0, centre, a, b);
      else
        m.AddTriangle(0, centre, b, a);
    }
  }
  // Each edge gets four vertices of its own with the normal (dy, -dx). For a counter-clockwise
  // outline this points outward. For example, the edge (0,0) to (1,0) gets (0, -1, 0).
  for (size_t i = 0; i < n; ++i) {
    float x0 = xy[2 * i], y0 = xy[2 * i + 1], x1 = xy[2 * ((i + 1) % n)], y1 = xy[2 * ((i + 1) % n) + 1];
    V3 nrm = Normalised({y1 - y0, -(x1 - x0), 0});
    int a = m.AddVertex({x0, y0, h}, nrm, {0, 1});
    int b = m.AddVertex({x1, y1, h}, nrm, {1, 1});
    int c = m.AddVertex({x1, y1, -h}, nrm, {1, 0});
    int d = m.AddVertex({x0, y0, -h}, nrm, {0, 0});
    m.AddTriangle(0, a, d, c);
    m.AddTriangle(0, a, c, b);
  }
  return m;
}

// Corners are wound counter-clockwise as seen from +Z.
Mesh Quad(float cx, float cy, float w, float h, float z) {
  Mesh m;
  int a = m.AddVertex({cx - w / 2, cy - h / 2, z}, {0, 0, 1}, {0, 0});
  int b = m.AddVertex({cx + w / 2, cy - h / 2, z}, {0, 0, 1}, {1, 0});
  int c = m.AddVertex({cx + w / 2, cy + h / 2, z}, {0, 0, 1}, {1, 1});
  int d = m.AddVertex({cx - w / 2, cy + h / 2, z}, {0, 0, 1}, {0, 1});
  m.AddTriangle(0, a, b, c);
  m.AddTriangle(0, a, c, d);
  return m;
}

void RecomputeNormals(Mesh& m) {
  // Smooth normals over vertices that share a position.
  std::map<std::array<long, 3>, V3> acc;
  // Positions are rounded to 1e-4 so that repeated seam vertices share one sum. Face normals are
  // left unnormalised, so larger triangles weigh more. Vertices used by no triangle keep their old
  // normal. Box corners are smoothed too.
  auto key = [](V3 p) {
    return std::array<long, 3>{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
  };
  for (const Mesh::Group& g : m.groups)
    for (size_t i = 0; i + 2 < g.idx.size(); i += 3) {
      V3 a = m.v[size_t(g.idx[i])], b = m.v[size_t(g.idx[i + 1])], c = m.v[size_t(g.idx[i + 2])];
      V3 f = Cross(b - a, c - a);
      for (int k = 0; k < 3; ++k) acc[key(m.v[size_t(g.idx[i + k])])] = acc[key(m.v[size_t(g.idx[i + k])])] + f;
    }
  for (size_t i = 0; i < m.v.size(); ++i) {
    auto it = acc.find(key(m.v[i]));
    if (it != acc.end()) m.n[i] = Normalised(it->second);
  }
}

void Deform(Mesh& m, const std::function<V3(V3, V3)>& f) {
  // Every vertex moves before the normals are recomputed, so f sees the old normals.
  for (size_t i = 0; i < m.v.size(); ++i) m.v[i] = f(m.v[i], m.n[i]);
  RecomputeNormals(m);
}

void PlanarUV(Mesh& m) {
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const V3& p : m.v) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  // The max with 1e-6 avoids dividing by zero on a flat extent. For example, a mesh with x in
  // -2..2 maps x = 0 to u = 0.5.
  for (size_t i = 0; i < m.v.size(); ++i)
    m.t[i] = {(m.v[i].x - minX) / std::max(1e-6f, maxX - minX), (m.v[i].y - minY) / std::max(1e-6f, maxY - minY)};
}

// Uses the half angle. For example, π about Y gives (0, 1, 0, 0). A zero axis becomes the X axis
// through Normalised.
Quat AxisAngle(V3 axis, float angle) {
  axis = Normalised(axis);
  float s = std::sin(angle / 2);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)};
}

// Makes n + 1 keys at i / n. For example, 3 values give times 0, 1/3, 2/3 and 1, with the first
// value repeated last. values must not be empty, because i % n needs n > 0.
Anim Wobble(Anim::Kind kind, float duration, const std::vector<V3>& values) {
  Anim a;
  a.kind = kind;
  a.duration = duration;
  size_t n = values.size();
  for (size_t i = 0; i <= n; ++i) {
    a.times.push_back(float(i) / float(n));
    a.vectors.push_back(values[i % n]);
  }
  return a;
}

Anim Turn(float duration, const std::vector<Quat>& values) {
  Anim a;
  a.kind = Anim::kRotate;
  a.duration = duration;
  size_t n = values.size();
  for (size_t i = 0; i <= n; ++i) {
    a.times.push_back(float(i) / float(n));
    a.quats.push_back(values[i % n]);
  }
  return a;
}

Node MakeNode(const std::string& name, Mesh mesh, const OMatrix& m) {
  Node n;
  n.name = name;
  n.mesh = std::move(mesh);
  n.matrix = m;
  return n;
}

Node MakeGroup(const std::string& name) {
  Node n;
  n.name = name;
  n.group = true;
  return n;
}

// ---- writing --------------------------------------------------------------

int NearestPowerOfTwo(int v) {
  // Finds the largest p ≤ v, then goes up a step when v is more than a third past p. For example,
  // 40 gives 32 (8 x 3 = 24 is not above 32), and 44 gives 64 (36 > 32). Values of 1 or less give
  // 1.
  int p = 1;
  while (p * 2 <= v) p *= 2;
  return (v - p) * 3 > p ? p * 2 : p;  // up when more than a third past
}

namespace {

// Textures keep only power-of-two sizes (a larger picture loses its top and
// right part), so pictures of other sizes are resampled first.
Image PowerOfTwoImage(const Image& img) {
  int w = NearestPowerOfTwo(img.w), h = NearestPowerOfTwo(img.h);
  // A picture whose sides are already right is returned unchanged.
  if (w == img.w && h == img.h) return img;
  Image out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Bilinear sampling that maps pixel centres onto each other. For example, widening 3 pixels
      // to 4 gives sx = -0.125 at x = 0, which the clamps pull to the first pixel.
      float sx = (x + 0.5f) * img.w / w - 0.5f, sy = (y + 0.5f) * img.h / h - 0.5f;
      int x0 = std::clamp(int(std::floor(sx)), 0, img.w - 1), y0 = std::clamp(int(std::floor(sy)), 0, img.h - 1);
      int x1 = std::min(x0 + 1, img.w - 1), y1 = std::min(y0 + 1, img.h - 1);
      float tx = std::clamp(sx - x0, 0.0f, 1.0f), ty = std::clamp(sy - y0, 0.0f, 1.0f);
      out.At(x, y) = Mix(Mix(img.At(x0, y0), img.At(x1, y0), tx), Mix(img.At(x0, y1), img.At(x1, y1), tx), ty);
    }
  return out;
}

ORefPtr<OTexture> MakeTextureOnce(const TextureRef& ref);

// Pictures are shared between models and files (buttons, check boxes): each
// is turned into a texture once; the cache keeps the picture alive, so its
// address stays its own.
ORefPtr<OTexture> MakeTexture(const TextureRef& ref) {
  struct Entry {
    std::shared_ptr<Image> image;
    bool alpha;
    uint64_t flags;
    int16_t filter;
    ORefPtr<OTexture> texture;
  };
  static std::vector<Entry> cache;
  // A linear search that matches the picture by pointer and compares the settings too. A failed
  // conversion is not stored, so the next request tries again.
  for (const Entry& e : cache)
    if (e.image == ref.image && e.alpha == ref.alpha && e.flags == ref.flags && e.filter == ref.filter)
      return e.texture;
  ORefPtr<OTexture> t = MakeTextureOnce(ref);
  if (t) cache.push_back({ref.image, ref.alpha, ref.flags, ref.filter, t});
  return t;
}

ORefPtr<OTexture> MakeTextureOnce(const TextureRef& ref) {
  // Goes through TGA bytes so the library's own loader builds the bitmap.
  Image img = PowerOfTwoImage(*ref.image);
  std::vector<unsigned char> tga = ref.alpha ? EncodeTga32(img) : EncodeTga24(img);
  OBitmap bitmap;
  if (!bitmap.LoadTgaFromMemory(tga.data(), tga.size(), "embedded")) {
    ++GetStats().failures;
    return ORefPtr<OTexture>();
  }
  ORefPtr<OTexture> texture(CreateTextureFromBitmap(&bitmap, 2, false));
  if (!texture) {
    ++GetStats().failures;
    return texture;
  }
  texture->flags = ref.flags;
  // Flags and filter come from the reference, so the same picture with different settings makes a
  // separate texture.
  if (texture->image) texture->image->filter = ref.filter;
  return texture;
}

OColor4 Colour(const Rgba& c) { return OColor4(c.r, c.g, c.b, c.a); }

ORefPtr<OAni> MakeAnim(const Anim& a) {
  // Key times and keys are copied into separately counted arrays. OQuaternion takes w first.
  int n = int(a.times.size());
  ORefPtr<float[]> times(new float[size_t(n)]);
  for (int i = 0; i < n; ++i) times.Get()[i] = a.times[size_t(i)];
  auto vectors = [&](const std::vector<V3>& v) {
    ORefPtr<OVector3[]> out(new OVector3[v.size()]);
    for (size_t i = 0; i < v.size(); ++i) out.Get()[i] = OVector3(v[i].x, v[i].y, v[i].z);
    return out;
  };
  auto quats = [&](const std::vector<Quat>& q) {
    ORefPtr<OQuaternion[]> out(new OQuaternion[q.size()]);
    for (size_t i = 0; i < q.size(); ++i) out.Get()[i] = OQuaternion(q[i].w, q[i].x, q[i].y, q[i].z);
    return out;
  };
  OAni* ani = nullptr;
  switch (a.kind) {
    case Anim::kVector: {
      auto* v = new OAniVector;
      v->SetKeyTimes(n, times);
      v->SetKeys(int(a.vectors.size()), vectors(a.vectors));
      ani = v;
      break;
    }
    case Anim::kRotate: {
      auto* r = new OAniRotate;
      r->SetKeyTimes(n, times);
      r->SetKeys(int(a.quats.size()), quats(a.quats));
      ani = r;
      break;
    }
    case Anim::kScale: {
      auto* sc = new OAniScale;
      sc->SetKeyTimes(n, times);
      sc->SetKeys(int(a.vectors.size()), vectors(a.vectors));
      // Scale animations carry their rotation keys only when quats is not empty.
      if (!a.quats.empty()) sc->SetRotationKeys(int(a.quats.size()), quats(a.quats));
      ani = sc;
      break;
    }
    case Anim::kVectorArray:
      // The caller skips a null result, so this kind adds no animation.
      return ORefPtr<OAni>();  // not made by this generator
  }
  ani->duration = a.duration;
  return ORefPtr<OAni>(ani);
}

// The node as the library's own model object (a group model for groups).
ORefPtr<OModel> MakeModel(const Node& node) {
  OGroupModel* group = node.group ? new OGroupModel : nullptr;
  ORefPtr<OModel> model(group ? static_cast<OModel*>(group) : new OModel);
  const Mesh& m = node.mesh;
  std::vector<const Mesh::Group*> groups;
  // Groups without triangles are dropped, so library face group g and material g follow the order
  // of the groups that remain.
  for (const Mesh::Group& g : m.groups)
    if (!g.idx.empty()) groups.push_back(&g);
  // Counts of 1 or 2 make no array: a mesh has none or three and more.
  if (m.v.size() >= 3 && !groups.empty()) {
    int n = int(m.v.size());
    // Vertex, normal and texture-coordinate counts are equal because the arrays share one index
    // per corner.
    model->Create(n, n, n, int(groups.size()));
    OModelGeometry* geo = model->geometry;
    for (int i = 0; i < n; ++i) {
      geo->vertices[i] = OVector3(m.v[size_t(i)].x, m.v[size_t(i)].y, m.v[size_t(i)].z);
      geo->normals[i] = OVector3(m.n[size_t(i)].x, m.n[size_t(i)].y, m.n[size_t(i)].z);
      geo->texCoords[i] = OVector2(m.t[size_t(i)].u, m.t[size_t(i)].v);
    }
    for (size_t g = 0; g < groups.size(); ++g) {
      const std::vector<int>& idx = groups[g]->idx;
      OFaceGroup& fg = geo->groups[g];
      fg.SetFaceCount(int(idx.size() / 3));
      for (int f = 0; f < fg.faceCount; ++f)
        geo->SetFace(&fg.faces[f], idx[size_t(f) * 3], idx[size_t(f) * 3 + 1], idx[size_t(f) * 3 + 2]);
      const Material& src = groups[g]->mat;
      OMaterial* mat = model->GetMaterial(int(g));
      mat->flags = src.flags;
      mat->GetAmbient() = Colour(src.ambient);
      mat->GetDiffuse() = Colour(src.diffuse);
      mat->GetSpecular() = Colour(src.specular);
      mat->GetEmission() = Colour(src.emission);
      mat->GetShininess() = src.shininess;
      for (const TextureRef& t : src.textures) mat->AddTexture(MakeTexture(t));
    }
  }
  // The matrix, animations and name are set even for nodes without geometry.
  model->matrix = node.matrix;
  for (const Anim& a : node.anims)
    if (ORefPtr<OAni> ani = MakeAnim(a)) model->AddAnimation(ani);
  if (!node.name.empty()) model->SetName(node.name.c_str());
  // Children are written only for group nodes, and those of a non-group node are skipped.
  if (group)
    for (const Node& c : node.children) group->AddChild(MakeModel(c));
  return model;
}

}  // namespace

std::vector<unsigned char> SaveKrz(const Node& root, const std::string& objectName) {
  // The top object is forced to be a group model on a copy, so the caller's root stays as it is.
  // An incomplete or failed write gives an empty vector.
  Node top = root;
  top.group = true;
  ORefPtr<OModel> model = MakeModel(top);
  OChunkWriter w;
  model->Save(&w, objectName.c_str());
  std::vector<unsigned char> out;
  if (!w.IsComplete() || !w.SaveToMemory(&out)) out.clear();
  return out;
}

}  // namespace md

// A small software renderer for the generator: triangles with a depth
// buffer, lit per pixel the way the game's fixed-function scene lights its
// bubbles (two white lights at the viewer, a little ambient, highlights),
// textured, with the environment layer added on top, drawn three times
// finer and averaged down for smooth edges.
#include "mdrender.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "mdcommon.h"

namespace md {

namespace {

V3 Apply(const OMatrix& m, V3 p, float w) {
  return {m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12] * w, m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13] * w,
          m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14] * w};
}

float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct Tri {
  V3 p[3], n[3];
  V2 t[3];
  const Material* mat;
  bool environment;
};

void Collect(const Node& node, const OMatrix& parent, bool firstPart, std::vector<Tri>* out) {
  const OMatrix world = parent * node.matrix;
  for (size_t g = 0; g < node.mesh.groups.size(); ++g) {
    const Mesh::Group& group = node.mesh.groups[g];
    for (size_t i = 0; i + 2 < group.idx.size(); i += 3) {
      Tri t;
      t.mat = &group.mat;
      t.environment = firstPart && g == 0;
      for (int k = 0; k < 3; ++k) {
        const size_t v = size_t(group.idx[i + size_t(k)]);
        if (v >= node.mesh.v.size()) return;
        t.p[k] = Apply(world, node.mesh.v[v], 1);
        t.n[k] = Normalised(Apply(world, v < node.mesh.n.size() ? node.mesh.n[v] : V3{0, 0, 1}, 0));
        t.t[k] = v < node.mesh.t.size() ? node.mesh.t[v] : V2{};
      }
      out->push_back(t);
    }
  }
  for (size_t c = 0; c < node.children.size(); ++c) Collect(node.children[c], world, firstPart && c == 0 && node.mesh.groups.empty(), out);
}

// Texture look-up as the game's textures read: v = 0 is the picture's
// bottom row.
Rgba Texel(const Image& img, V2 uv) {
  return img.Sample(uv.u * float(img.w) - 0.5f, (1 - uv.v) * float(img.h) - 0.5f);
}

Rgba Shade(const Tri& tri, V3 n, V2 uv, const ModelView& view) {
  const Material& m = *tri.mat;
  Rgba c;
  const bool lit = (m.flags & 1) != 0;
  if (n.z < 0) n = n * -1.0f;  // the far side of a thin part seen through its edge
  if (lit) {
    // Two white lights at the viewer (one a little above the line of
    // sight), each with a faint highlight; the first adds 0.2 of ambient
    // light and the scene's light model as much again.
    const V3 l = Normalised(V3{0.0f, 0.1f, 1.0f});
    const V3 h = Normalised(l + V3{0, 0, 1});
    const float diffuse = 2.0f * std::max(0.0f, Dot(n, l));
    const float spec = 0.4f * std::pow(std::max(0.0f, Dot(n, h)), std::max(1.0f, m.shininess));
    c.r = m.emission.r + m.ambient.r * 0.4f + m.diffuse.r * diffuse + m.specular.r * spec;
    c.g = m.emission.g + m.ambient.g * 0.4f + m.diffuse.g * diffuse + m.specular.g * spec;
    c.b = m.emission.b + m.ambient.b * 0.4f + m.diffuse.b * diffuse + m.specular.b * spec;
  } else {
    c = m.ambient;
  }
  // The lit colour is clamped before the texture modulates it.
  c.r = std::min(1.0f, c.r);
  c.g = std::min(1.0f, c.g);
  c.b = std::min(1.0f, c.b);
  c.a = m.diffuse.a;
  if (!m.textures.empty() && m.textures[0].image) {
    const Rgba t = Texel(*m.textures[0].image, uv);
    c.r *= t.r;
    c.g *= t.g;
    c.b *= t.b;
    if (m.textures[0].alpha) c.a *= t.a;
  }
  if (tri.environment && view.environment) {
    // Sphere-mapped: the eye-space normal picks the texel.
    const Rgba e = Texel(*view.environment, V2{n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f});
    c.r += e.r;
    c.g += e.g;
    c.b += e.b;
  }
  c.r = std::min(1.0f, c.r);
  c.g = std::min(1.0f, c.g);
  c.b = std::min(1.0f, c.b);
  return c;
}

}  // namespace

Image RenderModel(const Node& root, const ModelView& view) {
  std::vector<Tri> tris;
  Collect(root, view.turn, true, &tris);
  Image out(view.size, view.size, Rgba{1, 1, 1, 0});
  if (tris.empty() || view.size <= 0) return out;
  // Fit the model's outline into the picture.
  float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
  for (const Tri& t : tris)
    for (const V3& p : t.p) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
  const int fine = 3, n = view.size * fine;
  const float extent = std::max({x1 - x0, y1 - y0, 1e-6f});
  const float scale = view.fill * float(n) / extent;
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  auto toPixel = [&](V3 p) { return V3{(p.x - cx) * scale + n / 2.0f, n / 2.0f - (p.y - cy) * scale, p.z}; };
  std::vector<float> depth(size_t(n) * size_t(n), -std::numeric_limits<float>::max());
  std::vector<Rgba> colour(size_t(n) * size_t(n), Rgba{0, 0, 0, 0});
  for (const Tri& t : tris) {
    const V3 a = toPixel(t.p[0]), b = toPixel(t.p[1]), c = toPixel(t.p[2]);
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::fabs(area) < 1e-8f) continue;
    const int px0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x})))),
              px1 = std::min(n - 1, int(std::ceil(std::max({a.x, b.x, c.x})))),
              py0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y})))),
              py1 = std::min(n - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = py0; y <= py1; ++y)
      for (int x = px0; x <= px1; ++x) {
        const float sx = x + 0.5f, sy = y + 0.5f;
        float w0 = ((b.x - sx) * (c.y - sy) - (b.y - sy) * (c.x - sx)) / area;
        float w1 = ((c.x - sx) * (a.y - sy) - (c.y - sy) * (a.x - sx)) / area;
        float w2 = 1 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        const float z = w0 * a.z + w1 * b.z + w2 * c.z;
        const size_t at = size_t(y) * size_t(n) + size_t(x);
        if (z <= depth[at]) continue;
        const V3 nrm = Normalised(t.n[0] * w0 + t.n[1] * w1 + t.n[2] * w2);
        const V2 uv{t.t[0].u * w0 + t.t[1].u * w1 + t.t[2].u * w2, t.t[0].v * w0 + t.t[1].v * w1 + t.t[2].v * w2};
        depth[at] = z;
        colour[at] = Shade(t, nrm, uv, view);
      }
  }
  // Average each block of fine samples (the colours weighted by coverage).
  for (int y = 0; y < view.size; ++y)
    for (int x = 0; x < view.size; ++x) {
      Rgba sum{0, 0, 0, 0};
      for (int j = 0; j < fine; ++j)
        for (int i = 0; i < fine; ++i) {
          const Rgba& s = colour[size_t(y * fine + j) * size_t(n) + size_t(x * fine + i)];
          sum.r += s.r * s.a;
          sum.g += s.g * s.a;
          sum.b += s.b * s.a;
          sum.a += s.a;
        }
      if (sum.a <= 0) continue;
      out.At(x, y) = Rgba{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / float(fine * fine)};
    }
  return out;
}

}  // namespace md

// The scene's models: bubbles and their shells, every bonus as a shape of
// its own, rocks, the lily flower and the buoy, the two landscapes, the
// menu bar, the dragonfly, six fish, the turtle with its eight clips, the
// progress bar and the hint marker.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "mdcaptions.h"
#include "mdcommon.h"
#include "mdimage.h"
#include "mdmodel.h"
#include "mdmodels.h"
#include "mdrender.h"
#include "mdtextures.h"

namespace md {

namespace {

Rgba C(uint32_t hex, float a = 1) { return Hex(hex, a); }

Mesh WithMat(Mesh m, const Material& mat) {
  for (Mesh::Group& g : m.groups) g.mat = mat;
  if (m.groups.empty()) m.G(0).mat = mat;
  return m;
}

// Adds part (one group) to the mesh as a group of its own with mat.
void AddPart(Mesh& into, const Mesh& part, const OMatrix& at, const Material& mat) {
  int g = int(into.groups.size());
  into.G(g).mat = mat;
  into.Append(part, at, g);
}

void Write(const std::string& out, const std::string& path, const Node& root) {
  std::string object = path.substr(path.rfind('/') + 1);
  object = object.substr(0, object.rfind('.'));
  WriteFile(out, path, SaveKrz(root, object));
}

// A root group holding one body child: the form every bubble and bonus file
// takes (child 0 with its first material and its vertices).
Node Single(const std::string& name, Mesh body) {
  Node root = MakeGroup(name);
  root.Add(MakeNode(name + "_body", std::move(body)));
  return root;
}

std::shared_ptr<Image> GlossImage() {
  auto img = std::make_shared<Image>(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      float nx = (x + 0.5f) / 64 - 1, ny = 1 - (y + 0.5f) / 64;
      float spot = std::exp(-((nx + 0.35f) * (nx + 0.35f) + (ny - 0.4f) * (ny - 0.4f)) * 10.0f);
      float r = std::min(1.0f, std::hypot(nx, ny));
      float v = std::min(1.0f, 0.1f + spot + std::pow(r, 6.0f) * 0.4f);
      img->At(x, y) = Rgba{v, v, v, 1};
    }
  return img;
}

// ---- bubbles and bonuses -----------------------------------------------------

// A bubble is some 60 pixels across at most: 20 x 13 facets keep it round.
Mesh BubbleSphere() { return Sphere(1.0f, 20, 13); }

Node TimerBomb() {
  Mesh m = WithMat(Sphere(0.78f, 24, 16), Coloured(C(0x2B2F3A), 0.8f, 60));
  AddPart(m, Cylinder(0.26f, 0.25f, 16), Translate(0, 0.78f, 0), Coloured(C(0xB8BEC8), 0.9f, 80));
  // The fuse: a bent chain of small segments, and its spark.
  Mesh fuse;
  for (int i = 0; i < 6; ++i) {
    float t = i / 5.0f;
    fuse.Append(Sphere(0.07f, 8, 6), Translate(0.25f * std::sin(t * 2.2f), 0.95f + 0.3f * t, 0), 0);
  }
  AddPart(m, fuse, OMatrix(), Coloured(C(0xC8A060), 0.2f));
  Material spark = Coloured(C(0xFFD040), 0.2f);
  spark.emission = C(0xFF9A20);
  AddPart(m, Sphere(0.14f, 10, 8), Translate(0.25f * std::sin(2.2f), 1.28f, 0), spark);
  // A clock face on the front.
  AddPart(m, Cylinder(0.42f, 0.04f, 24), Translate(0, 0.02f, 0.74f) * RotX(kPi / 2), Coloured(C(0xF4F1E6), 0.4f));
  AddPart(m, Box(0.06f, 0.32f, 0.04f), Translate(0, 0.14f, 0.78f), Coloured(C(0xD02020)));
  AddPart(m, Box(0.24f, 0.06f, 0.04f), Translate(0.1f, 0.02f, 0.78f), Coloured(C(0x202020)));
  return Single("bomb", m);
}

Node ColourDestroy() {
  // A faceted rainbow gem.
  std::vector<V2> profile = {{0.0001f, -0.95f}, {0.85f, 0.05f}, {0.6f, 0.45f}, {0.0001f, 0.5f}};
  Mesh gem = Lathe(profile, 6, false, false);
  Mesh m;
  const uint32_t colours[6] = {0xFF4A4A, 0xFFB030, 0xFFF050, 0x50E060, 0x40A0FF, 0xB060F0};
  // One group per facet colour: split the lathe's triangles by slice.
  for (int g = 0; g < 6; ++g) m.G(g).mat = Coloured(C(colours[g]), 0.9f, 90);
  m.v = gem.v;
  m.n = gem.n;
  m.t = gem.t;
  for (size_t i = 0; i < gem.groups[0].idx.size(); i += 3) {
    int face = int(i / 3);
    int slice = (face / 2) % 6;
    for (int k = 0; k < 3; ++k) m.groups[size_t(slice)].idx.push_back(gem.groups[0].idx[i + size_t(k)]);
  }
  // Flat shading for sparkle: split every triangle.
  Mesh flat;
  for (size_t g = 0; g < m.groups.size(); ++g) {
    flat.G(int(g)).mat = m.groups[g].mat;
    for (size_t i = 0; i < m.groups[g].idx.size(); i += 3) {
      V3 a = m.v[size_t(m.groups[g].idx[i])], b = m.v[size_t(m.groups[g].idx[i + 1])], c = m.v[size_t(m.groups[g].idx[i + 2])];
      V3 nrm = Cross(b - a, c - a);
      int ia = flat.AddVertex(a, nrm, {0, 0}), ib = flat.AddVertex(b, nrm, {1, 0}), ic = flat.AddVertex(c, nrm, {0, 1});
      flat.AddTriangle(int(g), ia, ib, ic);
    }
  }
  return Single("bondc", flat);
}

Node ExplodeBombs() {
  Mesh body = Sphere(0.5f, 18, 12);
  Mesh all;
  all.Append(body, Translate(0, 0.25f, 0), 0);
  all.Append(Sphere(0.42f, 16, 10), Translate(-0.5f, -0.35f, 0.05f), 0);
  all.Append(Sphere(0.42f, 16, 10), Translate(0.5f, -0.35f, 0.05f), 0);
  all.G(0).mat = Coloured(C(0x30343F), 0.8f, 60);
  // A bright burst star in front.
  std::vector<float> star;
  for (int i = 0; i < 16; ++i) {
    float a = kPi * 2 * i / 16, r = i % 2 ? 0.32f : 0.7f;
    star.push_back(r * std::cos(a));
    star.push_back(r * std::sin(a));
  }
  Material burst = Coloured(C(0xFFC030), 0.6f);
  burst.emission = C(0x804000);
  AddPart(all, Extrude(star, 0.12f), Translate(0, 0, 0.55f), burst);
  Material fuse = Coloured(C(0xFF6020), 0.2f);
  fuse.emission = C(0xC03000);
  AddPart(all, Sphere(0.12f, 8, 6), Translate(0, 0.85f, 0), fuse);
  return Single("boneb", all);
}

std::vector<float> StarPoints(int points, float outer, float inner) {
  std::vector<float> xy;
  for (int i = 0; i < points * 2; ++i) {
    float a = kPi / 2 + kPi * i / points, r = i % 2 ? inner : outer;
    xy.push_back(r * std::cos(a));
    xy.push_back(r * std::sin(a));
  }
  return xy;
}

Node Superstar() {
  Material gold = Coloured(C(0xFFC828), 1.0f, 90);
  gold.emission = C(0x402800);
  Mesh star = WithMat(Extrude(StarPoints(5, 1.0f, 0.45f), 0.4f), gold);
  // A raised centre so the star reads as puffy.
  AddPart(star, Sphere(0.32f, 14, 10), Scale(1, 1, 0.7f) * Translate(0, 0, 0.2f), gold);
  return Single("bonsuper", star);
}

Mesh TurtleShell(float r, Rgba shell, Rgba rim) {
  Mesh m = WithMat(Lathe({{r, 0}, {r * 0.95f, r * 0.25f}, {r * 0.75f, r * 0.55f}, {r * 0.4f, r * 0.72f}, {0.0001f, r * 0.78f}}, 20),
                   Coloured(shell, 0.6f, 50));
  AddPart(m, Torus(r, r * 0.1f, 24, 8), OMatrix(), Coloured(rim, 0.3f));
  // Scutes: small raised plates.
  for (int i = 0; i < 6; ++i) {
    float a = kPi * 2 * i / 6;
    AddPart(m, Sphere(r * 0.2f, 10, 6), Translate(r * 0.55f * std::cos(a), r * 0.5f, r * 0.55f * std::sin(a)) * Scale(1, 0.45f, 1),
            Coloured(Mix(shell, C(0xFFFFFF), 0.25f), 0.5f));
  }
  AddPart(m, Sphere(r * 0.22f, 10, 6), Translate(0, r * 0.75f, 0) * Scale(1, 0.4f, 1), Coloured(Mix(shell, C(0xFFFFFF), 0.25f), 0.5f));
  return m;
}

Node TurtleBonus() {
  // A little turtle seen from above and the front.
  Mesh m = TurtleShell(0.75f, C(0x3FAF4F), C(0xE0C060));
  Material skin = Coloured(C(0x9BE07A), 0.3f);
  AddPart(m, Sphere(0.3f, 14, 10), Translate(0, 0.15f, 0.85f), skin);
  AddPart(m, Sphere(0.07f, 8, 6), Translate(-0.13f, 0.3f, 1.08f), Coloured(C(0x101010), 1.0f, 90));
  AddPart(m, Sphere(0.07f, 8, 6), Translate(0.13f, 0.3f, 1.08f), Coloured(C(0x101010), 1.0f, 90));
  for (int i = 0; i < 4; ++i) {
    float sx = i % 2 ? 1.f : -1.f, sz = i < 2 ? 0.45f : -0.45f;
    AddPart(m, Sphere(0.22f, 10, 8), Translate(sx * 0.72f, 0.02f, sz) * Scale(1.4f, 0.45f, 0.8f), skin);
  }
  Node root = Single("turtle", m);
  root.children[0].matrix = RotX(-0.6f);  // tilted toward the viewer
  return root;
}

Node Repaint() {
  // A paintbrush with a wet, colourful tip, tilted.
  Mesh m = WithMat(Cylinder(0.13f, 1.0f, 14), Coloured(C(0xC8783C), 0.4f));
  for (size_t i = 0; i < m.v.size(); ++i) m.v[i].y += 0.45f;
  AddPart(m, Cylinder(0.19f, 0.3f, 16), Translate(0, -0.15f, 0), Coloured(C(0xD0D4DC), 1.0f, 90));
  AddPart(m, Lathe({{0.2f, 0}, {0.26f, -0.25f}, {0.18f, -0.6f}, {0.0001f, -0.78f}}, 16, false, false), Translate(0, -0.3f, 0),
          Coloured(C(0xF04080), 0.6f));
  AddPart(m, Sphere(0.14f, 10, 8), Translate(0.35f, -0.9f, 0.1f), Coloured(C(0x40A0FF), 0.6f));
  AddPart(m, Sphere(0.1f, 10, 8), Translate(-0.3f, -0.95f, 0.2f), Coloured(C(0xFFD030), 0.6f));
  Node root = Single("bonrep", m);
  root.children[0].matrix = RotZ(-0.6f);
  return root;
}

Node MultiplyScore() {
  // A gold coin with "x2" on both faces.
  auto face = std::make_shared<Image>(128, 128, C(0xF2C230));
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      float r = std::hypot(x + 0.5f - 64, y + 0.5f - 64);
      float ring = r > 54 && r < 60 ? 0.75f : 1.0f;
      Rgba c = Mix(C(0xFFE070), C(0xD89A18), (y / 128.0f));
      face->At(x, y) = Rgba{c.r * ring, c.g * ring, c.b * ring, 1};
    }
  TextPainter tp;
  if (tp.Open(FontPath())) {
    TextPainter::Style s;
    s.pixelWidth = s.pixelHeight = 64;
    s.top = C(0xFFFFFF);
    s.bottom = C(0xFFF0C0);
    s.outline = C(0x8A4A00);
    s.outlineWidth = 3;
    tp.DrawCentred(*face, "x2", 64, 66, s);
  }
  Mesh coin = Lathe({{0.0001f, -0.15f}, {0.9f, -0.15f}, {0.95f, 0}, {0.9f, 0.15f}, {0.0001f, 0.15f}}, 32, false, false);
  Mesh m;
  m.Append(coin, RotX(kPi / 2), 0);  // the coin's axis along Z, facing the viewer
  m.groups[0].mat = Coloured(C(0xE8B020), 1.0f, 80);
  // Flat discs with their own texture coordinates across the face.
  auto faceDisc = [&](bool back) {
    Mesh d;
    int c = d.AddVertex({0, 0, 0}, {0, 0, 1}, {0.5f, 0.5f});
    for (int i = 0; i <= 32; ++i) {
      float a = 2 * kPi * i / 32;
      d.AddVertex({0.82f * std::cos(a), 0.82f * std::sin(a), 0}, {0, 0, 1}, {0.5f + 0.5f * std::cos(a) * (back ? -1.f : 1.f), 0.5f + 0.5f * std::sin(a)});
    }
    for (int i = 0; i < 32; ++i) d.AddTriangle(0, c, c + 1 + i, c + 2 + i);
    return d;
  };
  Material faceMat = Textured(face, false);
  AddPart(m, faceDisc(false), Translate(0, 0, 0.152f), faceMat);
  AddPart(m, faceDisc(true), Translate(0, 0, -0.152f) * RotY(kPi), faceMat);
  return Single("x2", m);
}

Node ShowPath() {
  // A dotted arc that ends in an arrow head.
  Material dots = Coloured(C(0x70E8FF), 0.8f, 70);
  dots.emission = C(0x104050);
  Mesh m;
  m.G(0).mat = dots;
  for (int i = 0; i < 5; ++i) {
    float a = kPi * (0.95f - 0.16f * i);
    m.Append(Sphere(0.13f + 0.02f * i, 10, 8), Translate(0.75f * std::cos(a) + 0.1f, 0.75f * std::sin(a) - 0.45f, 0), 0);
  }
  std::vector<float> head = {0.0f, 0.42f, 0.38f, -0.1f, -0.38f, -0.1f};
  AddPart(m, Extrude(head, 0.22f), Translate(0.82f, 0.2f, 0) * RotZ(-0.5f), Coloured(C(0xFFFFFF), 0.8f, 70));
  return Single("path", m);
}

Node RemoveLine() {
  // A bar with an arrow head at each end, pulsing sideways. The file's +Y
  // points at the viewer.
  Material mat = Coloured(C(0xFF7050), 0.8f, 70);
  Mesh m = WithMat(Box(1.1f, 0.25f, 0.3f), mat);
  std::vector<float> head = {0.0f, 0.35f, 0.0f, -0.35f, 0.5f, 0.0f};
  // Heads lie in the XZ plane (flat toward the viewer).
  m.Append(Extrude(head, 0.25f), Translate(0.5f, 0, 0) * RotX(kPi / 2), 0);
  m.Append(Extrude(head, 0.25f), Translate(-0.5f, 0, 0) * RotY(kPi) * RotX(kPi / 2), 0);
  Node root = Single("bonrem", m);
  root.children[0].anims.push_back(Wobble(Anim::kScale, 900, {{1, 1, 1}, {1.18f, 0.9f, 0.9f}, {1, 1, 1}, {0.9f, 1.05f, 1.05f}}));
  return root;
}

Node LevelUp() {
  // A chunky tile whose faces carry the label picture.
  auto label = std::make_shared<Image>(LevelUpLabel(C(0xE83A3A)));
  Mesh tile = Box(1.45f, 1.45f, 0.45f);
  return Single("level_up", WithMat(tile, Textured(label, false)));
}

Mesh Pebble(uint32_t seed, float sx, float sy, float sz) {
  Mesh m = Sphere(1.0f, 20, 14);
  Deform(m, [&](V3 p, V3) {
    float k = 1.0f + 0.18f * (ValueNoise(p.x * 1.7f + 5, p.y * 1.7f + p.z * 1.3f + 5, 16, seed) - 0.5f) * 2;
    return V3{p.x * sx * k, p.y * sy * k, p.z * sz * k};
  });
  return m;
}

// ---- decoration ------------------------------------------------------------

Node Flower() {
  // A lily pad with a pink water lily; the petals bounce once per throw.
  Node root = MakeGroup("flower_r");
  Mesh pad;
  int c = pad.AddVertex({0, 0, 0}, {0, 1, 0}, {0.5f, 0.5f});
  const int n = 40;
  for (int i = 0; i <= n; ++i) {
    float a = 0.35f + (2 * kPi - 0.7f) * i / n;
    float r = 2.6f * (1 + 0.04f * std::sin(a * 7));
    pad.AddVertex({r * std::cos(a), 0.02f * std::sin(a * 5), -r * std::sin(a)}, {0, 1, 0}, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  for (int i = 0; i < n; ++i) pad.AddTriangle(0, c, c + 1 + i, c + 2 + i);
  auto padTex = std::make_shared<Image>(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      float dx = x - 64.f, dy = y - 64.f;
      float a = std::atan2(dy, dx), r = std::hypot(dx, dy) / 64;
      float vein = std::pow(std::fabs(std::cos(a * 9)), 40.0f) * 0.35f * r;
      Rgba base = Mix(C(0x4FAE3A), C(0x2E7A2A), r);
      padTex->At(x, y) = Mix(base, C(0x9FE07A), vein);
    }
  root.Add(MakeNode("pad", WithMat(pad, Textured(padTex, false))));
  Node bloom = MakeGroup("bloom");
  bloom.matrix = Translate(0, 0.05f, 0);
  Mesh petals;
  petals.G(0).mat = Coloured(C(0xFF9AC8), 0.5f, 40);
  for (int layer = 0; layer < 2; ++layer)
    for (int i = 0; i < 8; ++i) {
      float a = kPi * 2 * i / 8 + layer * kPi / 8;
      float tilt = layer ? 0.9f : 0.55f, len = layer ? 0.9f : 1.2f;
      Mesh p = Sphere(0.5f, 12, 8);
      OMatrix at = RotY(a) * RotZ(tilt) * Translate(len * 0.55f, 0, 0) * Scale(len * 0.55f / 0.5f, 0.18f, 0.35f);
      petals.Append(p, at, 0);
    }
  Node petalNode = MakeNode("petals", petals);
  petalNode.anims.push_back(Wobble(Anim::kScale, 600, {{1, 1, 1}, {1.15f, 1.3f, 1.15f}, {0.95f, 0.9f, 0.95f}}));
  bloom.Add(std::move(petalNode));
  Mesh heart = WithMat(Sphere(0.35f, 12, 8), Coloured(C(0xFFD040), 0.4f));
  bloom.Add(MakeNode("heart", heart, Translate(0, 0.3f, 0)));
  root.Add(std::move(bloom));
  return root;
}

Node Buoy() {
  // A red and white life ring with a little flag: the floating menu object.
  Node root = MakeGroup("menu");
  Mesh ring;
  ring.G(0).mat = Coloured(C(0xF04040), 0.7f, 50);
  ring.G(1).mat = Coloured(C(0xFAFAFA), 0.7f, 50);
  Mesh t = Torus(1.0f, 0.35f, 32, 12);
  for (size_t i = 0; i < t.groups[0].idx.size(); i += 3) {
    V3 p = t.v[size_t(t.groups[0].idx[i])];
    float a = std::atan2(-p.z, p.x);
    int g = int(std::floor((a + kPi) / (kPi / 4))) % 2;
    ring.v = t.v;
    ring.n = t.n;
    ring.t = t.t;
    for (int k = 0; k < 3; ++k) ring.groups[size_t(g)].idx.push_back(t.groups[0].idx[i + size_t(k)]);
  }
  root.Add(MakeNode("ring", ring));
  Mesh pole = WithMat(Cylinder(0.05f, 1.6f, 8), Coloured(C(0xE0E0E0), 0.5f));
  std::vector<float> flag = {0, 0, 0.8f, -0.25f, 0, -0.5f};
  AddPart(pole, Extrude(flag, 0.04f), Translate(0.02f, 0.75f, 0), Coloured(C(0xFFD030), 0.3f));
  root.Add(MakeNode("flag", pole, Translate(0.0f, 0.8f, 0)));
  return root;
}

// A heightfield frame around the pool. Author Y up, +Z toward the viewer.
// height(x, z) gives the ground; the pool (height < 0) is left open under
// the water plane.
Node Landscape(bool arcade) {
  Node root = MakeGroup(arcade ? "lnd_arc" : "lnd_str");
  const float x0 = -48, x1 = 48, z0 = -52, z1 = 22;
  const int nx = 72, nz = 56;
  // Pool rectangle (author units) and the turtle's rock.
  // The open pool lies inside both the water surface and the water's bottom
  // picture of the smallest field, so that the bottom covers every opening
  // of the ground (the arcade landscape sits 11 further toward the viewer
  // than the strategy one; the strategy bottom reaches from x = -10.7 to 11.4).
  float poolX = arcade ? 12.5f : 10.5f, poolBack = arcade ? -30.0f : -19.0f, poolFront = arcade ? 3.0f : 12.5f;
  V3 rock = arcade ? V3{-12.6f, 6.65f, 5.0f} : V3{-11.5f, 6.15f, 10.5f};
  float seed = arcade ? 3.0f : 7.0f;
  // The pool's floor lies below the water's bottom picture (2.1 under the
  // surface), so that the bottom shows in the whole pool and the depth test
  // cuts it smoothly against the banks and the rock.
  const float poolFloor = -3.5f;
  // The banks and the pool without the rock.
  auto bankHeight = [&](float x, float z) {
    float dx = std::max(0.0f, std::fabs(x) - poolX), dz = std::max(0.0f, std::max(poolBack - z, z - poolFront));
    float d = std::hypot(dx, dz);
    float bank = d <= 0 ? -1.0f : std::min(1.0f, d / 5.0f);
    float hills = Fbm((x + 100) * 0.06f, (z + 100) * 0.06f, 64, 4, uint32_t(seed));
    return bank < 0 ? poolFloor : (-1.2f + bank * (2.2f + 5.0f * hills) + std::max(0.0f, d - 12) * 0.15f);
  };
  // The turtle's rock, by the distance from its middle: a rounded mound with
  // a flat top, its flank running on down to the floor. Under the water line
  // it drops steeply, so that the water's edge and the bottom's edge lie
  // close together along the rock.
  auto rockHeight = [&](float rd) {
    float flank = rock.y - 0.2f - std::max(0.0f, rd - 2.0f) * (rock.y / 2.5f) * 0.9f;
    if (flank < 0.3f) flank = 0.3f - (0.3f - flank) * 4.0f;
    return flank;
  };
  auto height = [&](float x, float z) { return std::max(bankHeight(x, z), rockHeight(std::hypot(x - rock.x, z - rock.z))); };
  // How much a point belongs to the rock (1 on it, 0 off it).
  auto onRock = [&](float x, float z) {
    float rd = std::hypot(x - rock.x, z - rock.z);
    return std::clamp((5.0f - rd) / 1.5f, 0.0f, 1.0f);
  };
  Mesh ground;
  for (int j = 0; j <= nz; ++j)
    for (int i = 0; i <= nx; ++i) {
      float x = x0 + (x1 - x0) * i / nx, z = z0 + (z1 - z0) * j / nz;
      ground.AddVertex({x, bankHeight(x, z), z}, {0, 1, 0}, {float(i) / nx, float(j) / nz});
    }
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i) {
      int a = j * (nx + 1) + i, b = a + 1, c = a + nx + 1, d = c + 1;
      // Leave the deep pool open.
      float ha = ground.v[size_t(a)].y, hb = ground.v[size_t(b)].y, hc = ground.v[size_t(c)].y, hd = ground.v[size_t(d)].y;
      if (ha <= poolFloor && hb <= poolFloor && hc <= poolFloor && hd <= poolFloor) continue;
      ground.AddTriangle(0, a, c, b);
      ground.AddTriangle(0, b, c, d);
    }
  // The rock is a mesh of its own, in rings about its middle and fine where
  // its flank turns steep: the water and the bottom picture cut it in a
  // round line (the banks' grid is too coarse for its foot). Its lowest ring
  // lies under the floor; it shares the ground's picture.
  {
    std::vector<float> radii;
    auto ringsTo = [&](float r, int n) {
      float from = radii.empty() ? 0.0f : radii.back();
      for (int k = radii.empty() ? 0 : 1; k <= n; ++k) radii.push_back(from + (r - from) * k / n);
    };
    float steep = 2.0f, foot = 2.0f;
    while (rockHeight(steep) > 0.3f) steep += 0.01f;
    while (rockHeight(foot) > poolFloor - 0.5f) foot += 0.01f;
    ringsTo(2.0f, 4);
    ringsTo(steep, 12);
    ringsTo(foot, 6);
    const int slices = 96;
    const int first = int(ground.v.size());
    for (float r : radii)
      for (int s = 0; s <= slices; ++s) {
        float a = 2 * kPi * float(s) / slices, x = rock.x + r * std::cos(a), z = rock.z + r * std::sin(a);
        ground.AddVertex({x, rockHeight(r), z}, {0, 1, 0}, {(x - x0) / (x1 - x0), (z - z0) / (z1 - z0)});
      }
    for (size_t k = 0; k + 1 < radii.size(); ++k)
      for (int s = 0; s < slices; ++s) {
        int a = first + int(k) * (slices + 1) + s, b = a + slices + 1, c = a + 1, d = b + 1;
        ground.AddTriangle(0, a, c, b);
        ground.AddTriangle(0, b, c, d);
      }
  }
  RecomputeNormals(ground);
  // The ground texture: sand near the water, grass up the banks, rock on
  // the steep parts.
  auto tex = std::make_shared<Image>(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      float wx = x0 + (x1 - x0) * (x + 0.5f) / 256, wz = z0 + (z1 - z0) * (y + 0.5f) / 256;
      float h = height(wx, wz);
      float slope = std::fabs(height(wx + 0.5f, wz) - h) + std::fabs(height(wx, wz + 0.5f) - h);
      float grain = ValueNoise(x * 0.5f, y * 0.5f, 128, 31) * 0.15f;
      Rgba sand = arcade ? C(0xE8D49A) : C(0xDCCFA2), grass = arcade ? C(0x5DBB4A) : C(0x4E9E58), stone = C(0x8E8A84);
      // A wide beach above the water line, then grass.
      Rgba c = h < 1.8f ? sand : Mix(sand, grass, std::clamp((h - 1.8f) / 1.5f, 0.0f, 1.0f));
      c = Mix(c, stone, std::max(onRock(wx, wz), std::clamp(slope * 0.9f - 0.2f, 0.0f, 1.0f)));
      // The turtle's soft shadow where it stands, on the middle of the rock.
      float td = std::hypot(wx - rock.x, wz - rock.z);
      c = Mix(c, Rgba{0.25f, 0.24f, 0.22f, 1}, 0.55f * std::clamp(1.0f - td / 1.8f, 0.0f, 1.0f));
      tex->At(x, 255 - y) = Rgba{c.r * (0.92f + grain), c.g * (0.92f + grain), c.b * (0.92f + grain), 1};
    }
  Material groundMat = Textured(tex, false);
  groundMat.textures[0].filter = 1;  // seen larger than it is everywhere
  groundMat.diffuse = Rgba{0.95f, 0.95f, 0.95f, 1};
  // Added last: drawn after what stands on it, so that the ground hidden
  // behind the palms and rocks fails the depth test before it is shaded.
  Node groundNode = MakeNode("ground", WithMat(ground, groundMat));

  // Decorations: palms on the banks, rocks, corals and shells.
  Rng rng(arcade ? 500 : 600);
  auto palm = [&](float x, float z, float lean, int idx) {
    Node p = MakeGroup("palm" + std::to_string(idx));
    p.matrix = Translate(x, height(x, z) - 0.2f, z) * RotY(rng.R(0, 2 * kPi));
    Mesh trunk;
    trunk.G(0).mat = Coloured(C(0x9A6B3E), 0.2f);
    for (int s = 0; s < 7; ++s) trunk.Append(Cylinder(0.35f - s * 0.03f, 0.9f, 10), Translate(lean * s * s * 0.04f, 0.45f + s * 0.85f, 0), 0);
    p.Add(MakeNode("trunk", trunk));
    Node crown = MakeGroup("crown");
    crown.matrix = Translate(lean * 36 * 0.04f, 6.1f, 0);
    Mesh leaves;
    leaves.G(0).mat = Coloured(C(0x3FA83A), 0.3f);
    leaves.G(0).mat.flags = 13;  // both faces
    for (int l = 0; l < 7; ++l) {
      float a = 2 * kPi * l / 7;
      Mesh leaf = Sphere(1.0f, 10, 6);
      leaves.Append(leaf, RotY(a) * RotZ(-0.45f) * Translate(1.6f, 0, 0) * Scale(1.7f, 0.08f, 0.45f), 0);
    }
    leaves.Append(Sphere(0.35f, 8, 6), OMatrix(), 0);
    Node leafNode = MakeNode("leaves", leaves);
    if (!arcade) {
      Quat a = AxisAngle({0, 0, 1}, 0.06f), b = AxisAngle({0, 0, 1}, -0.06f), c = AxisAngle({1, 0, 0}, 0.05f);
      leafNode.anims.push_back(Turn(3000 + rng.R(0, 1500), {a, c, b, c}));
    }
    crown.Add(std::move(leafNode));
    p.Add(std::move(crown));
    return p;
  };
  // Palms along both banks, where the camera sees them beside the field.
  const float palms[8][3] = {{-poolX - 5, -6, 1},  {poolX + 4.5f, -16, -1}, {poolX + 6, 1, -1},   {-poolX - 6, -24, 1},
                             {-poolX - 4, 8, 1},   {poolX + 5, -28, -1},    {-poolX - 9, -14, 1}, {poolX + 9, -8, -1}};
  for (int i = 0; i < 8; ++i) {
    Node p = palm(palms[i][0], poolFront + palms[i][1] - (arcade ? 0 : 4), palms[i][2], i);
    p.matrix = p.matrix * Scale(1.5f, 1.5f, 1.5f);
    root.Add(std::move(p));
  }
  Mesh rocks;
  rocks.G(0).mat = Coloured(C(0x8C8780), 0.3f);
  for (int i = 0; i < 26; ++i) {
    float side = i % 2 ? 1.f : -1.f;
    float x = side * (poolX + rng.R(1, 9)), z = rng.R(poolBack - 5, poolFront + 8);
    if (i % 5 == 4) {
      x = rng.R(-30, 30);
      z = poolBack - rng.R(1, 12);
    }
    float s = rng.R(0.8f, 2.2f);
    rocks.Append(Pebble(uint32_t(40 + i), s * 1.2f, s * 0.8f, s), Translate(x, height(x, z) + s * 0.3f, z), 0);
  }
  root.Add(MakeNode("rocks", rocks));
  // Things in the pool stand on the bottom picture, above the deep floor.
  auto seabed = [&](float x, float z) { return std::max(height(x, z), -1.5f); };
  // Corals and starfish along the pool's edge, under and at the water.
  Mesh corals;
  corals.G(0).mat = Coloured(C(0xFF7A6A), 0.4f);
  corals.G(1).mat = Coloured(C(0xFFB040), 0.4f);
  corals.G(2).mat = Coloured(C(0xB070E0), 0.4f);
  for (int i = 0; i < 14; ++i) {
    float side = i % 2 ? 1.f : -1.f;
    float x = side * (poolX + rng.R(-0.5f, 1.5f)), z = rng.R(poolBack, poolFront);
    int g = i % 3;
    for (int b = 0; b < 4; ++b) {
      float a = rng.R(0, 2 * kPi), tilt = rng.R(0.2f, 0.6f);
      corals.Append(Cylinder(0.18f, 1.6f, 8), Translate(x, seabed(x, z) + 0.4f, z) * RotY(a) * RotZ(tilt) * Translate(0, 0.8f, 0), g);
      corals.Append(Sphere(0.25f, 8, 6), Translate(x, seabed(x, z) + 0.4f, z) * RotY(a) * RotZ(tilt) * Translate(0, 1.6f, 0), g);
    }
  }
  root.Add(MakeNode("corals", corals));
  Mesh stars = WithMat(Extrude(StarPoints(5, 0.7f, 0.3f), 0.15f), Coloured(C(0xFF8A3A), 0.3f));
  Mesh starfield;
  starfield.G(0).mat = stars.groups[0].mat;
  for (int i = 0; i < 6; ++i) {
    float x = rng.R(-poolX - 10, poolX + 10), z = rng.R(poolFront + 1, 16);
    starfield.Append(stars, Translate(x, height(x, z) + 0.1f, z) * RotX(-kPi / 2) * RotZ(rng.R(0, 6)), 0);
  }
  root.Add(MakeNode("starfish", starfield));
  if (!arcade) {
    // Gently swaying seaweed in the corners.
    for (int i = 0; i < 6; ++i) {
      float side = i % 2 ? 1.f : -1.f;
      float x = side * (poolX - 0.5f), z = poolBack + 2 + i * 5.0f;
      Mesh weed;
      weed.G(0).mat = Coloured(C(0x2E9A5A), 0.3f);
      for (int s = 0; s < 6; ++s) weed.Append(Sphere(0.3f, 8, 6), Translate(0.15f * std::sin(s * 1.3f), 0.4f + s * 0.55f, 0) * Scale(0.6f, 1.2f, 0.6f), 0);
      Node w = MakeNode("weed" + std::to_string(i), weed, Translate(x, seabed(x, z), z));
      Quat a = AxisAngle({0, 0, 1}, 0.12f), b = AxisAngle({0, 0, 1}, -0.12f);
      w.anims.push_back(Turn(2400 + 300 * i, {a, b}));
      root.Add(std::move(w));
    }
  }
  root.Add(std::move(groundNode));
  return root;
}

// ---- the menu bar: screen units, XY plane, facing +Z ------------------------

std::shared_ptr<Image> Panel(int w, int h, const std::string& caption, Rgba top, Rgba bottom, float textScale) {
  auto img = std::make_shared<Image>(w, h, Rgba{1, 1, 1, 0});
  FillRoundRect(*img, 3, 3, w - 3, h - 3, h * 0.3f, C(0x0B2A55, 0.85f), C(0x0B2A55, 0.85f));
  FillRoundRect(*img, 6, 6, w - 6, h - 6, h * 0.26f, top, bottom);
  FillRoundRect(*img, 10, 8, w - 10, h * 0.45f, h * 0.2f, Rgba{1, 1, 1, 0.28f}, Rgba{1, 1, 1, 0.05f});
  if (!caption.empty()) {
    TextPainter tp;
    if (tp.Open(FontPath())) {
      TextPainter::Style s;
      s.pixelHeight = s.pixelWidth = h * textScale;
      tp.DrawCentred(*img, Translate(caption), w / 2.0f, h / 2.0f, s);
    }
  }
  return img;
}

Node MenuBar() {
  Node root = MakeGroup("menu_bar");
  auto bg = std::make_shared<Image>(512, 64, Rgba{1, 1, 1, 0});
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 512; ++x) {
      float t = y / 63.0f;
      Rgba c = Mix(C(0x2A7FB8, 0.0f), C(0x0B2A55, 0.75f), std::clamp((t - 0.15f) * 2.0f, 0.0f, 1.0f));
      bg->At(x, y) = c;
    }
  Material bgMat = Textured(bg, true, false);
  root.Add(MakeNode("menu_bar_background", WithMat(Quad(0, 10, 1024, 64), bgMat)));
  // The button covers x 391..508 and y -15..73 around the bar's origin.
  const char* looks[3] = {"btn_menu_normal", "btn_menu_active", "btn_menu_pressed"};
  Rgba tops[3] = {C(0x4FC3F7), C(0x81E5FF), C(0x2A8FC8)}, bottoms[3] = {C(0x1E6FB0), C(0x3A8FD8), C(0x154F80)};
  for (int i = 0; i < 3; ++i) {
    auto img = Panel(128, 128, "MENU", tops[i], bottoms[i], 0.22f);
    root.Add(MakeNode(looks[i], WithMat(Quad(449.5f, 29, 117, 88, 1 + i * 0.1f), Textured(img, true, false))));
  }
  return root;
}

// ---- creatures -----------------------------------------------------------------

Node Dragonfly() {
  // Y up, nose toward +Z; four wings beating.
  Node root = MakeGroup("dragonfly");
  Mesh body;
  body.G(0).mat = Coloured(C(0x2E86DE), 0.9f, 70);
  for (int s = 0; s < 9; ++s) body.Append(Sphere(0.22f - s * 0.012f, 10, 8), Translate(0, 0, -0.35f * s) * Scale(1, 1, 1.4f), 0);
  body.Append(Sphere(0.36f, 14, 10), Translate(0, 0, 0.45f), 0);
  AddPart(body, Sphere(0.26f, 12, 8), Translate(-0.22f, 0.08f, 0.75f), Coloured(C(0x20C060), 1.0f, 90));
  AddPart(body, Sphere(0.26f, 12, 8), Translate(0.22f, 0.08f, 0.75f), Coloured(C(0x20C060), 1.0f, 90));
  root.Add(MakeNode("body", body));
  Material wing = Coloured(C(0xDDF4FF, 0.6f), 1.0f, 90);
  wing.flags = 13;
  for (int i = 0; i < 4; ++i) {
    float side = i % 2 ? 1.f : -1.f, z = i < 2 ? 0.15f : -0.25f;
    Mesh w = Sphere(1.0f, 12, 6);
    Mesh placed;
    placed.Append(w, Translate(side * 1.25f, 0, 0) * Scale(1.2f, 0.03f, 0.28f), 0);
    Node wn = MakeNode(std::string("wing") + char('0' + i), WithMat(placed, wing), Translate(side * 0.2f, 0.15f, z));
    float up = 0.5f, down = -0.35f;
    wn.anims.push_back(Turn(140 + (i < 2 ? 0 : 10), {AxisAngle({0, 0, 1}, side * up), AxisAngle({0, 0, 1}, side * down)}));
    root.Add(std::move(wn));
  }
  return root;
}

Node Fish(int kind) {
  // Y up, nose toward -X; the tail wags, the body sways.
  const uint32_t bodies[6] = {0xFF8C2A, 0xFFD23A, 0x3AB8FF, 0xFF5A8A, 0x6ADF7A, 0xB48CFF};
  const uint32_t stripes[6] = {0xFFFFFF, 0x2A6AFF, 0xFFE050, 0xFFFFFF, 0x1A7A4A, 0xFFFFFF};
  float len = kind < 3 ? 1.0f : 1.25f, tall = kind % 3 == 1 ? 0.55f : 0.4f;
  Node root = MakeGroup("fish" + std::to_string(kind / 3 + 1) + "_" + std::to_string(kind % 3 + 1));
  Mesh body = Sphere(1.0f, 20, 12);
  Deform(body, [&](V3 p, V3) {
    float taper = p.x > 0 ? 1.0f - 0.45f * p.x : 1.0f;  // narrower toward the tail (+X)
    return V3{p.x * len, p.y * tall * taper, p.z * 0.28f * taper};
  });
  // Stripes through a painted texture around the body.
  auto skin = std::make_shared<Image>(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      float u = x / 64.0f, v = y / 64.0f;
      bool stripe = std::fmod(u * 6 + 0.2f, 2.0f) < 0.35f;
      Rgba c = Mix(C(bodies[kind]), C(0xFFFFFF), std::clamp((v - 0.7f) * 2.0f, 0.0f, 0.6f));
      skin->At(x, y) = stripe ? C(stripes[kind]) : c;
    }
  for (size_t i = 0; i < body.v.size(); ++i) body.t[i] = {0.5f + body.v[i].x / (2 * len), 0.5f + body.v[i].y / (2 * tall)};
  Mesh b = WithMat(body, Textured(skin, false));
  AddPart(b, Sphere(0.09f, 8, 6), Translate(-len * 0.62f, tall * 0.22f, 0.17f), Coloured(C(0x101010), 1.0f, 90));
  AddPart(b, Sphere(0.09f, 8, 6), Translate(-len * 0.62f, tall * 0.22f, -0.17f), Coloured(C(0x101010), 1.0f, 90));
  std::vector<float> dorsal = {0, 0, 0.5f, 0, 0.1f, 0.35f};
  AddPart(b, Extrude(dorsal, 0.04f), Translate(-0.15f, tall * 0.85f, 0), Coloured(Mix(C(bodies[kind]), C(0x000000), 0.2f), 0.3f));
  Node bodyNode = MakeNode("body", b);
  bodyNode.anims.push_back(Turn(1000, {AxisAngle({0, 1, 0}, 0.08f), AxisAngle({0, 1, 0}, -0.08f)}));
  root.Add(std::move(bodyNode));
  std::vector<float> tail = {0, 0, 0.55f, 0.42f, 0.42f, 0, 0.55f, -0.42f};
  Mesh t = WithMat(Extrude(tail, 0.05f), Coloured(Mix(C(bodies[kind]), C(0x000000), 0.15f), 0.3f));
  Node tailNode = MakeNode("tail", t, Translate(len * 0.85f, 0, 0));
  tailNode.anims.push_back(Turn(1000, {AxisAngle({0, 1, 0}, -0.45f), AxisAngle({0, 1, 0}, 0.45f)}));
  root.Add(std::move(tailNode));
  return root;
}

// The turtle: a group of parts that each clip animates. Y up, facing -Z.
struct TurtlePose {
  Quat head, body, legFL, legFR, legBL, legBR;
  V3 bodyPos;
};

// `stand` moves the whole turtle within its clip.
Node TurtleRig(const std::string& name, float duration, const std::vector<TurtlePose>& poses, V3 stand = {0, 0, 0}) {
  Node root = MakeGroup(name);
  Rgba shellC = C(0x2F9A4A), skinC = C(0x8FDB6A);
  Material skin = Coloured(skinC, 0.3f, 30);
  Node body = MakeGroup("body");
  body.matrix = Translate(0, 1.1f, 0);
  Mesh shell = TurtleShell(1.4f, shellC, C(0xE6C56A));
  AddPart(shell, Sphere(1.3f, 18, 8), Translate(0, 0.05f, 0) * Scale(1, 0.25f, 1.05f), Coloured(C(0xF2DE8C), 0.2f));
  body.Add(MakeNode("shell", shell));
  // Head with a smile and big friendly eyes, on a neck.
  Mesh head = WithMat(Sphere(0.55f, 18, 12), skin);
  AddPart(head, Sphere(0.2f, 10, 8), Translate(-0.22f, 0.22f, -0.42f), Coloured(C(0xFFFFFF), 0.6f, 60));
  AddPart(head, Sphere(0.2f, 10, 8), Translate(0.22f, 0.22f, -0.42f), Coloured(C(0xFFFFFF), 0.6f, 60));
  AddPart(head, Sphere(0.1f, 8, 6), Translate(-0.22f, 0.24f, -0.6f), Coloured(C(0x151515), 1.0f, 90));
  AddPart(head, Sphere(0.1f, 8, 6), Translate(0.22f, 0.24f, -0.6f), Coloured(C(0x151515), 1.0f, 90));
  AddPart(head, Torus(0.2f, 0.035f, 12, 6), Translate(0, -0.12f, -0.47f) * RotX(kPi / 2 - 0.3f) * Scale(1, 1, 0.5f), Coloured(C(0x6A2A2A), 0.2f));
  AddPart(head, Cylinder(0.28f, 0.6f, 12), Translate(0, -0.1f, 0.45f) * RotX(kPi / 2), skin);
  Node headNode = MakeNode("head", head, Translate(0, 0.25f, -1.55f));
  Node legs[4];
  const char* legNames[4] = {"leg_fl", "leg_fr", "leg_bl", "leg_br"};
  for (int i = 0; i < 4; ++i) {
    float sx = i % 2 ? 1.f : -1.f, sz = i < 2 ? -0.85f : 0.85f;
    Mesh leg = WithMat(Sphere(0.42f, 12, 8), skin);
    for (size_t k = 0; k < leg.v.size(); ++k) leg.v[k] = {leg.v[k].x * 1.1f + sx * 0.25f, leg.v[k].y * 0.5f - 0.1f, leg.v[k].z * 0.75f};
    RecomputeNormals(leg);
    legs[i] = MakeNode(legNames[i], leg, Translate(sx * 1.15f, -0.2f, sz));
  }
  Mesh tail = WithMat(Cone(0.18f, 0.55f, 8), skin);
  body.Add(MakeNode("tail", tail, Translate(0, -0.1f, 1.45f) * RotX(kPi / 2)));
  // Animations from the poses (a loop returns to its first pose).
  std::vector<Quat> hq, bq, fl, fr, bl, br;
  std::vector<V3> bp;
  for (const TurtlePose& p : poses) {
    hq.push_back(p.head);
    bq.push_back(p.body);
    fl.push_back(p.legFL);
    fr.push_back(p.legFR);
    bl.push_back(p.legBL);
    br.push_back(p.legBR);
    bp.push_back(p.bodyPos);
  }
  headNode.anims.push_back(Turn(duration, hq));
  legs[0].anims.push_back(Turn(duration, fl));
  legs[1].anims.push_back(Turn(duration, fr));
  legs[2].anims.push_back(Turn(duration, bl));
  legs[3].anims.push_back(Turn(duration, br));
  // The body group moves; the torso inside it turns, and everything turns
  // with it (a rotation key sets the turning part's axes, a position key its
  // origin: two nodes keep the two apart).
  body.anims.push_back(Wobble(Anim::kVector, duration, bp));
  Node torso = MakeGroup("torso");
  torso.anims.push_back(Turn(duration, bq));
  for (Node& c : body.children) torso.Add(std::move(c));
  body.children.clear();
  torso.Add(std::move(headNode));
  for (Node& l : legs) torso.Add(std::move(l));
  body.Add(std::move(torso));
  Node place = MakeGroup("stand");
  place.matrix = Translate(stand.x, stand.y, stand.z);
  place.Add(std::move(body));
  root.Add(std::move(place));
  return root;
}

Quat Q() { return Quat{}; }
Quat QX(float a) { return AxisAngle({1, 0, 0}, a); }
Quat QY(float a) { return AxisAngle({0, 1, 0}, a); }
Quat QZ(float a) { return AxisAngle({0, 0, 1}, a); }

std::vector<TurtlePose> Clip(const std::string& which) {
  const V3 rest{0, 1.1f, 0};
  TurtlePose r{Q(), Q(), Q(), Q(), Q(), Q(), rest};
  auto pose = [&](Quat head, Quat body, float legSwing, V3 pos, float lift = 0) {
    return TurtlePose{head, body, QX(legSwing) , QX(-legSwing), QX(-legSwing * 0.6f), QX(legSwing * 0.6f), {pos.x, pos.y + lift, pos.z}};
  };
  if (which == "waiting") return {r, pose(QX(0.12f), Q(), 0, rest, 0.04f), r, pose(QY(0.2f), Q(), 0, rest, 0.02f)};
  if (which == "waiting_2")
    return {r, pose(QY(0.6f), Q(), 0.1f, rest), pose(QY(-0.6f), Q(), -0.1f, rest), pose(QX(-0.3f), Q(), 0, rest, 0.05f), r};
  if (which == "jump")
    return {r, pose(QX(0.3f), QX(0.15f), 0.4f, rest, -0.3f), pose(QX(-0.4f), QX(-0.5f), -0.8f, {0, 2.6f, -1.5f}),
            pose(QX(-0.2f), QX(-0.9f), -1.0f, {0, 1.6f, -3.5f}), pose(Q(), QX(-0.3f), -0.6f, {0, 0.2f, -5.0f}), r};
  if (which == "swiming") {
    TurtlePose a = pose(QX(-0.1f), Q(), 0.7f, rest), b = pose(QX(-0.1f), Q(), -0.7f, rest);
    a.legBL = QY(0.4f);
    b.legBL = QY(-0.4f);
    return {a, b};
  }
  if (which == "throwing")
    return {r, pose(QX(0.3f), QX(0.2f), 0.3f, rest, -0.1f), pose(QX(-0.5f), QX(-0.25f), -0.9f, rest, 0.3f), pose(QX(-0.2f), Q(), -0.3f, rest),
            r};
  if (which == "turn_say_turn")
    return {r, pose(QY(0.9f), QY(0.5f), 0, rest), pose(QY(0.9f) , QY(0.5f), 0.2f, rest, 0.05f),
            pose(QX(-0.25f), QY(0.5f), -0.2f, rest, 0.1f), pose(QY(0.9f), QY(0.5f), 0, rest), r};
  if (which == "dance")
    return {r, pose(QZ(0.3f), QZ(-0.2f), 0.8f, rest, 0.5f), pose(QZ(-0.3f), QZ(0.2f), -0.8f, rest),
            pose(QZ(0.3f), QY(1.2f), 0.8f, rest, 0.6f), pose(QZ(-0.3f), QY(2.4f), -0.8f, rest), pose(Q(), QY(3.6f), 0.8f, rest, 0.5f),
            pose(QX(-0.3f), QY(5.0f), -0.5f, rest), r};
  if (which == "regret")
    return {r, pose(QX(0.5f), QX(0.1f), 0.2f, rest, -0.15f), pose(QX(0.6f), QX(0.1f), 0.2f, rest, -0.2f),
            pose(QY(0.4f), Q(), 0, rest, -0.1f), pose(QY(-0.4f), Q(), 0, rest, -0.1f), r};
  return {r, r};
}

Node ProgressBar() {
  Node root = MakeGroup("progress_bar");
  auto frame = std::make_shared<Image>(256, 32, Rgba{1, 1, 1, 0});
  FillRoundRect(*frame, 1, 1, 255, 31, 12, C(0x0B2A55, 0.9f), C(0x0B2A55, 0.9f));
  FillRoundRect(*frame, 4, 4, 252, 28, 10, C(0x1E4A7A, 0.8f), C(0x163A60, 0.8f));
  root.Add(MakeNode("frame", WithMat(Quad(212, 0, 424, 26), Textured(frame, true, false))));
  auto fill = std::make_shared<Image>(64, 32, Rgba{1, 1, 1, 0});
  FillRoundRect(*fill, 0, 2, 64, 30, 8, C(0x9CF0FF), C(0x1FA8E0));
  // The inner part grows along X from its own origin.
  root.Add(MakeNode("indikator", WithMat(Quad(208, 0, 416, 18, 0.5f), Textured(fill, true, false)), Translate(4, 0, 0)));
  return root;
}

Node Target() {
  // The hint marker: a glowing ring on the water and a bouncing arrow.
  Node root = MakeGroup("target");
  auto glow = std::make_shared<Image>(64, 64, Rgba{1, 1, 1, 0});
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      float r = std::hypot(x + 0.5f - 32, y + 0.5f - 32) / 32;
      float ring = std::exp(-std::pow((r - 0.7f) * 7, 2.0f));
      glow->At(x, y) = Rgba{1, 0.95f, 0.5f, std::clamp(ring + (r < 0.7f ? 0.15f : 0.0f), 0.0f, 1.0f)};
    }
  Node g = MakeNode("target_glow", WithMat(Quad(0, 0, 2.6f, 2.6f), Textured(glow, true, false)));
  g.anims.push_back(Wobble(Anim::kScale, 800, {{1, 1, 1}, {1.2f, 1.2f, 1}}));
  root.Add(std::move(g));
  // The marker is drawn unlit (the game clears its lighting): its ambient
  // is the colour it shows.
  Material arrowMat = Coloured(C(0xFFD040), 0.8f, 60);
  arrowMat.ambient = C(0xFFD040);
  arrowMat.emission = C(0x604000);
  std::vector<float> arrow = {0, -0.9f, 0.6f, -0.2f, 0.22f, -0.2f, 0.22f, 0.6f, -0.22f, 0.6f, -0.22f, -0.2f, -0.6f, -0.2f};
  Node a = MakeNode("target_0", WithMat(Extrude(arrow, 0.25f), arrowMat));
  a.anims.push_back(Wobble(Anim::kVector, 700, {{0, 0, 0}, {0, 0.6f, 0}}));
  root.Add(std::move(a));
  return root;
}

Node HintArrow() {
  // The hint's pointer: a fat glossy arrow pointing down at the water,
  // its body textured with a soft stripe.
  auto stripe = std::make_shared<Image>(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) stripe->At(x, y) = Mix(C(0xFFF6C0), C(0xFFB020), 0.5f + 0.5f * std::sin((x + y) * 0.35f));
  std::vector<float> arrow = {0, -1.2f, 0.85f, -0.25f, 0.3f, -0.25f, 0.3f, 0.9f, -0.3f, 0.9f, -0.3f, -0.25f, -0.85f, -0.25f};
  Mesh m = Extrude(arrow, 0.35f);
  PlanarUV(m);
  Node root = MakeGroup("hint_arrow");
  // Drawn unlit (the game clears the lighting of its first part).
  Node a = MakeNode("hint_arrow_body", WithMat(m, Textured(stripe, false, false)));
  a.anims.push_back(Wobble(Anim::kVector, 800, {{0, 0, 0}, {0, 0.5f, 0}}));
  root.Add(std::move(a));
  return root;
}

Node Stone(bool second) {
  return second ? Single("stone2", WithMat(Pebble(23, 0.95f, 0.55f, 1.0f), Coloured(C(0x7A6E62), 0.3f, 20)))
                : Single("stone", WithMat(Pebble(11, 1.0f, 0.6f, 0.9f), Coloured(C(0x8A847C), 0.3f, 20)));
}

}  // namespace

Image BonusPicture(int page, int size) {
  // The game's bubble colours (blue, violet, green, magenta, red, olive):
  // a bonus shows its bubble's colour on its first material in play; each
  // page picks one.
  const Rgba colours[6] = {{0, 0, 1, 1}, {0.15f, 0, 0.1685f, 1}, {0.15625f, 0.78125f, 0.15625f, 1},
                           {1, 0, 1, 1}, {1, 0, 0, 1},          {0.5f, 0.5f, 0, 1}};
  const int pageColour[12] = {4, 2, 0, 0, 4, 3, 0, 2, 2, 0, 0, 0};
  const Rgba colour = colours[pageColour[std::clamp(page, 0, 11)]];
  Node model;
  switch (page) {
    case 0: model = RemoveLine(); break;
    case 1: model = MultiplyScore(); break;
    case 2: model = LevelUp(); break;
    case 3: model = ShowPath(); break;
    case 4: model = TimerBomb(); break;
    case 5: model = ColourDestroy(); break;
    case 6: model = ExplodeBombs(); break;
    case 7: model = Repaint(); break;
    case 8: model = TurtleBonus(); break;
    case 9: model = Superstar(); break;
    case 10: model = Stone(false); break;
    default: model = Single("white", WithMat(BubbleSphere(), Coloured(C(0xFFFFFF), 1.0f, 90))); break;
  }
  Material& body = model.children[0].mesh.groups[0].mat;
  switch (page) {
    case 2:
      // The finish-level label of the bubble's colour.
      body.textures[0].image = std::make_shared<Image>(FinishLevelLabel(pageColour[page]));
      break;
    case 9:
      // The superstar's own fixed colour.
      body.diffuse = body.specular = Rgba{0.7f, 0.5f, 0.2f, 1};
      break;
    case 10:
      break;  // a rock keeps its stone's colours
    case 11:
      body.ambient = body.diffuse = Rgba{1, 1, 1, 1};
      break;
    default:
      body.ambient = body.diffuse = body.specular = colour;
      break;
  }
  ModelView view;
  view.size = size;
  view.environment = std::make_shared<Image>(EnvironmentPicture());
  // As the scene's camera sees them: a bubble's model is turned half round
  // about Y and Z (the arrows and the rock a quarter turn about X instead,
  // the rock also about its own Y), and the camera looks at the water from
  // the gun's side, 0.593 rad off its normal.
  const OMatrix camera = RotX(-0.593f) * Scale(1, -1, -1);
  if (page == 0) view.turn = camera * RotX(-kPi / 2);
  else if (page == 10) view.turn = camera * RotX(-kPi / 2) * RotY(0.6f);
  else view.turn = camera * Scale(1, -1, -1);
  // Inside a round window of the pool's water, where the player meets it
  // (a white bubble or a pale rock would vanish on the light panel).
  view.fill = page == 11 ? 0.5f : 0.64f;  // a plain bubble is smaller than the bonus shapes
  const Image shown = RenderModel(model, view);
  Image out(size, size, Rgba{1, 1, 1, 0});
  const float c = size / 2.0f, r = size * 0.47f;
  FillCircle(out, c, c, r, C(0x0B2A55, 0.9f));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float dx = (x + 0.5f - c) / r, dy = (y + 0.5f - c) / r;
      const float d = std::hypot(dx, dy);
      const float inner = 0.93f;
      if (d > inner + 0.02f) continue;
      const float ripple = 0.06f * std::sin((dx * 3 + dy * 5) * 3.0f) * std::sin((dx * 4 - dy * 2) * 2.5f);
      Rgba water = Mix(C(0x5FB8C8), C(0x1F6A88), std::clamp(0.35f + dy * 0.45f + ripple, 0.0f, 1.0f));
      water = Mix(water, C(0x0B2A55), std::pow(d / inner, 6.0f) * 0.5f);
      out.Over(x, y, water, std::clamp((inner + 0.02f - d) * r / 2, 0.0f, 1.0f));
    }
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) out.Over(x, y, shown.At(x, y), 1.0f);
  return out;
}

void WriteModels(const std::string& out) {
  Material bubble = Coloured(C(0xFFFFFF), 0.9f, 80);
  Write(out, "DATA/gsphere.krz", Single("gsphere", WithMat(BubbleSphere(), bubble)));
  Write(out, "DATA/white.krz", Single("white", WithMat(BubbleSphere(), Coloured(C(0xFFFFFF), 1.0f, 90))));
  Write(out, "DATA/empty.krz", Single("empty", WithMat(BubbleSphere(), Textured(GlossImage(), false))));
  Write(out, "DATA/bomb.krz", TimerBomb());
  Write(out, "DATA/bondc.krz", ColourDestroy());
  Write(out, "DATA/boneb.krz", ExplodeBombs());
  Write(out, "DATA/bonsuper.krz", Superstar());
  Write(out, "DATA/turtle.krz", TurtleBonus());
  Write(out, "DATA/bonrep.krz", Repaint());
  Write(out, "DATA/x2.krz", MultiplyScore());
  Write(out, "DATA/path.krz", ShowPath());
  Write(out, "DATA/bonrem.krz", RemoveLine());
  Write(out, "DATA/level_up.krz", LevelUp());
  // Rocks lie on the water: the file's Y points at the viewer (flattened).
  Write(out, "DATA/stone.krz", Stone(false));
  Write(out, "DATA/stone2.krz", Stone(true));
  Write(out, "DATA/flower_r.krz", Flower());
  Write(out, "DATA/lnd_str.krz", Landscape(false));
  Write(out, "DATA/lnd_arc.krz", Landscape(true));
  Write(out, "DATA/menu_bar.krz", MenuBar());
  Write(out, "DATA/dragonfly.krz", Dragonfly());
  for (int k = 0; k < 6; ++k) Write(out, "DATA/fish" + std::to_string(k / 3 + 1) + "_" + std::to_string(k % 3 + 1) + ".krz", Fish(k));
  const char* clips[8] = {"waiting", "waiting_2", "jump", "swiming", "throwing", "turn_say_turn", "dance", "regret"};
  const float durations[8] = {2400, 2600, 1600, 1200, 900, 2600, 3000, 2400};
  // The scene draws the second idle and the dance 1.5 lower, 1.392 nearer
  // the viewer and 0.45 to the left; these two clips stand that much back
  // (in the clip's own axes, as the scene turns it), so the turtle stays on
  // its rock.
  const V3 back{-0.2204f, 2.0317f, 0.4623f};
  for (int i = 0; i < 8; ++i) {
    const bool shifted = i == 1 || i == 6;
    Write(out, std::string("DATA/turtle_") + clips[i] + ".krz",
          TurtleRig(std::string("turtle_") + clips[i], durations[i], Clip(clips[i]), shifted ? back : V3{0, 0, 0}));
  }
  Write(out, "DATA/menu.krz", Buoy());
  // The level map's turtle, in map units (seen from above, heading +X).
  Node mapTurtle = MakeGroup("turtle_swiming_on_the_map");
  Node rig = TurtleRig("turtle_map", 1200, Clip("swiming"));
  rig.matrix = RotX(kPi / 2 - 0.45f) * RotY(-kPi / 2) * Scale(22, 22, 22);
  mapTurtle.Add(std::move(rig));
  Write(out, "DATA/turtle_swiming_on_the_map.krz", mapTurtle);
  Write(out, "DATA/progress_bar.krz", ProgressBar());
  Write(out, "DATA/target.krz", Target());
  Write(out, "DATA/hint_arrow.krz", HintArrow());
}

}  // namespace md

// Models of the generator: meshes built in plain arrays (spheres, lathes,
// extrusions, boxes, quads), materials with embedded textures, keyframe
// animations and named node trees, turned into the library's own model,
// group model, material, texture and animation objects and written as .krz
// model files by their Save.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mdimage.h"
#include "scene/maths/omath.h"

namespace md {

struct V3 {
  float x = 0, y = 0, z = 0;
};
struct V2 {
  float u = 0, v = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 Normalised(V3 a);
V3 Cross(V3 a, V3 b);

// A texture embedded in a material: the picture and its flags.
// The power of two nearest to v (a texture's side for a picture's side).
int NearestPowerOfTwo(int v);

struct TextureRef {
  std::shared_ptr<Image> image;
  bool alpha = false;                    // stored as RGBA, else RGB
  uint64_t flags = 0x100000003ull;       // the library's default
  // The library's default (3) samples the nearest smaller copy; a picture
  // that is never drawn smaller than it is (a screen layer at its size, a
  // ground seen from close by) takes 1, the plain bilinear filter, which is
  // the same picture at a lower cost per pixel.
  int16_t filter = 3;
};

struct Material {
  Rgba ambient{0.2f, 0.2f, 0.2f, 1}, diffuse{0.8f, 0.8f, 0.8f, 1}, specular{0, 0, 0, 1}, emission{0, 0, 0, 1};
  float shininess = 40;
  int flags = 5;  // lighting, front faces
  std::vector<TextureRef> textures;
};
// A lit colour with a gentle highlight.
Material Coloured(Rgba c, float specular = 0.5f, float shininess = 40);
// A textured surface, lit (lit = true) or showing the picture as it is.
Material Textured(std::shared_ptr<Image> img, bool alpha, bool lit = true);

// Triangles sharing one index per corner into vertices, normals and texture
// coordinates (the arrays have equal lengths).
struct Mesh {
  std::vector<V3> v, n;
  std::vector<V2> t;
  struct Group {
    std::vector<int> idx;
    Material mat;
  };
  std::vector<Group> groups;
  // Appends other's geometry transformed by m into group g (created as needed).
  void Append(const Mesh& other, const OMatrix& m, int group = -1);
  int AddVertex(V3 p, V3 normal, V2 uv);
  void AddTriangle(int group, int a, int b, int c);
  Group& G(int group);
  size_t FaceCount() const;
};

OMatrix Translate(float x, float y, float z);
OMatrix Scale(float x, float y, float z);
OMatrix RotX(float a);
OMatrix RotY(float a);
OMatrix RotZ(float a);

// Builders; each gives one group 0 without material (set it afterwards).
Mesh Sphere(float radius, int slices, int stacks);
// Surface of revolution about Y of the profile (radius, y) points, bottom up.
Mesh Lathe(const std::vector<V2>& profile, int slices, bool capBottom = true, bool capTop = true);
Mesh Box(float sx, float sy, float sz);
Mesh Cylinder(float radius, float height, int slices);
Mesh Cone(float radius, float height, int slices);
Mesh Torus(float major, float minor, int slices, int sides);
// A flat polygon (x, y pairs, counter-clockwise, star-shaped about its
// centroid) extruded along Z by depth, centred on z = 0, with bevelled front.
Mesh Extrude(const std::vector<float>& xy, float depth);
// A w x h quad in the XY plane facing +Z, centred on (cx, cy), texture 0..1.
Mesh Quad(float cx, float cy, float w, float h, float z = 0);
// Moves every vertex by f(position, normal) and recomputes smooth normals.
void Deform(Mesh& m, const std::function<V3(V3, V3)>& f);
void RecomputeNormals(Mesh& m);
// Texture coordinates from a planar projection on XY over the mesh's box.
void PlanarUV(Mesh& m);

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
};
Quat AxisAngle(V3 axis, float angle);

struct Anim {
  enum Kind { kVector = 38, kRotate = 39, kVectorArray = 42, kScale = 43 } kind = kVector;
  float duration = 1000;  // ms per pass
  std::vector<float> times;
  std::vector<V3> vectors;    // positions or scales
  std::vector<Quat> quats;    // rotations (rotate kind)
  std::vector<int> indices;   // vector-array kind
  std::vector<V3> frames;     // keys x indices
};
// Keys evenly over the pass; the last equals the first so the loop is seamless.
Anim Wobble(Anim::Kind kind, float duration, const std::vector<V3>& values);
Anim Turn(float duration, const std::vector<Quat>& values);

struct Node {
  std::string name;
  OMatrix matrix;
  Mesh mesh;
  std::vector<Anim> anims;
  std::vector<Node> children;
  bool group = false;  // written as a group model (children allowed)
  Node& Add(Node child) {
    children.push_back(std::move(child));
    group = true;
    return children.back();
  }
};
Node MakeNode(const std::string& name, Mesh mesh, const OMatrix& m = OMatrix());
Node MakeGroup(const std::string& name);

// The .krz bytes of a model file whose top-level object is the root, always
// a group model (OGroupModel::Save into an OChunkWriter).
std::vector<unsigned char> SaveKrz(const Node& root, const std::string& objectName);

}  // namespace md

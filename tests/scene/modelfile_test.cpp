/*
 * Checks that models survive saving and loading in two formats. The chunked format goes through
 * OChunkWriter into memory and back through OChunkReader; whole trees are compared field by field
 * with ExpectSameModel, and hand-made chunks check that the loader refuses bad counts and indices.
 * The flat format is built byte by byte by FlatModel and written to files in the working
 * directory, then read back with LoadFromFile, including several records from one open FILE and a
 * table of damaged inputs. LogWatch catches the log so each refusal can be matched to the error
 * line it reports.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "foundation/ochunk.h"
#include "scene/log_watch.h"
#include "scene/model_fixtures.h"
#include "scene/ogroupmodel.h"
#include "scene/otexture.h"

namespace {

// Fills the pixel bytes with seed, seed + 1 and so on, wrapping past 255, so textures of different
// seeds and sizes differ byte for byte.
ORefPtr<OTexture> SmallTexture(int w, int h, unsigned char seed) {
  ORefPtr<OTexture> t(new OTexture);
  t->Create(2, w, h, kTexFormatRGBA, true);
  for (size_t i = 0; i < t->image->PixelBytes(); ++i) t->image->pixels[i] = static_cast<unsigned char>(seed + i);
  return t;
}

// Since cos² + sin² = 1, each key is a unit quaternion.
OQuaternion Quat(float angle) { return OQuaternion(std::cos(angle / 2), 0, 0, std::sin(angle / 2)); }

ORefPtr<OAni> MakeRotate() {
  auto* a = new OAniRotate;
  // KeyTimes(3) puts the keys at 0, 0.5 and 1.
  a->SetKeyTimes(3, KeyTimes(3));
  ORefPtr<OQuaternion[]> k(new OQuaternion[3]);
  k[0] = Quat(0);
  k[1] = Quat(1);
  k[2] = Quat(2);
  a->SetKeys(3, k);
  a->duration = 750;
  return ORefPtr<OAni>(a);
}

ORefPtr<OAni> MakeScale() {
  auto* a = new OAniScale;
  a->SetKeyTimes(2, KeyTimes(2));
  ORefPtr<OVector3[]> k(new OVector3[2]);
  k[0] = OVector3(1, 1, 1);
  k[1] = OVector3(2, 3, 4);
  a->SetKeys(2, k);
  ORefPtr<OQuaternion[]> r(new OQuaternion[2]);
  r[0] = Quat(0.5f);
  r[1] = Quat(-0.5f);
  a->SetRotationKeys(2, r);
  a->duration = 1250;
  // Disabled, so the round trip also checks that the flag is kept.
  a->disabled = 1;
  return ORefPtr<OAni>(a);
}

// scene { own cube of two groups with a two-layer material; "Plain" (no
// normals, rotation and scale animations); "Sub" { "Leaf" (vector and two
// vertex-array animations) } }
ORefPtr<OGroupModel> MakeScene() {
  ORefPtr<OGroupModel> root(new OGroupModel);
  MakeCube(root.Get(), 2);
  root->SetName("scene");
  root->SetPath("data/models/");
  root->matrix.SetPosition(OVector3(1, 2, 3));
  OMaterial* m0 = root->GetMaterial(0);
  m0->AddTexture(SmallTexture(4, 4, 10));
  m0->AddTexture(SmallTexture(2, 8, 99));
  m0->GetDiffuse().Set(0.25f, 0.5f, 0.75f, 1);
  m0->flags = 4;
  root->GetMaterial(1)->GetShininess() = 12;

  ORefPtr<OModel> plain(new OModel);
  MakeCube(plain.Get(), 1, false, true);
  plain->SetName("Plain");
  plain->AddAnimation(MakeRotate());
  plain->AddAnimation(MakeScale());
  root->AddChild(plain);

  ORefPtr<OGroupModel> sub(new OGroupModel);
  sub->SetName("Sub");
  // An invisible group, so visibility is checked on a nested model as well.
  sub->visible = 0;
  ORefPtr<OModel> leaf(new OModel);
  MakeCube(leaf.Get(), 3);
  leaf->SetName("Leaf");
  leaf->AddAnimation(MakeMove(400, OVector3(0, 0, 0), OVector3(5, 6, 7), leaf.Get()));
  leaf->AddAnimation(MakeVertexMove(leaf.Get()));
  leaf->AddAnimation(MakeVertexMove(leaf.Get()));
  sub->AddChild(leaf);
  root->AddChild(ORefPtr<OModel>(sub));
  return root;
}

// The EXPECT only records a failed write; the bytes, possibly empty, are still returned and the
// caller goes on.
std::vector<unsigned char> SaveToBytes(OModel* m, const char* name) {
  OChunkWriter w;
  m->Save(&w, name);
  std::vector<unsigned char> bytes;
  EXPECT_TRUE(w.SaveToMemory(&bytes));
  return bytes;
}

template <class T>
void ExpectSameKeys(const ORefPtr<T[]>& a, int na, const ORefPtr<T[]>& b, int nb) {
  // Counts come first, then each element by memcmp, so floats must match bit for bit; a failed
  // ASSERT here returns only from this helper.
  ASSERT_EQ(na, nb);
  for (int i = 0; i < na; ++i) EXPECT_TRUE(std::memcmp(&a[i], &b[i], sizeof(T)) == 0) << i;
}

void ExpectSameAni(OAni* a, OAni* b) {
  ASSERT_NE(b, nullptr);
  // The dynamic types must match before the per-type key arrays are compared through the casts
  // below.
  EXPECT_EQ(typeid(*a), typeid(*b));
  EXPECT_EQ(a->duration, b->duration);
  EXPECT_EQ(a->disabled, b->disabled);
  ExpectSameKeys(a->keyTimes, a->keyCount, b->keyTimes, b->keyCount);
  if (auto* v = dynamic_cast<OAniVector*>(a)) {
    auto* w = dynamic_cast<OAniVector*>(b);
    ExpectSameKeys(v->keys, v->keysSize, w->keys, w->keysSize);
  } else if (auto* r = dynamic_cast<OAniRotate*>(a)) {
    auto* s = dynamic_cast<OAniRotate*>(b);
    ExpectSameKeys(r->keys, r->keysSize, s->keys, s->keysSize);
  } else if (auto* sc = dynamic_cast<OAniScale*>(a)) {
    auto* sd = dynamic_cast<OAniScale*>(b);
    ExpectSameKeys(sc->keys, sc->keysSize, sd->keys, sd->keysSize);
    ExpectSameKeys(sc->rotationKeys, sc->rotationKeysSize, sd->rotationKeys, sd->rotationKeysSize);
  } else if (auto* va = dynamic_cast<OAniVectorArray*>(a)) {
    auto* vb = dynamic_cast<OAniVectorArray*>(b);
    ExpectSameKeys(va->indices, va->indexCount, vb->indices, vb->indexCount);
    ExpectSameKeys(va->frames, va->framesSize, vb->frames, vb->framesSize);
  }
}

template <class T>
int Index(const T* p, const T* base) {
  // Turns a corner pointer into its index in the given array, or −1 for null, so faces of two
  // models compare by position and not by address.
  return p ? static_cast<int>(p - base) : -1;
}

void ExpectSameModel(OModel* a, OModel* b) {
  ASSERT_NE(b, nullptr);
  // The trace names the model, so a failure deep in the recursion shows which node differs.
  SCOPED_TRACE(a->GetName() ? a->GetName() : "(unnamed)");
  EXPECT_TRUE(a->matrix == b->matrix);
  EXPECT_EQ(a->visible, b->visible);
  EXPECT_STREQ(a->GetName(), b->GetName());
  EXPECT_STREQ(a->GetPath(), b->GetPath());
  const OModelGeometry &ga = *a->geometry, &gb = *b->geometry;
  ASSERT_EQ(ga.vertexCount, gb.vertexCount);
  ASSERT_EQ(ga.normalCount, gb.normalCount);
  ASSERT_EQ(ga.texCoordCount, gb.texCoordCount);
  ASSERT_EQ(ga.groupCount, gb.groupCount);
  for (int i = 0; i < ga.vertexCount; ++i) EXPECT_TRUE(ga.vertices[i] == gb.vertices[i]);
  for (int i = 0; i < ga.normalCount; ++i) EXPECT_TRUE(ga.normals[i] == gb.normals[i]);
  for (int i = 0; i < ga.texCoordCount; ++i) EXPECT_EQ(ga.texCoords[i].u, gb.texCoords[i].u);
  for (int g = 0; g < ga.groupCount; ++g) {
    ASSERT_EQ(ga.groups[g].faceCount, gb.groups[g].faceCount);
    for (int f = 0; f < ga.groups[g].faceCount; ++f) {
      const OFace &fa = ga.groups[g].faces[f], &fb = gb.groups[g].faces[f];
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(Index(fa.vertices[c], ga.vertices), Index(fb.vertices[c], gb.vertices));
        EXPECT_EQ(Index(fa.normals[c], ga.normals), Index(fb.normals[c], gb.normals));
        EXPECT_EQ(Index(fa.texCoords[c], ga.texCoords), Index(fb.texCoords[c], gb.texCoords));
      }
    }
  }
  ASSERT_EQ(a->GetMaterialCount(), b->GetMaterialCount());
  for (int i = 0; i < a->GetMaterialCount(); ++i) {
    OMaterial &ma = *a->GetMaterial(i), &mb = *b->GetMaterial(i);
    EXPECT_EQ(ma.flags, mb.flags);
    EXPECT_EQ(ma.GetDiffuse(), mb.GetDiffuse());
    EXPECT_EQ(ma.GetShininess(), mb.GetShininess());
    ASSERT_EQ(ma.GetTextureCount(), mb.GetTextureCount());
    for (int t = 0; t < ma.GetTextureCount(); ++t) {
      // Textures compare by size and by their raw pixel bytes.
      OTexObject &ia = *ma.GetTexture(t)->image, &ib = *mb.GetTexture(t)->image;
      EXPECT_EQ(ia.width, ib.width);
      EXPECT_EQ(ia.height, ib.height);
      ASSERT_EQ(ia.PixelBytes(), ib.PixelBytes());
      EXPECT_EQ(std::memcmp(ia.pixels, ib.pixels, ia.PixelBytes()), 0);
    }
  }
  ASSERT_EQ(a->GetAnimationCount(), b->GetAnimationCount());
  for (int i = 0; i < a->GetAnimationCount(); ++i) ExpectSameAni(a->GetAnimation(i).Get(), b->GetAnimation(i).Get());
  auto* ga2 = dynamic_cast<OGroupModel*>(a);
  auto* gb2 = dynamic_cast<OGroupModel*>(b);
  ASSERT_EQ(ga2 == nullptr, gb2 == nullptr);
  if (ga2) {
    ASSERT_EQ(ga2->GetChildCount(), gb2->GetChildCount());
    for (unsigned i = 0; i < ga2->GetChildCount(); ++i) {
      // Each loaded child must point back to the loaded group that holds it.
      EXPECT_EQ(gb2->GetChild(i)->parent, gb2);
      ExpectSameModel(ga2->GetChild(i).Get(), gb2->GetChild(i).Get());
    }
  }
}

// ---- the flat model file ----

struct FlatGroup {
  std::string texture;  // up to 64 bytes, written without forcing a terminator
  OColor4 ambient{0.1f, 0.2f, 0.3f, 1}, diffuse{0.4f, 0.5f, 0.6f, 1}, specular{0, 0, 0, 1}, emission{0, 0, 0, 1};
  float shininess = 7;
  std::vector<uint16_t> faces;  // 9 per face
};

struct FlatModel {
  int32_t counts[4] = {4, 4, 4, 1};  // vertices, normals, texcoords, groups
  OMatrix matrix;
  std::vector<FlatGroup> groups{FlatGroup{}};
  std::vector<unsigned char> Bytes() const {
    // The 96-byte header holds the four counts at bytes 12 to 27 and the 16 matrix floats at bytes
    // 32 to 95; the other header bytes stay zero.
    std::vector<unsigned char> out(96, 0);
    std::memcpy(&out[12], counts, 16);
    std::memcpy(&out[32], matrix.m, 64);
    auto put = [&](const void* p, size_t n) {
      const unsigned char* c = static_cast<const unsigned char*>(p);
      out.insert(out.end(), c, c + n);
    };
    // Vertex i sits at (i, 2i, 0) and texture coordinate i at (i / 4, 0.5), so loaded corners can
    // be traced back to their index; every normal is (0, 0, 1).
    for (int i = 0; i < counts[0]; ++i) {
      float v[3] = {static_cast<float>(i), static_cast<float>(i * 2), 0};
      put(v, 12);
    }
    for (int i = 0; i < counts[1]; ++i) {
      float v[3] = {0, 0, 1};
      put(v, 12);
    }
    for (int i = 0; i < counts[2]; ++i) {
      float v[2] = {static_cast<float>(i) / 4, 0.5f};
      put(v, 8);
    }
    // Each group is a 4-byte face count, a 64-byte name, four 16-byte colours and a 4-byte
    // shininess, 136 bytes in all, then 2 bytes per index; every value is written in host byte
    // order.
    for (const FlatGroup& g : groups) {
      uint32_t n = static_cast<uint32_t>(g.faces.size() / 9);
      put(&n, 4);
      char name[64] = {};
      // Names longer than 64 bytes are cut, and a name of exactly 64 leaves no terminator in the
      // field.
      std::memcpy(name, g.texture.data(), std::min<size_t>(64, g.texture.size()));
      put(name, 64);
      put(&g.ambient, 16);
      put(&g.diffuse, 16);
      put(&g.specular, 16);
      put(&g.emission, 16);
      put(&g.shininess, 4);
      put(g.faces.data(), g.faces.size() * 2);
    }
    return out;
  }
};

std::string WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) {
  // The stream is a temporary, so it is flushed and closed at the end of the statement, before the
  // name is returned for reading.
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
  return name;
}

// An uncompressed 24-bit TGA of 2 x 2 pixels.
void WriteTga(const std::string& name) {
  // TGA header: image type 2 (uncompressed true colour), width and height 2 in their low bytes, 24
  // bits per pixel; then 2 × 2 × 3 = 12 pixel bytes.
  std::vector<unsigned char> t(18, 0);
  t[2] = 2;
  t[12] = 2;
  t[14] = 2;
  t[16] = 24;
  for (int i = 0; i < 12; ++i) t.push_back(static_cast<unsigned char>(i * 20));
  WriteFile(name, t);
}

FlatGroup Quad(const std::string& texture) {
  FlatGroup g;
  g.texture = texture;
  // Two faces of nine indices each, with corners 0, 1, 2 and 0, 2, 3 repeated across all three
  // index sets, so the corners come out the same whatever order the nine fields take.
  g.faces = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 2, 3, 0, 2, 3, 0, 2, 3};
  return g;
}

}  // namespace

TEST(ModelFile, GroupTreeRoundTrip) {
  ORefPtr<OGroupModel> scene = MakeScene();
  std::vector<unsigned char> bytes = SaveToBytes(scene.Get(), "scene");
  OChunkReader r;
  // OpenMemory reports success as 1.
  ASSERT_EQ(r.OpenMemory(bytes.data(), bytes.size(), "scene.krz"), 1);
  OGroupModel loaded;
  ASSERT_TRUE(loaded.Load(&r, 0));
  ExpectSameModel(scene.Get(), &loaded);
  // The loaded root has no parent, while its children point back to it.
  EXPECT_EQ(loaded.parent, nullptr);

  // Targets: the vector at the position column, rotation and scale at the
  // matrix, the vertex arrays at the vertices and then the normals.
  ORefPtr<OModel> leaf = loaded.FindModel("leaf");
  ASSERT_TRUE(leaf);
  EXPECT_EQ(dynamic_cast<OAniVector*>(leaf->GetAnimation(0).Get())->target, &leaf->matrix.m[12]);
  EXPECT_EQ(dynamic_cast<OAniVectorArray*>(leaf->GetAnimation(1).Get())->target, leaf->geometry->vertices);
  EXPECT_EQ(dynamic_cast<OAniVectorArray*>(leaf->GetAnimation(2).Get())->target, leaf->geometry->normals);
  // FindModel matches names without regard to case, as the lookups of leaf and PLAIN show.
  ORefPtr<OModel> plain = loaded.FindModel("PLAIN");
  EXPECT_EQ(dynamic_cast<OAniRotate*>(plain->GetAnimation(0).Get())->target, &plain->matrix);
  // Plain was built without normals, so the loaded model has neither a normal array nor normal
  // corners.
  EXPECT_EQ(plain->geometry->normals, nullptr);
  EXPECT_EQ(plain->geometry->groups[0].faces[0].normals[0], nullptr);

  // Saving the loaded tree again gives the same bytes.
  EXPECT_TRUE(SaveToBytes(&loaded, "scene") == bytes);

  // The loaded tree plays.
  leaf->PlayAnimations(0, 1, -1);
  // 400 ms is the whole move, so leaf ends at its last key (5, 6, 7), and both vertex-array
  // animations reach −2, one in vertex 0 and one in normal 0.
  leaf->Update(400);
  EXPECT_TRUE(leaf->matrix.GetPosition() == OVector3(5, 6, 7));
  EXPECT_NEAR(leaf->geometry->normals[0].x, -2, 1e-4);
  EXPECT_NEAR(leaf->geometry->vertices[0].y, -2, 1e-4);
}

TEST(ModelFile, ModelWithoutNormalsWritesNoNormalFields) {
  OModel m;
  MakeCube(&m, 1, false, false);
  std::vector<unsigned char> bytes = SaveToBytes(&m, "bare");
  OChunkReader r;
  ASSERT_EQ(r.OpenMemory(bytes.data(), bytes.size(), "bare.krz"), 1);
  // Reads the saved bytes as raw chunks: FindField gives the element count of a field, so field 10
  // holds the 8 vertices and field 11 has none.
  ASSERT_TRUE(r.BeginChunk(kChunkClassModel, 0, &m));
  EXPECT_EQ(r.FindField(kChunkVector3, 11, nullptr), 0);
  EXPECT_EQ(r.FindField(kChunkVector3, 10, nullptr), 8);
  r.EndChunk();
}

namespace {

// A hand-made model chunk: 4 vertices, 4 normals, one group with the given
// index fields, and optional extra writing before the chunk ends.
std::vector<unsigned char> HandModel(const std::vector<int>& vtx, const std::vector<int>& nrm, int materials,
                                     void (*extra)(OChunkWriter*) = nullptr) {
  // Uses the field numbers the valid case shows the loader reading: 10 and 11 for the four
  // vertices and normals, 13 for one face group whose chunk holds vertex indices in 15 and, if
  // given, normal indices in 16, and 14 for the materials.
  OChunkWriter w;
  int obj = 0, grp = 0;
  w.BeginChunk(kChunkClassModel, "hand", &obj);
  OVector3 v[4] = {OVector3(0, 0, 0), OVector3(1, 0, 0), OVector3(0, 1, 0), OVector3(1, 1, 0)};
  w.WriteField12(kChunkFlagArray | kChunkVector3, 10, v, 4);
  w.WriteField12(kChunkFlagArray | kChunkVector3, 11, v, 4);
  w.WriteField(kChunkFlagArray | kChunkClassFaceGroup, 13, nullptr, 1, 1);
  w.BeginChunk(kChunkClassFaceGroup, nullptr, &grp);
  w.WriteField4(kChunkFlagArray | kChunkInt, 15, vtx.data(), static_cast<int>(vtx.size()));
  if (!nrm.empty()) w.WriteField4(kChunkFlagArray | kChunkInt, 16, nrm.data(), static_cast<int>(nrm.size()));
  w.EndChunk();
  if (materials) {
    w.WriteField(kChunkFlagArray | kChunkClassMaterial, 14, nullptr, materials, 1);
    std::vector<OMaterial> ms(static_cast<size_t>(materials));
    for (auto& m : ms) m.Save(&w, nullptr);
  }
  // Extra fields, such as an animation, go inside the model chunk before it closes.
  if (extra) extra(&w);
  w.EndChunk();
  std::vector<unsigned char> bytes;
  EXPECT_TRUE(w.SaveToMemory(&bytes));
  return bytes;
}

int LoadBytes(OModel* m, const std::vector<unsigned char>& bytes) {
  OChunkReader r;
  if (!r.OpenMemory(bytes.data(), bytes.size(), "hand.krz")) return -1;
  // The case table reads a nonzero result as a successful load and 0 as a refusal.
  return m->Load(&r, 0);
}

void WriteAnimation(OChunkWriter* w, OAni* a) {
  // Announces one element in field 18 before the animation writes its own chunk.
  w->WriteField(kChunkFlagArray | 37, 18, nullptr, 1, 1);
  a->Save(w, nullptr);
}

}  // namespace

TEST(ModelFile, ChunkLoadChecksEveryCountAndIndex) {
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    bool loads;
  };
  // The bad animations are static so that the captureless lambdas in the table, which must convert
  // to plain function pointers, can reach them.
  static OAniVector shortKeys;
  shortKeys.SetKeyTimes(3, KeyTimes(3));
  ORefPtr<OVector3[]> two(new OVector3[2]);
  shortKeys.SetKeys(2, two);
  // Index 4 points past the 4 vertices, whose indices run from 0 to 3.
  static OAniVectorArray badIndex;
  badIndex.SetKeyTimes(2, KeyTimes(2));
  ORefPtr<int[]> idx(new int[1]);
  idx[0] = 4;
  badIndex.SetIndices(1, idx);
  ORefPtr<OVector3[]> fr(new OVector3[2]);
  badIndex.SetFrames(2, fr);
  // 2 key times × 1 index need 2 frames, but only 1 is given.
  static OAniVectorArray shortFrames;
  shortFrames.SetKeyTimes(2, KeyTimes(2));
  ORefPtr<int[]> idx0(new int[1]);
  idx0[0] = 1;
  shortFrames.SetIndices(1, idx0);
  ORefPtr<OVector3[]> fr1(new OVector3[1]);
  shortFrames.SetFrames(1, fr1);

  Case cases[] = {
      {"valid", HandModel({0, 1, 2, 1, 3, 2}, {0, 1, 2, 1, 3, 2}, 1), true},
      {"vertex index past the array", HandModel({0, 1, 4}, {}, 1), false},
      {"negative vertex index", HandModel({0, -1, 2}, {}, 1), false},
      {"normal index past the array", HandModel({0, 1, 2}, {0, 1, 9}, 1), false},
      {"two materials for one group", HandModel({0, 1, 2}, {}, 2), false},
      {"keys fewer than key times",
       HandModel({0, 1, 2}, {}, 1, [](OChunkWriter* w) { WriteAnimation(w, &shortKeys); }), false},
      {"vertex-array index past the vertices",
       HandModel({0, 1, 2}, {}, 1, [](OChunkWriter* w) { WriteAnimation(w, &badIndex); }), false},
      {"frames fewer than keys x indices",
       HandModel({0, 1, 2}, {}, 1, [](OChunkWriter* w) { WriteAnimation(w, &shortFrames); }), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogWatch log;
    OModel m;
    // A refused load logs wrong numbers and leaves the model empty, with no vertices and no
    // animations, rather than keeping partly read data.
    EXPECT_EQ(LoadBytes(&m, c.bytes) != 0, c.loads);
    if (!c.loads) {
      EXPECT_TRUE(log.SawError("OModel::Load: wrong numbers"));
      EXPECT_EQ(m.geometry->vertexCount, 0);
      EXPECT_EQ(m.GetAnimationCount(), 0);
    }
  }
}

TEST(ModelFile, NormalIndicesOfAnotherCountAreIgnored) {
  OModel m;
  // Six vertex indices against three normal indices: the normal set is dropped rather than
  // refused, so faces have no normal corners, and with no material field the model gets no
  // material.
  ASSERT_TRUE(LoadBytes(&m, HandModel({0, 1, 2, 1, 3, 2}, {0, 1, 2}, 0)));
  ASSERT_EQ(m.geometry->groups[0].faceCount, 2);
  EXPECT_EQ(m.geometry->groups[0].faces[1].normals[0], nullptr);
  EXPECT_EQ(m.GetMaterialCount(), 0);
  // Flattening still makes 6 indices for the 2 faces.
  m.BuildVertexArrays();
  EXPECT_EQ(m.geometry->groups[0].indexCount, 6);
}

TEST(ModelFile, NestingIsCapped) {
  // A chain of groups deeper than the cap is refused, not recursed into.
  ORefPtr<OGroupModel> root(new OGroupModel);
  OGroupModel* at = root.Get();
  // kMaxModelNesting + 3 groups deep, three levels past the cap.
  for (int i = 0; i < kMaxModelNesting + 3; ++i) {
    ORefPtr<OGroupModel> next(new OGroupModel);
    at->AddChild(ORefPtr<OModel>(next));
    at = next.Get();
  }
  std::vector<unsigned char> bytes = SaveToBytes(root.Get(), "deep");
  OChunkReader r;
  ASSERT_EQ(r.OpenMemory(bytes.data(), bytes.size(), "deep.krz"), 1);
  OGroupModel loaded;
  // The whole load is refused, and the top level that was partly read keeps no children.
  EXPECT_EQ(loaded.Load(&r, 0), 0);
  EXPECT_EQ(loaded.GetChildCount(), 0u);
}

TEST(ModelFile, FlatFileReadsRecordsBackToBack) {
  WriteTga("flat_skin.tga");
  FlatModel a;
  // Two groups: the first names the TGA written above, the second names no texture and has
  // shininess 33.
  a.counts[3] = 2;
  a.matrix.SetPosition(OVector3(7, 8, 9));
  a.groups = {Quad("flat_skin.tga"), Quad("")};
  a.groups[1].shininess = 33;
  FlatModel b;
  std::vector<unsigned char> bytes = a.Bytes();
  std::vector<unsigned char> second = b.Bytes();
  // The second record starts right after the first in one file.
  bytes.insert(bytes.end(), second.begin(), second.end());
  WriteFile("flat_two.bin", bytes);

  FILE* f = std::fopen("flat_two.bin", "rb");
  ASSERT_NE(f, nullptr);
  OModel m1, m2;
  // Given an open FILE, each LoadFromFile reads one record from the current position and stops at
  // its end, so the second call reads b and nothing is left over.
  EXPECT_TRUE(m1.LoadFromFile("./flat_two.bin", f));
  EXPECT_TRUE(m2.LoadFromFile("./flat_two.bin", f));
  EXPECT_EQ(std::fgetc(f), EOF);
  std::fclose(f);

  EXPECT_TRUE(m1.matrix.GetPosition() == OVector3(7, 8, 9));
  ASSERT_EQ(m1.geometry->groupCount, 2);
  EXPECT_EQ(m1.GetMaterial(0)->GetTextureCount(), 1);
  EXPECT_EQ(m1.GetMaterial(1)->GetTextureCount(), 0);
  EXPECT_EQ(m1.GetMaterial(1)->GetShininess(), 33);
  EXPECT_EQ(m1.GetMaterial(0)->GetAmbient(), OColor4(0.1f, 0.2f, 0.3f, 1));
  // Face 1 is corners 0, 2 and 3: its third vertex is vertex 3 and its second texture coordinate
  // is number 2.
  const OFace& face = m1.geometry->groups[0].faces[1];
  EXPECT_EQ(face.vertices[2], m1.geometry->vertices + 3);
  EXPECT_EQ(face.texCoords[1], m1.geometry->texCoords + 2);
  // b's one default group has no faces.
  EXPECT_EQ(m2.geometry->groupCount, 1);
  EXPECT_EQ(m2.geometry->groups[0].faceCount, 0);
}

TEST(ModelFile, FlatFileFaultsTable) {
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    const char* logLine;
    bool loads;
    bool unchanged;
  };
  // Each row gives the bytes, the error line expected (null for none), whether the load succeeds,
  // and whether the earlier cube must stay.
  FlatModel big;
  big.counts[0] = 70000;
  FlatModel negative;
  negative.counts[1] = -5;
  FlatModel manyGroups;
  manyGroups.counts[3] = 1 << 30;
  FlatModel badIndex;
  badIndex.groups = {Quad("")};
  badIndex.groups[0].faces[4] = 4;  // normal index past 4 normals
  FlatModel noTerminator;
  noTerminator.groups = {Quad(std::string(64, 'x'))};
  FlatModel manyFaces;
  manyFaces.groups = {Quad("")};
  std::vector<unsigned char> hugeFaces = manyFaces.Bytes();
  // Offset 96 + 4 × 12 + 4 × 12 + 4 × 8 = 224 is the first group's face count, just after the
  // header and the four vertices, normals and texture coordinates.
  const uint32_t lots = 0x7FFFFFFF;
  std::memcpy(&hugeFaces[96 + 4 * 12 + 4 * 12 + 4 * 8], &lots, 4);
  std::vector<unsigned char> truncated = FlatModel().Bytes();
  // 96 + 20 bytes: the header and less than two of the four 12-byte vertices.
  truncated.resize(96 + 20);

  Case cases[] = {
      {"vertex count above 65535", big.Bytes(), "OModel ::LoadFromFile: wrong numbers: 70000, 4, 4", false, true},
      {"negative count", negative.Bytes(), "OModel ::LoadFromFile: wrong numbers: 4, -5, 4", false, true},
      {"more groups than bytes", manyGroups.Bytes(), "OModel ::LoadFromFile: wrong numbers: 4, 4, 4", false, true},
      {"corner index out of range", badIndex.Bytes(), "OModel ::LoadFromFile: wrong numbers: 4, 4, 4", false, false},
      {"texture name without terminator", noTerminator.Bytes(), nullptr, true, false},
      {"more faces than bytes", hugeFaces, "OModel ::LoadFromFile: can't read from flat_case.bin", false, false},
      {"truncated", truncated, "OModel ::LoadFromFile: can't read from flat_case.bin", false, true},
      {"short header", std::vector<unsigned char>(50, 0), "OModel ::LoadFromFile: can't read from flat_case.bin",
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("flat_case.bin", c.bytes);
    OModel m;
    // Each load goes into a cube named before, so rows marked unchanged can check that the refusal
    // left its 8 vertices in place.
    MakeCube(&m);
    m.SetName("before");
    LogWatch log;
    EXPECT_EQ(m.LoadFromFile("flat_case.bin", nullptr), c.loads);
    if (c.logLine) {
      EXPECT_TRUE(log.SawError(c.logLine)) << log.NewText();
    }
    if (c.unchanged) {
      EXPECT_EQ(m.geometry->vertexCount, 8);
    }
    // Whatever the outcome, every face corner must lie inside the model's arrays.
    EXPECT_TRUE(m.geometry->CornersInside());
  }
  LogWatch log;
  OModel m;
  // A missing file logs can't open and the load fails.
  EXPECT_FALSE(m.LoadFromFile("no_such_model.bin", nullptr));
  EXPECT_TRUE(log.SawError("OModel ::LoadFromFile: can't open no_such_model.bin"));
}

TEST(ModelFile, FlatFileWrittenAndReadBack) {
  WriteTga("flat_skin2.tga");
  OModel a;
  MakeCube(&a, 2);
  a.matrix.SetPosition(OVector3(1, 2, 3));
  a.GetMaterial(1)->GetSpecular().Set(0.5f, 0.25f, 0.125f, 1);
  a.GetMaterial(1)->GetShininess() = 9;
  // One texture name per group; the empty name gives that group no texture.
  ASSERT_TRUE(a.SaveToFile("flat_saved.bin", {"flat_skin2.tga", ""}));
  OModel b;
  ASSERT_TRUE(b.LoadFromFile("flat_saved.bin", nullptr));
  EXPECT_TRUE(b.matrix == a.matrix);
  ASSERT_EQ(b.geometry->groupCount, 2);
  EXPECT_EQ(b.GetMaterial(0)->GetTextureCount(), 1);
  EXPECT_EQ(b.GetMaterial(1)->GetTextureCount(), 0);
  EXPECT_EQ(b.GetMaterial(1)->GetSpecular(), OColor4(0.5f, 0.25f, 0.125f, 1));
  EXPECT_EQ(b.GetMaterial(1)->GetShininess(), 9);
  // The same geometry apart from the materials' textures.
  b.GetMaterial(0)->ClearTextures();
  a.GetMaterial(0)->ClearTextures();
  b.SetName(nullptr);
  ExpectSameModel(&a, &b);

  // Records back to back, and what the format cannot hold.
  std::vector<unsigned char> one, two;
  // BuildModelFileRecord writes a single flat record to memory, so records can be joined into one
  // file.
  ASSERT_TRUE(a.BuildModelFileRecord({}, &one));
  OModel small;
  MakeCube(&small, 1, false, false);
  ASSERT_TRUE(small.BuildModelFileRecord({}, &two));
  one.insert(one.end(), two.begin(), two.end());
  WriteFile("flat_pair.bin", one);
  FILE* f = std::fopen("flat_pair.bin", "rb");
  ASSERT_NE(f, nullptr);
  OModel c, d;
  EXPECT_TRUE(c.LoadFromFile("flat_pair.bin", f));
  EXPECT_TRUE(d.LoadFromFile("flat_pair.bin", f));
  std::fclose(f);
  EXPECT_EQ(c.geometry->groupCount, 2);
  // small had no normals, and its record keeps that along with all 12 faces in its one group.
  EXPECT_EQ(d.geometry->normalCount, 0);
  EXPECT_EQ(d.geometry->groups[0].faceCount, 12);
  std::vector<unsigned char> refused;
  // A 64-character name fills the whole 64-byte field with no room for a terminator; the builder
  // refuses it and leaves the output empty.
  EXPECT_FALSE(a.BuildModelFileRecord({std::string(64, 'n')}, &refused));
  EXPECT_TRUE(refused.empty());
}

/*
 * Checks that O3D, OCamera and OLight save to and load back from the chunk file format, and that
 * objects deriving from both node bases are destroyed exactly once through reference-counted
 * handles. Nodes are saved in order into one OChunkWriter and turned into bytes in memory, then
 * read back by index with an OChunkReader. Fields that a chunk lacks leave the loaded node's
 * values as they were. gDestroyed counts destructor runs of the Counted subclasses and is reset by
 * the test that reads it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/ochunk.h"
#include "foundation/orefptr.h"
#include "scene/ocamera.h"
#include "scene/olight.h"
#include "scene/o3d.h"

namespace {

// Fails the calling test if saving to memory fails, but still returns whatever bytes were
// produced.
std::vector<unsigned char> Bytes(OChunkWriter& w) {
  std::vector<unsigned char> out;
  EXPECT_TRUE(w.SaveToMemory(&out));
  return out;
}

int gDestroyed = 0;

struct CountedCamera : OCamera {
  ~CountedCamera() override { ++gDestroyed; }
};
struct CountedLight : OLight {
  explicit CountedLight(int i) : OLight(i) {}
  ~CountedLight() override { ++gDestroyed; }
};

}  // namespace

TEST(NodeFile, RoundTrip) {
  O3D a;
  a.SetPosition(OVector3(1, 2, 3));
  a.RotateEuler(OVector3(0.1f, 0.2f, 0.3f));
  a.SetScale(2, 3, 4);
  a.visible = 0;
  a.debugAxes = 0x01000100;  // not stored

  OCamera cam;
  cam.SetPosition(OVector3(-5, 6, 7));
  cam.LookAt(0, 0, 0);
  OLight light(2);
  light.SetPosition(OVector3(0, 0, 9));
  light.RotateX(1.0f);

  OChunkWriter w;
  EXPECT_EQ(a.Save(&w, "node"), 1);
  EXPECT_EQ(cam.Save(&w, "camera"), 1);
  EXPECT_EQ(light.Save(&w, nullptr), 1);
  std::vector<unsigned char> file = Bytes(w);

  OChunkReader r;
  // OpenMemory returns the number of objects in the file, three here.
  ASSERT_EQ(r.OpenMemory(file.data(), file.size(), "nodes.krz"), 3);
  O3D b;
  // debugAxes is not stored in the file, so the value set before loading must survive the load.
  b.debugAxes = 5;
  EXPECT_NE(b.Load(&r, 0), 0);
  EXPECT_TRUE(b.matrix == a.matrix);
  EXPECT_EQ(b.visible, 0);
  EXPECT_EQ(b.debugAxes, 5);
  OCamera cam2;
  EXPECT_NE(cam2.Load(&r, 1), 0);
  EXPECT_TRUE(cam2.matrix == cam.matrix);
  OLight light2(2);
  EXPECT_NE(light2.Load(&r, 2), 0);
  EXPECT_TRUE(light2.matrix == light.matrix);
  EXPECT_EQ(light2.visible, 1);
  // No fourth object.
  O3D c;
  // Index 3 is past the last object: Load returns 0 and leaves c at the identity.
  EXPECT_EQ(c.Load(&r, 3), 0);
  EXPECT_TRUE(c.matrix == OMatrix());
}

TEST(NodeFile, AbsentFieldsKeepTheirValues) {
  // A node chunk with only the matrix field.
  OMatrix m;
  m.SetTranslation(OVector3(4, 5, 6));
  OChunkWriter w;
  int object = 0;
  w.BeginChunk(kChunkClassO3D, "bare", &object);
  w.WriteField64(kChunkMatrix, 1, m.m, 1);
  w.EndChunk();
  // And one with only the visible flag, stored as a 2-byte integer.
  int other = 0;
  short visible = 0;
  w.BeginChunk(kChunkClassO3D, "flag", &other);
  w.WriteField2(kChunkInt, 2, &visible, 1);
  w.EndChunk();
  std::vector<unsigned char> file = Bytes(w);

  OChunkReader r;
  ASSERT_EQ(r.OpenMemory(file.data(), file.size(), "bare.krz"), 2);
  O3D n;
  n.visible = 7;
  // This chunk has no visible field, so the 7 set beforehand must remain.
  EXPECT_NE(n.Load(&r, 0), 0);
  EXPECT_TRUE(n.matrix == m);
  EXPECT_EQ(n.visible, 7);
  n.RotateZ(1.0f);
  OMatrix before = n.matrix;
  // The flag-only chunk has no matrix, so loading it must not reset the rotated matrix.
  EXPECT_NE(n.Load(&r, 1), 0);
  EXPECT_TRUE(n.matrix == before);
  EXPECT_EQ(n.visible, 0);
}

// All handle types share one count: after two of the three handles are dropped nothing is
// destroyed, and the last handle leaving scope destroys the camera once.
TEST(Diamonds, DeletedExactlyOnceThroughEitherBase) {
  gDestroyed = 0;
  {
    ORefPtr<CountedCamera> cam(new CountedCamera);
    ORefPtr<O3D> asNode(cam);
    ORefPtr<O3DState> asState(cam);
    EXPECT_EQ(cam.UseCount(), 3);
    cam.Reset(nullptr);
    asNode.Reset(nullptr);
    EXPECT_EQ(gDestroyed, 0);
  }
  EXPECT_EQ(gDestroyed, 1);
  {
    // Held only through a base handle from the start.
    ORefPtr<O3DState> light(new CountedLight(3));
    ORefPtr<O3D> node(new CountedLight(4));
    ORefPtr<O3D> copy = node;
  }
  // The two lights, each held only through a base handle, add two more destructions, for 3 in
  // total.
  EXPECT_EQ(gDestroyed, 3);
}

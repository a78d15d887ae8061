// krzsample OUT: writes a small .krz file with a field of every type, a
// base class's fields in its derived class's chunk, nested objects two levels
// deep and a second top-level object. A fixture for checks and fuzzing.
#include <cstdint>
#include <cstdio>

#include "foundation/ochunk.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: krzsample OUT\n");
    return 1;
  }
  OChunkWriter w;
  // Each object gets an identity int of its own. The base class's chunk reuses group, so its
  // fields land in the derived class's chunk.
  int group = 0, faceGroups[2] = {}, material = 0, texture = 0;

  const int8_t i1[3] = {-1, 2, 127};
  const int16_t i2[3] = {-2, 300, -32768};
  const int32_t i4[2] = {70000, -70000};
  const int64_t i8[1] = {-(int64_t(1) << 40)};
  const float f4[2] = {0.5f, -1.25f};
  const double f8[2] = {1.5, -2.25};
  const float v2[2] = {1, 2};
  const double v2d[2] = {3, 4};
  const float v3[6] = {0, 0, 0, 1, 0, 0};
  const double v3d[3] = {1.25, -2.5, 3.75};
  const float v4[4] = {1, 2, 3, 4};
  const double v4d[4] = {5, 6, 7, 8};
  const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
  const float quat[4] = {0, 0, 0, 1};
  const double quatd[4] = {0, 0.5, 0, 0.5};
  const float colour[4] = {1, 0.5f, 0.25f, 1};
  const double colourd[4] = {0, 0, 0, 1};
  const char name[] = "sample";
  const int32_t faces[2][3] = {{0, 1, 2}, {2, 1, 0}};

  w.BeginChunk(kChunkClassGroupModel, "sample", &group);
  w.BeginChunk(kChunkClassModel, nullptr, &group);  // the base class writes into the same chunk
  // The number in the writer's name is the byte size of one element: WriteField2 writes the three
  // int16 values as 3 elements, 6 bytes in all.
  w.WriteField1(kChunkInt, 1, i1, 3);
  w.WriteField2(kChunkInt, 2, i2, 3);
  w.WriteField4(kChunkInt, 3, i4, 2);
  w.WriteField8(kChunkInt, 4, i8, 1);
  w.WriteField4(kChunkFloat, 5, f4, 2);
  w.WriteField8(kChunkFloat, 6, f8, 2);
  w.WriteField8(kChunkVector2, 7, v2, 1);
  w.WriteField16(kChunkVector2, 8, v2d, 1);
  // kChunkFlagArray marks the field as an array; v3 goes out as 2 vector3 elements of 12 bytes
  // each.
  w.WriteField12(kChunkFlagArray | kChunkVector3, 10, v3, 2);
  w.WriteField24(kChunkVector3, 11, v3d, 1);
  w.WriteField16(kChunkVector4, 12, v4, 1);
  w.WriteField52(kChunkVector4, 13, v4d, 1);
  w.WriteField64(kChunkMatrix, 14, matrix, 1);
  w.WriteField16(kChunkQuaternion, 15, quat, 1);
  w.WriteField32(kChunkQuaternion, 16, quatd, 1);
  w.WriteField16(kChunkColour, 17, colour, 1);
  w.WriteField32(kChunkColour, 18, colourd, 1);
  // sizeof name counts the terminating zero, 7 bytes, which lets krzdump show the field as text as
  // well.
  w.WriteField1(kChunkFlagArray | kChunkInt, 20, name, sizeof name);
  w.EndChunk();

  // The array field counts the nested face-group objects and carries no data of its own. The 2
  // chunks that follow are its objects, read back in this order.
  w.WriteField4(kChunkFlagArray | kChunkClassFaceGroup, 21, nullptr, 2);
  for (int g = 0; g < 2; ++g) {
    w.BeginChunk(kChunkClassFaceGroup, nullptr, &faceGroups[g]);
    w.WriteField4(kChunkFlagArray | kChunkInt, 15, faces[g], 3, 2);
    w.EndChunk();
  }
  // One material holding one texture gives nesting two levels deep.
  w.WriteField4(kChunkFlagArray | kChunkClassMaterial, 22, nullptr, 1);
  w.BeginChunk(kChunkClassMaterial, nullptr, &material);
  w.WriteField16(kChunkColour, 1, colour, 1);
  w.WriteField4(kChunkFlagArray | kChunkClassTexture, 2, nullptr, 1);
  w.BeginChunk(kChunkClassTexture, nullptr, &texture);
  const int32_t size[2] = {4, 4};
  w.WriteField4(kChunkInt, 1, size, 2);
  // These three closes end the texture, the material and the group model, innermost first.
  w.EndChunk();
  w.EndChunk();
  w.EndChunk();

  int second = 0;
  // A second top-level object, so the file lists 2 objects.
  w.BeginChunk(kChunkClassO3D, "second", &second);
  w.WriteField64(kChunkMatrix, 1, matrix, 1);
  w.EndChunk();

  // Exits 2 when the file cannot be written; a wrong command line has already returned 1.
  if (!w.SaveToFile(argv[1])) {
    std::fprintf(stderr, "krzsample: cannot write %s\n", argv[1]);
    return 2;
  }
  return 0;
}

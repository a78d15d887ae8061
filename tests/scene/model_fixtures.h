// Small meshes for the model tests, built with the model's own operations.
#pragma once

#include "scene/oani.h"
#include "scene/omodel.h"

// A unit cube centred on the origin: 8 vertices, 12 triangles in the given
// number of face groups (faces dealt round-robin), normals and texture
// coordinates per vertex when asked.
inline void MakeCube(OModel* m, int groups = 1, bool normals = true, bool texCoords = true) {
  m->Create(8, normals ? 8 : 0, texCoords ? 8 : 0, groups);
  OModelGeometry& g = *m->geometry;
  for (int i = 0; i < 8; ++i) {
    g.vertices[i] = OVector3((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
    if (normals) {
      g.normals[i] = g.vertices[i];
      g.normals[i].Normalize();
    }
    if (texCoords) g.texCoords[i] = OVector2((i & 1) ? 1.0f : 0.0f, (i & 2) ? 1.0f : 0.0f);
  }
  static const int tris[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                  {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  int perGroup[16] = {};
  for (int f = 0; f < 12; ++f) ++perGroup[f % groups];
  for (int k = 0; k < groups; ++k) g.groups[k].SetFaceCount(perGroup[k]);
  int used[16] = {};
  for (int f = 0; f < 12; ++f) {
    OFaceGroup& grp = g.groups[f % groups];
    g.SetFace(&grp.faces[used[f % groups]++], tris[f][0], tris[f][1], tris[f][2]);
  }
}

inline ORefPtr<float[]> KeyTimes(int n) {
  ORefPtr<float[]> t(new float[static_cast<size_t>(n)]);
  for (int i = 0; i < n; ++i) t[i] = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
  return t;
}

inline ORefPtr<OAni> MakeMove(float durationMs, OVector3 from, OVector3 to, OModel* target) {
  auto* a = new OAniVector;
  a->SetKeyTimes(2, KeyTimes(2));
  ORefPtr<OVector3[]> k(new OVector3[2]);
  k[0] = from;
  k[1] = to;
  a->SetKeys(2, k);
  a->duration = durationMs;
  if (target) a->SetTarget(&target->matrix.m[12]);
  return ORefPtr<OAni>(a);
}

// Moves vertex 0 of the model's vertex array.
inline ORefPtr<OAni> MakeVertexMove(OModel* target) {
  auto* a = new OAniVectorArray;
  a->SetKeyTimes(2, KeyTimes(2));
  ORefPtr<int[]> idx(new int[1]);
  idx[0] = 0;
  a->SetIndices(1, idx);
  ORefPtr<OVector3[]> f(new OVector3[2]);
  f[0] = OVector3(-0.5f, -0.5f, -0.5f);
  f[1] = OVector3(-2, -2, -2);
  a->SetFrames(2, f);
  a->duration = 100;
  if (target) a->SetTarget(target->geometry->vertices, target->geometry->vertexCount);
  return ORefPtr<OAni>(a);
}

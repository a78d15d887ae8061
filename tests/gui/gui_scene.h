// Scenes of flat models for the 3D control tests, and the GUI camera set up
// so that one world unit is one window pixel.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/ochunk.h"
#include "gui/ointerface.h"
#include "scene/oani.h"
#include "scene/ogroupmodel.h"
#include "scene/omodel.h"

// A square facing +Z, centred at (cx, cy) with the given side.
inline ORefPtr<OModel> Square(const char* name, float cx, float cy, float side) {
  auto* m = new OModel;
  m->Create(4, 0, 0, 1);
  OModelGeometry& g = *m->geometry;
  g.vertices[0] = OVector3(-0.5f, -0.5f, 0);
  g.vertices[1] = OVector3(0.5f, -0.5f, 0);
  g.vertices[2] = OVector3(0.5f, 0.5f, 0);
  g.vertices[3] = OVector3(-0.5f, 0.5f, 0);
  g.groups[0].SetFaceCount(2);
  g.SetFace(&g.groups[0].faces[0], 0, 1, 2);
  g.SetFace(&g.groups[0].faces[1], 0, 2, 3);
  m->SetName(name);
  m->SetScale(side, side, side);
  m->SetPosition(OVector3(cx, cy, 0));
  return ORefPtr<OModel>(m);
}

// Adds name_normal, name_active, name_pressed (and name_overlay when asked).
inline void AddButtonModels(OGroupModel* g, const std::string& name, float cx, float cy,
                            float side, bool pressed = true, bool overlay = false) {
  g->AddChild(Square((name + "_normal").c_str(), cx, cy, side));
  g->AddChild(Square((name + "_active").c_str(), cx, cy, side));
  if (pressed) g->AddChild(Square((name + "_pressed").c_str(), cx, cy, side));
  if (overlay) g->AddChild(Square((name + "_overlay").c_str(), cx, cy, side));
}

// Writes the scene with the group model's own writer and reads it back.
inline std::unique_ptr<OGroupModel> SaveAndLoad(OGroupModel& scene) {
  OChunkWriter w;
  if (scene.Save(&w, "gui") != 1) return nullptr;
  std::vector<unsigned char> bytes;
  if (!w.SaveToMemory(&bytes)) return nullptr;
  OChunkReader r;
  if (r.OpenMemory(bytes.data(), bytes.size(), "gui.krz") < 1) return nullptr;
  std::unique_ptr<OGroupModel> out(new OGroupModel);
  if (!out->Load(&r, 0)) return nullptr;
  return out;
}

// Orthographic: world (x, y) shows at window pixel (x, y) counted from the
// bottom left.
inline void SetUpGuiCamera(int w, int h) {
  gGuiCamera.matrix.SetIdentity();
  gGuiCamera.SetViewport(0, 0, w, h);
  gGuiCamera.SetFrustum(static_cast<float>(w), static_cast<float>(h), 1.0f, 1000.0f, false);
  gGuiCamera.SetPosition(OVector3(w / 2.0f, h / 2.0f, 100.0f));
}

// Moves the model's position from one point to another over the animation.
inline ORefPtr<OAni> MoveAnimation(OModel* target, OVector3 from, OVector3 to) {
  auto* a = new OAniVector;
  ORefPtr<float[]> times(new float[2]);
  times[0] = 0.0f;
  times[1] = 1.0f;
  a->SetKeyTimes(2, times);
  ORefPtr<OVector3[]> keys(new OVector3[2]);
  keys[0] = from;
  keys[1] = to;
  a->SetKeys(2, keys);
  a->duration = 1000.0f;
  a->SetTarget(&target->matrix.m[12]);
  return ORefPtr<OAni>(a);
}

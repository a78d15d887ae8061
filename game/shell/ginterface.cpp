/*
 * Runs a screen's life. A derived screen's Setup loads the layout and adds buttons, and Init, the
 * common tail, aims the GUI camera, adds blending and a directional light, and starts the zoom-in.
 * Update grows the scale by kZoomRate per millisecond up to 1 (state 2) and in state 3 shrinks it
 * to zero. Closing screens are reported to the owning window each frame. A parent screen learns of
 * a closed child through NotifyChildClosed and handles it in its next Update.
 */
#include "game/shell/ginterface.h"

#include <string>

#include "foundation/ochunk.h"
#include "foundation/olog.h"
#include "foundation/orefptr.h"
#include "game/rules/gsounds.h"
#include "game/shell/omainwindow.h"
#include "gui/ointerface.h"
#include "scene/oblend.h"
#include "scene/olight.h"

GInterface::GInterface() = default;

GInterface::~GInterface() = default;

bool GInterface::LoadLayout(const char* path) {
  OChunkReader reader;
  if (reader.Open(path) == 0) return false;
  return scene.Load(&reader, 0) != 0;
}

O3DButton* GInterface::AddLayoutButton(const char* base) {
  const std::string b(base);
  auto* button = new O3DButton(&scene, (b + "_normal").c_str(), (b + "_active").c_str(),
                               (b + "_pressed").c_str(), nullptr);
  button->shape = 1;
  button->drawn = false;
  AddChild(button);
  return button;
}

bool GInterface::Init(OMainWindow* window, int flag, int next) {
  owner = window;
  result = GScreenResult{flag, next};
  OVector3 p = gGuiCamera.GetPosition();
  p.z = 100.0f;
  gGuiCamera.SetPosition(p);
  gGuiCamera.LookAt(0.0f, 0.0f, 0.0f);

  ORefPtr<OBlend> blend(new OBlend);
  blend->Enable();
  // A quarter turn (pi/2) about X.
  scene.RotateX(1.5707964f);
  scene.AddState(ORefPtr<O3DState>(blend));

  ORefPtr<OLight> light(new OLight(0));
  light->SetPosition(gGuiCamera.GetPosition());
  light->Enable();
  light->positional = false;
  light->index = -1;
  scene.AddState(ORefPtr<O3DState>(light));

  Refresh();
  SetScreenState(1);
  return true;
}

void GInterface::SetScreenState(int s) {
  screenState = s;
  // Entering state 4 registers the screen as closing at once and lets a parent screen pick it up
  // in its next Update.
  if (owner && s == 4) {
    owner->SetClosingScreen(this);
    if (auto* parentScreen = dynamic_cast<GInterface*>(GetParent()))
      parentScreen->NotifyChildClosed(this);
  }
  if (s == 1) {
    zoom = 0.01;
    scene.SetUniformScale(static_cast<float>(zoom));
  } else if (s == 3) {
    zoom = 1.0;
  } else if (s == 2) {
    Refresh();
  }
}

void GInterface::Update(float dtMs) {
  OGroupControl::Update(dtMs);
  if (closedChild && closedChild->GetScreenState() == 4) {
    OnChildClosed(closedChild);
    closedChild = nullptr;
  }
  // At 16 ms a step is 0.024, so the zoom-in from 0.01 reaches 0.976 or more after 41 steps and
  // snaps to 1 on the 42nd frame.
  const double step = kZoomRate * dtMs;
  switch (screenState) {
    case 1:
      if (1.0 - step <= zoom) {
        zoom = 1.0;
        scene.SetUniformScale(1.0f);
        SetScreenState(2);
      } else {
        zoom += step;
        scene.SetUniformScale(static_cast<float>(zoom));
      }
      break;
    case 3:
      // Once a step would reach zero, the scale snaps to 0 and the scene is hidden. The state
      // stays 3, so the window is told again every later frame.
      if (step >= zoom) {
        zoom = 0.0;
        scene.SetUniformScale(0.0f);
        scene.visible = 0;
        if (owner) owner->SetClosingScreen(this);
      } else {
        zoom -= step;
        scene.SetUniformScale(static_cast<float>(zoom));
      }
      break;
    case 4:
      if (owner) owner->SetClosingScreen(this);
      break;
    default:
      break;
  }
}

void GInterface::Render() {
  gGuiCamera.Enable();
  OLight off(0);
  // A throwaway light disables indices -1 to 8 before drawing, so lights left on by earlier
  // drawing do not carry into this scene. The scene's own light state uses index -1.
  for (int i = -1; i <= 8; ++i) {
    off.index = i;
    off.Disable();
  }
  scene.Render();
}

void GInterface::OnChildClick(OControl* child, int key, bool* handled) {
  // Forced, so the click sounds even during a demo game.
  if (child) PlayGameSound(24, true);
  OGroupControl::OnChildClick(child, key, handled);
}

// Only ambient and diffuse alpha change. Group children are walked until GetChild returns null,
// recursing into nested groups.
void SetModelAlpha(OModel* model, float alpha) {
  if (!model) return;
  for (int i = 0; i < model->GetMaterialCount(); ++i) {
    OMaterial* m = model->GetMaterial(i);
    m->ambient.a = alpha;
    m->diffuse.a = alpha;
  }
  if (auto* group = dynamic_cast<OGroupModel*>(model)) {
    for (unsigned i = 0;; ++i) {
      ORefPtr<OModel> child = group->GetChild(i);
      if (!child) break;
      SetModelAlpha(child.get(), alpha);
    }
  }
}

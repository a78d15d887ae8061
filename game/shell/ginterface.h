// GInterface: the base of every full-window screen. A screen is a control
// group that owns one layout scene (a group model loaded from a .krz file of
// the data folder, in which the screen's buttons are sub-models found by
// name). It zooms in from almost nothing, waits for the player, sets its
// result and zooms out; the main window then removes it and shows the screen
// its result names.
//
// Screen states: 0 made, 1 zooming in, 2 shown (keys and clicks act only
// here), 3 zooming out, 4 closed.
#pragma once

#include "game/shell/gscreenresult.h"
#include "gui/o3dbutton.h"
#include "gui/ogroupcontrol.h"
#include "scene/ogroupmodel.h"

class OMainWindow;

class GInterface : public OGroupControl {
 public:
  GInterface();
  ~GInterface() override;

  void Render() override;
  void Update(float dtMs) override;
  // Every click on a control of the screen clicks audibly.
  void OnChildClick(OControl* child, int key, bool* handled) override;

  virtual GScreenResult GetResult() { return result; }
  virtual void SetScreenState(int s);
  virtual int GetScreenState() { return screenState; }
  virtual void NotifyChildClosed(GInterface* child) { closedChild = child; }
  virtual void OnChildClosed(GInterface*) {}

  // The screen's own set-up: loads its layout and adds its controls; false
  // when the layout cannot be loaded. `extra` is the hi-score row of the
  // hi-score and top-ten screens; `layout` the file of the bonus hint.
  virtual bool Setup(OMainWindow* window, int flag, int next, int extra, const char* layout) = 0;

  // The common tail of a screen's set-up: camera, blend, light, zoom-in.
  bool Init(OMainWindow* window, int flag, int next);

  // Loads "DATA/<file>" style paths into the scene model; false on failure.
  bool LoadLayout(const char* path);
  // A layout button named `base`: models base_normal, base_active and
  // base_pressed, rectangle hit area, drawn with the scene, added as a child.
  O3DButton* AddLayoutButton(const char* base);

  OGroupModel scene;
  OMainWindow* owner = nullptr;
  GScreenResult result;
  int screenState = 0;
  GInterface* closedChild = nullptr;
  double zoom = 0.0;
};

// Sets the alpha of every material of the model and of its children.
void SetModelAlpha(OModel* model, float alpha);

// The zoom rate of the screens, per millisecond.
inline constexpr double kZoomRate = 0.0015;

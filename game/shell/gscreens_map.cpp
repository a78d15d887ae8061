// The level map.
#include "game/shell/gscreens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/ochunk.h"
#include "foundation/oformat.h"
#include "foundation/orandom.h"
#include "foundation/orefptr.h"
#include "game/rules/glevelconfig.h"
#include "audio/omusicplayer.h"
#include "audio/osoundbank.h"
#include "audio/osoundmanager.h"
#include "game/rules/ggame.h"
#include "game/rules/gsounds.h"
#include "game/shell/gglobals.h"
#include "game/shell/omainwindow.h"
#include "gui/ointerface.h"
#include "platform/oplatform.h"
#include "game/shell/gshelllinks.h"
#include "scene/oblend.h"
#include "scene/olight.h"
#include "scene/oteststates.h"
#include "scene/otexture.h"
#include "game/shell/gscreens_parts.h"

using namespace screenparts;

// ---------------------------------------------------------------------------
// Level map
// ---------------------------------------------------------------------------

namespace {

// Builds the model name for level `number` in one look, with the number zero-padded to two digits:
// look "active" and number 7 give "btn_pnc_active07".
std::string MapModel(const char* look, int number) {
  return OFormat("btn_pnc_%s%02d", look, number);
}

// Euclidean length, used to tell whether the turtle has reached endPoint and whether step is long
// enough to turn it.
float Length(const OVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

GMapWnd::GMapWnd() = default;

// The turtle is created in Setup and owned here; deleting null is harmless if Setup returned
// before creating it.
GMapWnd::~GMapWnd() { delete turtle; }

// Takes the level config of a running game and falls back to the global one; with neither the
// count is 0, so Setup and OnChildClick loop over no levels.
int GMapWnd::LevelCount() const {
  GGame* game = RunningGame(owner);
  GLevelConfig* config = game ? game->GetLevelConfig() : gLevelConfig;
  return config ? config->NumLevelsOf(gOptions.GameKind) : 0;
}

// Level indexes are zero-based here: a level is reached when it is at or below the best level
// stored for the current game kind, and nothing counts as reached when no best is stored.
bool GMapWnd::IsReached(int level) const {
  const int* best = gOptions.MaxLevelOfKind(gOptions.GameKind);
  return best && level <= *best;
}

// Markers are numbered from one (index + 1) and named "btn_pnc%02d", with no underscore before the
// number, unlike MapModel names. The position is remapped to (x, -z, y). A missing marker gives
// the origin and false.
bool GMapWnd::MarkerPoint(int n, OVector3* out) {
  char name[32];
  std::snprintf(name, sizeof name, "btn_pnc%02d", n);
  ORefPtr<OModel> marker = scene.FindModel(name);
  if (!marker) {
    *out = OVector3(0.0f, 0.0f, 0.0f);
    return false;
  }
  const OVector3 p = marker->GetPosition();
  *out = OVector3(p.x, -p.z, p.y);
  return true;
}

bool GMapWnd::Setup(OMainWindow* window, int flag, int next, int extra, const char* layout) {
  owner = window;
  swimState = 0;
  swimTimer = stillTime = swimTime = 0.0;
  if (!LoadLayout(layout)) return false;
  startButton = AddLayoutButton("btn_start");
  cancelButton = AddLayoutButton("btn_cancel");
  // shownLevel starts as the caller's extra value and is replaced further down when the
  // destination has a marker.
  shownLevel = extra;
  startButton->SetState(kStateVisible, true);

  // Levels past kMaxLevels get no control, so checkpoints and levelButtons are filled only below
  // this count.
  const int count = std::min(LevelCount(), static_cast<int>(kMaxLevels));
  for (int i = 0; i < count; ++i) {
    const int nn = i + 1;
    const bool reached = IsReached(i);
    // Every fifth level (indexes 0, 5, 10, …) is a checkpoint checkbox with separate empty and
    // filled looks; every other level is a plain button.
    if (i % 5 == 0) {
      auto* box = new O3DCheckbox(&scene, MapModel("empty_normal", nn).c_str(),
                                  MapModel("empty_active", nn).c_str(),
                                  MapModel("empty_active", nn).c_str(), MapModel("normal", nn).c_str(),
                                  MapModel("active", nn).c_str(), MapModel("active", nn).c_str());
      box->drawn = false;
      // Selection 1 shows the filled look on reached checkpoints; unreached ones also have state
      // bit 0x8 cleared.
      box->Select(reached ? 1 : 0);
      if (!reached) box->SetState(0x8, false);
      box->SetNameF("btn_pnc_%02d", nn);
      AddChild(box);
      checkpoints[i] = box;
    } else {
      auto* button = new O3DButton(&scene, MapModel("normal", nn).c_str(),
                                   MapModel("active", nn).c_str(), MapModel("active", nn).c_str(),
                                   nullptr);
      button->shape = 1;
      button->drawn = false;
      // Plain level buttons stay hidden until their level is reached.
      button->SetState(kStateVisible, reached);
      AddChild(button);
      levelButtons[i] = button;
    }
  }

  turtle = new OGroupModel;
  {
    OChunkReader reader;
    // A failed open or load returns before Init; the turtle stays allocated and the destructor
    // frees it.
    if (reader.Open("DATA/turtle_swiming_on_the_map.krz") == 0 || !turtle->Load(&reader, 0))
      return false;
  }
  Init(window, flag, next);

  GGame* game = RunningGame(window);
  // The walk starts at marker 1, or, while a non-demo game of the current kind runs, one marker
  // past that game's level number clamped to [0, kMaxLevels].
  int from = 1;
  if (game && game->GetKind() == gOptions.GameKind && game->GetIState() != GGame::kDemo)
    from = std::clamp(game->LevelNumber, 0, static_cast<int>(kMaxLevels)) + 1;
  // The stored level comes from the options file: the walk back to a marker
  // below stays within the markers there can be.
  int to = std::clamp(gOptions.iLevel, 0, static_cast<int>(kMaxLevels)) + 1;
  // The turtle never walks backwards: a stored level below the start is raised to it.
  if (to < from) to = from;
  OVector3 fromPoint, toPoint;
  bool haveFrom = MarkerPoint(from, &fromPoint);
  bool haveTo = MarkerPoint(to, &toPoint);
  // Steps each end without a marker back by one until both have one or either index reaches 0.
  // With from 7, to 9 and markers only up to 8, to drops to 8 and from stays 7. If an index
  // reaches 0 first, the other end may keep the origin.
  while ((!haveFrom || !haveTo) && from > 0 && to > 0) {
    if (!haveFrom) haveFrom = MarkerPoint(--from, &fromPoint);
    if (!haveTo) haveTo = MarkerPoint(--to, &toPoint);
  }
  startPoint = fromPoint;
  // At the first marker the turtle starts offset by (-40, 15, 0) so it still swims in.
  if (to == 1) startPoint = startPoint + OVector3(-40.0f, 15.0f, 0.0f);
  endPoint = toPoint;
  turtle->SetPosition(startPoint);
  // Update adds step once per frame, so the walk takes about 40 frames (1 / 0.025).
  step = (endPoint - startPoint) * 0.025f;
  // The stored level and shownLevel become the zero-based destination index.
  if (to > 0) {
    gOptions.iLevel = to - 1;
    shownLevel = gOptions.iLevel;
  }

  // The light is aimed at the turtle but left disabled; Render enables it only while drawing the
  // turtle.
  light.index = 4;
  light.positional = false;
  light.SetPosition(gGuiCamera.GetPosition());
  const OVector3 t = turtle->GetPosition();
  light.LookAt(t.x, t.y, t.z);
  light.SetAmbient(1.0f, 1.0f, 1.0f, 1.0f);
  light.SetDiffuse(1.0f, 1.0f, 1.0f, 1.0f);
  light.SetSpecular(0.2f, 0.2f, 0.2f, 1.0f);
  light.spotCutoff = 90;
  light.Disable();
  return true;
}

// Setting the current state again does nothing, so its timer is not restarted. Still spells last
// 3000 ms plus a random multiple of 1000 ms; swims last 2000 ms plus a random multiple of 200 ms.
void GMapWnd::SetSwimState(int s) {
  if (s == swimState) return;
  swimState = s;
  swimTimer = 0.0;
  if (s == 0)
    stillTime = CosmeticRandomInRange(0, 2) * 1000.0 + 3000.0;
  else
    swimTime = CosmeticRandomInRange(0, 9) * 200.0 + 2000.0;
}

void GMapWnd::Update(float dtMs) {
  if (turtle) {
    // The turtle is shown and moved only in screen state 2, by one step per frame until it is
    // within 0.1 of endPoint.
    turtle->visible = screenState == 2 ? 1 : 0;
    if (screenState == 2 && Length(endPoint - turtle->GetPosition()) > 0.1f)
      turtle->SetPosition(turtle->GetPosition() + step);
  }
  GInterface::Update(dtMs);
  // The timer runs in every state, but the turtle's own animation advances only while it swims.
  swimTimer += dtMs;
  if (swimState == 0) {
    if (swimTimer > stillTime) SetSwimState(1);
  } else {
    if (turtle) turtle->Update(dtMs);
    if (swimTimer > swimTime) SetSwimState(0);
  }
}

void GMapWnd::Render() {
  // The interface is drawn without depth testing; depth is enabled only for the turtle and
  // disabled again before returning.
  ODepthTest depth(1, false);
  depth.Disable();
  GInterface::Render();
  if (!turtle) return;
  depth.Enable();
  // The turtle is drawn shifted by (-10, 10, 0) and put back at home at the end, so the shift
  // never adds into its walking position.
  const OVector3 shift(-10.0f, 10.0f, 0.0f);
  const OVector3 home = turtle->GetPosition();
  turtle->SetPosition(home + shift);
  light.index = CosmeticRandomInRange(0, 5);
  light.positional = true;
  light.SetPosition(gGuiCamera.GetPosition());
  OVector3 t = turtle->GetPosition();
  light.LookAt(t.x, t.y, t.z);
  // The light is first aimed at the turtle from the camera, then moved 50 units along each axis
  // from the turtle.
  light.SetPosition(t + OVector3(50.0f, 50.0f, 50.0f));
  // While the turtle walks, its matrix is reset and, when step.x is not positive, turned about its
  // parent Y and X axes; the position is saved and set again around the reset.
  if (Length(step) > 0.1f) {
    const OVector3 at = turtle->GetPosition();
    turtle->matrix.SetIdentity();
    if (step.x <= 0.0f) {
      turtle->RotateParentY(2.3038347f);
      turtle->RotateParentX(1.5707964f);
    }
    turtle->SetPosition(at);
    t = turtle->GetPosition();
    light.LookAt(t.x, t.y, t.z);
  }
  light.Enable();
  turtle->Render();
  light.Disable();
  turtle->SetPosition(home);
  depth.Disable();
}

// Space and Enter act as the start button and Esc as cancel, all passed to OnChildClick with key
// 13.
void GMapWnd::OnDown(int key, bool* handled) {
  if (screenState != 2) return;
  if (key == kKeySpaceBar || key == kKeyEnter)
    OnChildClick(startButton, 13, handled);
  else if (key == kKeyEsc)
    OnChildClick(cancelButton, 13, handled);
}

void GMapWnd::OnChildClick(OControl* child, int key, bool* handled) {
  if (screenState != 2) return;
  GInterface::OnChildClick(child, key, handled);
  if (!child) return;
  // Same bound as Setup, so the arrays are read only where Setup could have filled them.
  const int count = std::min(LevelCount(), static_cast<int>(kMaxLevels));
  for (int i = 0; i < count; ++i) {
    // Each level index has only one of the two controls, so both arrays are checked.
    if (child != checkpoints[i] && child != levelButtons[i]) continue;
    OVector3 here, next;
    // A level click puts the turtle at that marker and stores the level. endPoint equals the
    // position, so Update does not move it; step points at the next marker only so Render turns
    // the turtle, and keeps its old value when there is no next marker.
    if (MarkerPoint(i + 1, &here)) {
      gOptions.iLevel = i;
      startPoint = endPoint = here;
      if (turtle) turtle->SetPosition(here);
      if (MarkerPoint(i + 2, &next)) step = (next - startPoint) * 0.025f;
      // The box's own click turns it over afterwards: keep its look.
      if (checkpoints[i]) checkpoints[i]->Select(IsReached(i) ? 0 : 1);
    }
    // A level click ends handling here even when its marker is missing.
    return;
  }
  // Start clears only the flag and keeps whatever next screen the result already holds. Cancel
  // goes back to the menu quietly and resets the stored level to 0.
  if (child == startButton) {
    result.flag = 0;
    SetScreenState(3);
  } else if (child == cancelButton) {
    result = GScreenResult{0, kShowMenuQuiet};
    gOptions.iLevel = 0;
    SetScreenState(3);
  }
}


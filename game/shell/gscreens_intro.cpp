// The logo and the intro.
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
// Logo
// ---------------------------------------------------------------------------

void GLogoWnd::SetLogoAlpha(float alpha) {
  // Children 0 to 2 are always faded; child 3 is faded only when the scene also has a child at
  // index 4.
  SetChildAlpha(scene, 0, alpha);
  SetChildAlpha(scene, 1, alpha);
  SetChildAlpha(scene, 2, alpha);
  if (scene.GetChild(4)) SetChildAlpha(scene, 3, alpha);
}

// Init is not called here: owner and result are set directly, and the camera is set up for this
// layout at z 700 with a 60-degree, 4/3 perspective.
bool GLogoWnd::Setup(OMainWindow* window, int flag, int next, int, const char* layout) {
  owner = window;
  result = GScreenResult{flag, next};
  gGuiCamera.SetPosition(OVector3(0.0f, 0.0f, 700.0f));
  gGuiCamera.LookAt(0.0f, 0.0f, 0.0f);
  gGuiCamera.SetViewport(0, 0, window->width, window->height);
  gGuiCamera.SetPerspective(60.0f, 1.3333334f, 1.0f, 2000.0f, true);
  gGuiCamera.SetClearFlags(14);
  ORefPtr<O3DState> blend = EnabledBlend();
  if (!LoadLayout(layout)) return false;
  // The blend state is made before the layout loads but added to the scene only after it.
  scene.AddState(blend);
  scene.PlayAnimations(0.0f, 0.9f, -1.0f);
  scene.AddState(EnabledDepthTest());
  scene.AddState(WhiteAmbient());
  // The logos keep the depths the layout gives them.
  SetLogoAlpha(1.0f);
  // The timer starts at 3000 and the fade begins past 10000, so the logos are shown for 7000 ms.
  logoTimer = 3000.0f;
  logoAlpha = 1.0f;
  Refresh();
  SetScreenState(2);
  WholeWindowHitArea(this, window);
  return true;
}

void GLogoWnd::Update(float dtMs) {
  OGroupControl::Update(dtMs);
  scene.Update(dtMs);
  logoTimer += dtMs;
  if (logoTimer > 10000.0f) {
    result = GScreenResult{0, kShowIntro};
    SetScreenState(3);
  }
  if (screenState == 3) {
    // While closing, the alpha drops by kFadeRate per millisecond; at or below 0.005 it is set to
    // 0 and the screen moves to state 4.
    logoAlpha -= kFadeRate * dtMs;
    if (logoAlpha <= 0.005f) {
      logoAlpha = 0.0f;
      SetScreenState(4);
      SetLogoAlpha(0.0f);
    } else {
      SetLogoAlpha(logoAlpha);
    }
  }
  // In state 4 the window is handed to its owner as the screen being closed.
  if (screenState == 4 && owner) owner->SetClosingScreen(this);
}

void GLogoWnd::Render() {
  gGuiCamera.SetClearFlags(14);
  GInterface::Render();
}

// ---------------------------------------------------------------------------
// Intro
// ---------------------------------------------------------------------------

bool GIntroWnd::Setup(OMainWindow* window, int flag, int next, int, const char* layout) {
  owner = window;
  result = GScreenResult{flag, next};
  // The camera keeps its x and y and moves to z 80, with a 1024 x 768 frustum.
  OVector3 p = gGuiCamera.GetPosition();
  p.z = 80.0f;
  gGuiCamera.SetPosition(p);
  gGuiCamera.LookAt(0.0f, 0.0f, 0.0f);
  gGuiCamera.SetViewport(0, 0, window->width, window->height);
  gGuiCamera.SetFrustum(1024.0f, 768.0f, 0.1f, 1000.0f, false);
  gGuiCamera.SetClearFlags(14);
  ORefPtr<O3DState> blend = EnabledBlend();
  if (!LoadLayout(layout)) return false;
  scene.AddState(blend);
  scene.AddState(WhiteAmbient());
  introAlpha = 1.0f;

  // The start button stays hidden until Update sees that the assets have loaded.
  startButton = new O3DButton(&scene, "btn_start_normal", "btn_start_active", "btn_start_pressed",
                              nullptr);
  startButton->shape = 1;
  startButton->drawn = false;
  startButton->SetState(kStateVisible, false);
  AddChild(startButton);

  Refresh();
  // State 1 is the fade-in, starting from full transparency.
  screenState = 1;
  introAlpha = 0.0f;
  SetChildAlpha(scene, 0, 0.0f);
  scene.AddState(EnabledDepthTest());
  WholeWindowHitArea(this, window);
  afterLoadTimer = 0.0f;

  ORefPtr<OFont> font(new OFont);
  FillScreenFont(*font);
  versionLine.font = font;
  versionLine.SetVisibleLength(0, 0);
  versionLine.SetCharSize(25.0f, 25.0f, -0.5f, 0.0f);
  versionLine.SetPosition(OVector3(5.0f, 20.0f, 0.0f));
  versionLine.visible = 1;
  // "Version" in Windows-1251 in the Russian edition.
  versionLine.SetTextF(gRussianEdition ? "\xC2\xE5\xF0\xF1\xE8\xFF %s" : "Version %s", "1.2");
  return true;
}

void GIntroWnd::Update(float dtMs) {
  OGroupControl::Update(dtMs);
  // The intro's animations run at half speed.
  scene.Update(dtMs * 0.5f);
  if (screenState == 1) {
    introAlpha += kFadeRate * dtMs;
    // Near full opacity the alpha snaps to 1, the cursor appears and state 2 accepts clicks.
    if (introAlpha >= 0.95f) {
      introAlpha = 1.0f;
      ShowSystemCursor(true);
      SetScreenState(2);
      SetChildAlpha(scene, 0, 1.0f);
    } else {
      SetChildAlpha(scene, 0, introAlpha);
    }
  }
  if (gAssetsLoaded) {
    if (startButton) startButton->SetState(kStateVisible, true);
    // A frame longer than a second counts as only 100 ms, so one long stall cannot use up the 5 s
    // wait; 5000 ms after loading, the fade-out starts even without a click.
    afterLoadTimer += dtMs > 1000.0f ? 100.0f : dtMs;
  }
  // A click (state 3) or the timeout fades the title out; at the end the cursor is hidden again
  // and the screen goes to state 4.
  if (screenState == 3 || afterLoadTimer > 5000.0f) {
    ORefPtr<OModel> start = scene.FindModel("btn_start");
    if (start) start->visible = 0;
    introAlpha -= kFadeRate * dtMs;
    if (introAlpha <= 0.005f) {
      introAlpha = 0.0f;
      ShowSystemCursor(false);
      SetScreenState(4);
      SetChildAlpha(scene, 0, 0.0f);
    } else {
      SetChildAlpha(scene, 0, introAlpha);
    }
  }
  if (screenState == 4 && owner) owner->SetClosingScreen(this);
}

void GIntroWnd::OnChildClick(OControl* child, int key, bool* handled) {
  // Clicks are ignored until the fade-in has finished.
  if (screenState != 2) return;
  GInterface::OnChildClick(child, key, handled);
  if (child && child == startButton) {
    SetScreenState(3);
    ORefPtr<OModel> start = scene.FindModel("btn_start");
    if (start) start->visible = 0;
  }
}

void GIntroWnd::Render() {
  gGuiCamera.SetClearFlags(14);
  GInterface::Render();
  // The version line is drawn after the scene, so it lies on top of it.
  versionLine.Render();
}


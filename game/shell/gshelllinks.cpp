#include "game/shell/gshelllinks.h"

#include <memory>

#include <SDL.h>

#include "foundation/olog.h"
#include "game/shell/gglobals.h"
#include "game/shell/gscreens.h"
#include "game/shell/omainwindow.h"
#include "gui/ointerface.h"
#include "render/oglrenderer.h"
#include "render/oscreenmode.h"
#include "scene/ocamera.h"

// ---- screens ---------------------------------------------------------------

GInterface* NewScreen(int id) {
  switch (id) {
    case kShowLogo:
      return new GLogoWnd;
    case kShowIntro:
      return new GIntroWnd;
    case kShowMainMenu:
    case kShowMenuQuiet:
      return new GMenuWnd;
    case kShowPickGame:
      return new GPickGameWnd;
    case kShowContinue:
      return new GContinueWnd;
    case kShowQuitQuestion:
      return new GQuitTheGameWnd;
    case kShowTutorial:
      return new GTutorialWnd;
    default:
      // Not in this build yet: help, history, final, bonus hints, hi-score
      // entry, level map, options and top ten.
      return nullptr;
  }
}

bool InitScreen(GInterface* screen, OMainWindow* owner, GScreenResult result, int extra,
                const char* layout) {
  return screen->Setup(owner, result.flag, result.next, extra, layout);
}

int ScreenState(GInterface* screen) { return screen ? screen->GetScreenState() : 0; }

GScreenResult ScreenResult(GInterface* screen) {
  return screen ? screen->GetResult() : GScreenResult();
}

void RenderScreen(GInterface* screen) {
  if (screen) screen->Render();
}

void ScreenKeyDown(GInterface* screen, int key) {
  bool handled = true;
  if (screen) screen->OnDown(key, &handled);
}

void ScreenKeyUp(GInterface* screen, int key) {
  bool handled = true;
  if (screen) screen->OnUp(key, &handled);
}

bool IsBonusInfoScreen(GInterface*) {
  // The bonus hint screen is not in this build yet.
  return false;
}

void DeleteScreen(GInterface* screen) { delete screen; }

void HostScreen(OMainWindow* window, GInterface* screen) {
  gModalRoot = new O3DInterface;
  window->SetInterface(gModalRoot);
  gModalRoot->AddChild(screen);
  screen->SetState(kStateActive, true);
}

void AddScreenAgain(GInterface* screen) {
  if (gModalRoot) gModalRoot->AddChild(screen);
}

void UnhostScreen(OMainWindow* window, GInterface* screen) {
  if (gModalRoot) gModalRoot->RemoveChild(screen);
  window->SetInterface(nullptr);
}

void DeleteModalRoot() {
  delete gModalRoot;
  gModalRoot = nullptr;
}

void ShowSystemCursor(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

// ---- game scene: a renderer and a camera that clear to the sea colour -------

namespace {

struct StandInScene {
  OGLRenderer renderer;
  OCamera camera;
};
std::unique_ptr<StandInScene> gStandIn;

}  // namespace

bool SceneCreate(OMainWindow* window) {
  auto scene = std::make_unique<StandInScene>();
  if (!scene->renderer.Create(window->NativeWindow(), nullptr)) {
    gLog.Error("The game scene can not make its renderer");
    return false;
  }
  scene->camera.SetViewport(0, 0, window->width > 0 ? window->width : 1024,
                            window->height > 0 ? window->height : 768);
  scene->camera.SetFrustum(2.0f, 2.0f, 0.5f, 10.0f, false);
  scene->camera.SetClearColor(0.05f, 0.32f, 0.45f, 1.0f);
  gStandIn = std::move(scene);
  return true;
}

bool SceneExists() { return gStandIn != nullptr; }

void SceneDestroy() {
  if (!gStandIn) return;
  gStandIn->renderer.Close();
  gStandIn.reset();
}

bool SceneSetScreenMode(OMainWindow* window, int bits, int width, int height, int refresh,
                        bool fullscreen) {
  ScreenMode wanted;
  wanted.bits = bits;
  wanted.width = width;
  wanted.height = height;
  wanted.frequency = refresh;
  wanted.fullscreen = fullscreen;
  return ChangeScreenMode(window->NativeWindow(), wanted);
}

void SceneResize(int width, int height) {
  if (gStandIn && width > 0 && height > 0) gStandIn->camera.SetViewport(0, 0, width, height);
}

void SceneUpdate(double) {}

void SceneDraw() {
  if (!gStandIn) return;
  gStandIn->camera.Enable();
  gStandIn->renderer.Present(false);
}

void ScenePresent() {
  if (gStandIn) gStandIn->renderer.Present(false);
}

void SceneFadeCaption() {}
void SceneSetGrid(GGrid*) {}
void SceneLButtonDown(int, int) {}
void SceneRButtonDown(int, int) {}
void SceneMouseMove(int, int) {}
bool SceneLoadResources() { return true; }

// ---- audio: not in this build yet; the game runs silent --------------------

void AudioLoad(OMainWindow*) {}
void AudioRelease() {}

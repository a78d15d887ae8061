#include "game/shell/gshelllinks.h"

#include <memory>

#include "foundation/olog.h"
#include "game/shell/omainwindow.h"
#include "render/oglrenderer.h"
#include "render/oscreenmode.h"
#include "scene/ocamera.h"

// ---- screens: no screen class is in this build yet -------------------------

GInterface* NewScreen(int) { return nullptr; }
bool InitScreen(GInterface*, OMainWindow*, GScreenResult, int, const char*) { return false; }
int ScreenState(GInterface*) { return 0; }
GScreenResult ScreenResult(GInterface*) { return GScreenResult(); }
void RenderScreen(GInterface*) {}
void ScreenKeyDown(GInterface*, int) {}
void ScreenKeyUp(GInterface*, int) {}
bool IsBonusInfoScreen(GInterface*) { return false; }
void DeleteScreen(GInterface*) {}
void HostScreen(OMainWindow*, GInterface*) {}
void AddScreenAgain(GInterface*) {}
void UnhostScreen(OMainWindow* window, GInterface*) { window->SetInterface(nullptr); }
void DeleteModalRoot() {}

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

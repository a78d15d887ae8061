/*
 * Thin wrappers that let the main window reach the screen objects, the modal root, the game scene,
 * the renderer and the audio through plain functions. Nearly every call null-checks its screen
 * pointer or the global it forwards to. A screen is shown by HostScreen, which makes a fresh
 * gModalRoot with the screen as its child. It is taken down by UnhostScreen and then
 * DeleteModalRoot. AudioLoad starts the game audio and publishes adapters through gSoundOutput and
 * gMusicOutput. AudioRelease withdraws them before it stops the audio.
 */
#include "game/shell/gshelllinks.h"

#include <memory>

#include <SDL.h>

#include "foundation/olog.h"
#include "game/shell/gglobals.h"
#include "game/shell/gscreens.h"
#include "game/shell/omainwindow.h"
#include "gui/ointerface.h"
#include "game/shell/gaudioseams.h"
#include "audio/osoundmanager.h"
#include "game/visuals/gresources.h"
#include "game/visuals/gvfactory.h"
#include "game/visuals/gvisualspace.h"
#include "render/orenderer.h"

// ---- screens ---------------------------------------------------------------

GInterface* NewScreen(int id) {
  // Two pairs of ids share a class: both main-menu ids give a GMenuWnd, and both top-ten ids give
  // a GTop10Wnd. Any id not listed gives null, which OpenScreen logs and reports as false.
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
    case kShowHelp:
      return new GHelpWnd;
    case kShowHistory:
      return new GHistoryWnd;
    case kShowFinal:
      return new GFinalOkWnd;
    case kShowNextBonusInfo:
      return new GBonusInfoWnd;
    case kShowHiScoreEntry:
      return new GHiScoreWnd;
    case kShowOptions:
      return new GOptionsWnd;
    case kShowTopTen:
    case kShowTopTenHighlighted:
      return new GTop10Wnd;
    case kShowMap:
      return new GMapWnd;
    default:
      return nullptr;
  }
}

bool InitScreen(GInterface* screen, OMainWindow* owner, GScreenResult result, int extra,
                const char* layout) {
  // The result is split into its flag and its next-screen id for Setup. The caller ends the
  // process when this returns false.
  return screen->Setup(owner, result.flag, result.next, extra, layout);
}

// A null screen reads as state 0.
int ScreenState(GInterface* screen) { return screen ? screen->GetScreenState() : 0; }

GScreenResult ScreenResult(GInterface* screen) {
  // A null screen gives a default-constructed result.
  return screen ? screen->GetResult() : GScreenResult();
}

void RenderScreen(GInterface* screen) {
  if (screen) screen->Render();
}

void ScreenKeyDown(GInterface* screen, int key) {
  // The handled flag is filled in by the screen but not read here.
  bool handled = true;
  if (screen) screen->OnDown(key, &handled);
}

void ScreenKeyUp(GInterface* screen, int key) {
  bool handled = true;
  if (screen) screen->OnUp(key, &handled);
}

// Must be asked before DeleteScreen, because the type test needs the live object.
bool IsBonusInfoScreen(GInterface* screen) { return dynamic_cast<GBonusInfoWnd*>(screen) != nullptr; }

void DeleteScreen(GInterface* screen) { delete screen; }

void HostScreen(OMainWindow* window, GInterface* screen) {
  // Each hosting makes a new root and overwrites gModalRoot. The window's interface is set to the
  // root before the screen is added and marked active.
  gModalRoot = new O3DInterface;
  window->SetInterface(gModalRoot);
  gModalRoot->AddChild(screen);
  screen->SetState(kStateActive, true);
}

void AddScreenAgain(GInterface* screen) {
  if (gModalRoot) gModalRoot->AddChild(screen);
}

void UnhostScreen(OMainWindow* window, GInterface* screen) {
  // The screen leaves the root and the window's interface is cleared. The root itself lives on
  // until DeleteModalRoot.
  if (gModalRoot) gModalRoot->RemoveChild(screen);
  window->SetInterface(nullptr);
}

void DeleteModalRoot() {
  delete gModalRoot;
  // Reset so that the guards in AddScreenAgain and UnhostScreen, and a later DeleteModalRoot, find
  // no root.
  gModalRoot = nullptr;
}

void ShowSystemCursor(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

// ---- game scene --------------------------------------------------------------

bool SceneCreate(OMainWindow* window) {
  auto* scene = new GVisualSpace(window);  // sets gVisualSpace and the scene hooks
  gVisualFactory = &SceneVisualFactory();
  scene->SetMenuHandler([window] { window->ShowMenu(); });
  return true;
}

bool SceneExists() { return gVisualSpace != nullptr; }

void SceneDestroy() {
  // The factory is cleared only if it still points at the scene's own, so one set elsewhere stays.
  if (gVisualFactory == &SceneVisualFactory()) gVisualFactory = nullptr;
  delete gVisualSpace;
  gVisualSpace = nullptr;
}

// Defaults to the real display-mode switch. Tests can swap in their own without a display.
ScreenModeSwitch gScreenModeSwitch = SetScreenMode;

bool SceneSetScreenMode(OMainWindow*, int bits, int width, int height, int refresh,
                        bool fullscreen) {
  // The window argument is not used; only the mode values are passed on.
  return gScreenModeSwitch(bits, width, height, refresh, fullscreen);
}

void SceneResize(int width, int height) {
  if (gVisualSpace) gVisualSpace->Resize(width, height);
}

void SceneUpdate(double dt) {
  if (gVisualSpace) gVisualSpace->Update(dt);
}

void SceneDraw() {
  if (gVisualSpace) gVisualSpace->Draw(false);
}

void ScenePresent() {
  if (gRenderer) gRenderer->Present(true);
}

void SceneFadeCaption() {
  if (gVisualSpace) gVisualSpace->FadeCaption();
}

void SceneSetGrid(GGrid* grid) {
  if (gVisualSpace) gVisualSpace->SetGrid(grid);
}

void SceneLButtonDown(int x, int y) {
  if (gVisualSpace) gVisualSpace->OnLButtonDown(x, y);
}

void SceneRButtonDown(int x, int y) {
  if (gVisualSpace) gVisualSpace->OnRButtonDown(x, y);
}

void SceneMouseMove(int x, int y) {
  if (gVisualSpace) gVisualSpace->OnMouseMove(x, y);
}

bool SceneLoadResources() { return gResources.LoadAll(); }

// ---- audio -------------------------------------------------------------------

namespace {
// These own the adapters whose raw pointers go into the global outputs.
std::unique_ptr<OGameSoundOutput> gSoundAdapter;
std::unique_ptr<OGameMusicOutput> gMusicAdapter;
}  // namespace

void AudioLoad(OMainWindow* window) {
  OAudioSettings settings;
  settings.soundVolume = gOptions.iSoundVolume;
  settings.soundOn = gOptions.iSound;
  settings.musicVolume = gOptions.iMusicVolume;
  StartGameAudio(window, settings);
  // An adapter is made only for the parts that StartGameAudio actually produced. With no sound
  // bank, gSoundOutput is left untouched.
  if (gSoundBank) {
    gSoundAdapter = std::make_unique<OGameSoundOutput>(gSoundBank);
    gSoundOutput = gSoundAdapter.get();
  }
  if (gMusicPlayer) {
    gMusicAdapter = std::make_unique<OGameMusicOutput>(gMusicPlayer);
    gMusicOutput = gMusicAdapter.get();
  }
}

void AudioRelease() {
  // The globals are cleared only while they still point at these adapters, and before the adapters
  // are destroyed, so no global is left dangling.
  if (gSoundOutput == gSoundAdapter.get()) gSoundOutput = nullptr;
  if (gMusicOutput == gMusicAdapter.get()) gMusicOutput = nullptr;
  gSoundAdapter.reset();
  gMusicAdapter.reset();
  StopGameAudio();
}

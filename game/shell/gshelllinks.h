// What the main window uses of the screens, the game scene and the audio,
// gathered in small functions, so that the window's own logic can be driven
// without a display (its tests) as well as on one.
#pragma once

#include "game/shell/gscreenresult.h"

class GGrid;
class GInterface;
class OMainWindow;

// ---- screens ---------------------------------------------------------------
// A new screen object for a screen id, or null when this build has no class
// for it.
GInterface* NewScreen(int id);
// The screen's set-up with its default result and extra argument; false when
// a layout file cannot be loaded.
bool InitScreen(GInterface* screen, OMainWindow* owner, GScreenResult result, int extra,
                const char* layout);
int ScreenState(GInterface* screen);
GScreenResult ScreenResult(GInterface* screen);
void RenderScreen(GInterface* screen);
void ScreenKeyDown(GInterface* screen, int key);
void ScreenKeyUp(GInterface* screen, int key);
bool IsBonusInfoScreen(GInterface* screen);
void DeleteScreen(GInterface* screen);
// The modal root: made, given the screen as its only child, and taken apart.
void HostScreen(OMainWindow* window, GInterface* screen);
void AddScreenAgain(GInterface* screen);
void UnhostScreen(OMainWindow* window, GInterface* screen);
void DeleteModalRoot();
void ShowSystemCursor(bool shown);

// ---- game scene ------------------------------------------------------------
bool SceneCreate(OMainWindow* window);
bool SceneExists();
void SceneDestroy();
bool SceneSetScreenMode(OMainWindow* window, int bits, int width, int height, int refresh,
                        bool fullscreen);
// The display-mode switch behind SceneSetScreenMode; a test may put its own in.
using ScreenModeSwitch = bool (*)(int bits, int width, int height, int refresh, bool fullscreen);
extern ScreenModeSwitch gScreenModeSwitch;
void SceneResize(int width, int height);
void SceneUpdate(double dt);
void SceneDraw();
void ScenePresent();
void SceneFadeCaption();
void SceneSetGrid(GGrid* grid);
void SceneLButtonDown(int x, int y);
void SceneRButtonDown(int x, int y);
void SceneMouseMove(int x, int y);
bool SceneLoadResources();

// ---- audio -------------------------------------------------------------------
void AudioLoad(OMainWindow* window);
void AudioRelease();

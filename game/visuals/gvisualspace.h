// The game scene: the one 3D picture of the playfield. It owns the camera,
// the landscape and decoration models, the lights, the fog, the fish, the
// dragonfly, the turtle, the progress bar, the caption and time texts and
// the bonus panel; it draws, without owning them, the bubble visuals and the
// HUD visuals that the game registers. The rules reach it through the
// GSceneHooks it implements (installed as gSceneHooks) and through
// gVisualSpace.
//
// The operations live in several files: construction, level build, hooks,
// frame, input and water here (gvisualspace*.cpp); the fish population and
// the creature steering with the fish (gvfish.cpp and its neighbours).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "OText/otext.h"
#include "foundation/orefptr.h"
#include "game/rules/gpoint.h"
#include "game/rules/gseams.h"
#include "scene/ocamera.h"
#include "scene/ogroupmodel.h"
#include "scene/olight.h"
#include "scene/omodel.h"

class OWindow;
class GGame;
class GGrid;
class GVDragonFly;
class GVFog;
class GVFish;
class GVBubble;
class GVGun;
class GVPathPreview;
class GVTryLeft;
class GVBonusPanel;
class CPokkoTurtle;
class CLineIndicator;

// The global length unit of the scene.
constexpr int U = 1;

class GVisualSpace : public GSceneHooks {
 public:
  // Builds the scene on the window; creates the renderer when none exists
  // (ends the process with 255 when the display has no acceleration).
  explicit GVisualSpace(OWindow* window);
  ~GVisualSpace() override;
  GVisualSpace(const GVisualSpace&) = delete;
  GVisualSpace& operator=(const GVisualSpace&) = delete;

  // ---- frame (gvisualspace_frame.cpp) ----
  virtual void Draw(bool capture);
  virtual void SetDrawEnabled(bool on) { m_draw_enabled = on; }
  virtual void Update(double dtMs);
  virtual void Resize(int width, int height);
  // ---- input (gvisualspace_input.cpp); window pixels, y downward ----
  virtual void OnMouseMove(int x, int y);
  virtual void OnLButtonDown(int x, int y);
  virtual void OnRButtonDown(int x, int y);

  // ---- level build (gvisualspace_level.cpp) ----
  void StartLevel(GGame* game, int cols, int rows, bool arcade) override;
  void BuildLevel(GGame* game, int cols, int rows, bool arcade);
  void SetupArcadeLandscape();
  void SetupStrategyLandscape();
  void SetCameraPosition(float x, float y, float z);
  void LookAtPoint(float x, float y, float z);             // the camera
  void LookAtPoint(OLight& light, float x, float y, float z);

  // ---- hooks (gvisualspace_hooks.cpp) ----
  void SetGame(GGame* game) override { m_game = game; }
  bool IsFogShown() override;
  void DetachAll() override;
  void ShowCaption(const char* text, int duration, int sizeMode) override;
  void ShowCaptionNow(const char* text, int sizeMode) override;
  bool IsCaptionShown() override;
  bool IsCaptionHeld() override { return m_caption_hold; }
  void FadeCaption() override;
  void ShowTime(bool show, int ms) override;
  void SetMaxLevelLines(int lines) override { m_max_level_lines = lines; }
  void AddBonusIcon(int kind, int colour) override;
  void RemoveBonusIcon(int kind) override;
  void ClearBonusIcons() override;
  void DeleteBonusIcons() override;
  void DisturbWater(double x, double y, double strength) override;
  GLineIndicatorHooks* GetLineIndicator() override;
  GTurtleHooks* GetTurtle() override;

  void SetGun(GVGun* gun);
  void SetTryLeft(GVTryLeft* t) { m_try_left = t; }
  void ClearTryLeft(GVTryLeft*) { m_try_left = nullptr; }
  void SetPathPreview(GVPathPreview* p) { m_path_preview = p; }
  void AddBubble(GVBubble* b);
  void RemoveBubble(GVBubble* b);
  void AddOverlayText(OText* t);
  void SetGrid(GGrid* g) { m_grid = g; }
  void NotifyThrow();
  void ShowBonusHint(int bonus, int colour);

  // ---- fish population and creature steering (the fish files) ----
  void SetFishCount(int n) override;
  void SteerFish(float dtMs);
  bool IsFishSpotFree(int fishIndex, const OVector3& from, const OVector3& point, GGrid* grid,
                      float maxX, float maxY);
  // The retarget check of every update, and the retarget when the pointer
  // pokes the dragonfly.
  void CheckDragonFlyTarget();
  void PokeDragonFly();

  // ---- input helpers ----
  GPoint ScreenToField(int x, int y);
  bool IsOverMenuButton(int x, int y);
  void SetMenuButtonState(int state);
  // The pointer's cursor quad (or the system cursor outside the game area).
  void DrawCursor(int viewportWidth, int viewportHeight);
  // The same for a pointer at client (x, y), over the window or not.
  void DrawCursorAt(bool overWindow, int x, int y, int viewportWidth, int viewportHeight);

  // ---- water (gvisualspace_water.cpp) ----
  // Wake, float, spin and tilt of one bubble visual on the water.
  void BubbleWaterStep(GVBubble* b, double dt, double decay, double w, double h);
  void FloatObjects(double dt, double decay, double w, double h);
  void CornerPokes();
  void LineLimitWave();
  // The two node mappings of field points.
  void SceneNode(double x, double y, double w, double h, int* i, int* j) const;
  void PokeNode(double x, double y, int* i, int* j) const;

  // ---- ties to the shell ----
  // What the menu button calls when clicked (the main window's menu).
  void SetMenuHandler(std::function<void()> handler) { m_menu_handler = std::move(handler); }
  // The display-mode divisor of the menu button's hit test: true for
  // 1024 x 768, false for 800 x 600. Read from the options when unset.
  std::function<bool()> m_large_mode;

  // ---- members ----
  OCamera m_camera;
  GGame* m_game = nullptr;
  OGroupModel m_landscape;
  OGroupModel m_float_menu;
  OGroupModel m_flower;
  OGroupModel m_menu_bar;
  std::unique_ptr<GVDragonFly> m_dragonfly;
  std::vector<ORefPtr<GVFish>> m_fish;
  OLight m_light0{0};
  OLight m_light1{0};
  OModel m_cursor;
  OModel m_cursor2;
  CPokkoTurtle* m_turtle = nullptr;
  std::unique_ptr<GVFog> m_fog;
  int m_fish_count = 3;
  CLineIndicator* m_line_indicator = nullptr;
  OWindow* m_window = nullptr;
  bool m_arcade = false;
  GGrid* m_grid = nullptr;
  int m_field_cols = 0;
  int m_field_rows = 0;
  int m_water_cols = 64;
  int m_water_rows = 64;
  bool m_draw_enabled = true;
  std::unique_ptr<GVBonusPanel> m_bonus_panel;
  OText m_caption;
  bool m_caption_hold = false;
  OText m_time_text;
  double m_caption_time = 0.0;
  double m_caption_alpha = 0.01;
  double m_caption_fade = 0.0;
  std::vector<GVBubble*> m_bubbles;
  std::vector<OText*> m_overlay_texts;
  GVGun* m_gun = nullptr;
  GVPathPreview* m_path_preview = nullptr;
  GVTryLeft* m_try_left = nullptr;
  int m_max_level_lines = 0;

  std::function<void()> m_menu_handler;
  // The renderer this scene made (deleted with the scene); null when one
  // existed before.
  bool m_owns_renderer = false;
};

// The one game scene; null while there is none.
extern GVisualSpace* gVisualSpace;

// The colour pulse of the time display's last ten seconds: the red value
// and its step per call.
extern float gTimePulse;
extern float gTimePulseStep;

// Whether every animation of every child of the group has finished (true
// for a null group and for one without children or animations).
bool AllChildAnimationsFinished(OGroupModel* group);

// Asks for a display mode on the main window: true when it is in force.
bool SetScreenMode(int bits, int width, int height, int refreshHz, bool fullscreen);

// Measuring runs (the scene benchmark) can have the frame's drawing report
// the end of each of its passes by name; null, the default, costs nothing.
extern void (*gScenePassDone)(const char* pass);

// What the rules need of the game scene, the visual twins, the audio and the
// shell, as small interfaces. The rules link only the foundation and the
// maths; the scene, the audio and the shell implement these interfaces and
// install them through the process-wide pointers at the end of this file.
// While a pointer is null the rules go on without it: no scene hooks, no
// sound, no music; field objects then get the headless visuals of
// HeadlessVisualFactory(), whose animations end at their next update.
//
// How the other subsystems plug in:
// - the scene's bubble visual (and through it the bonus and rock visuals)
//   derives from GBubbleVisual and uses the inherited m_state, m_kind and
//   m_rolling as its own fields; the gun visual, the tries and score
//   displays and the path preview derive from GGunVisual, GTryLeftVisual,
//   GScoreVisual and GPathPreviewVisual likewise, and the hint marker from
//   GHint;
// - the scene provides a GVisualFactory that makes them (NewBubbleVisual by
//   bubble kind, 11 the rock) and implements GSceneHooks, with the turtle and
//   the progress bar behind GTurtleHooks and GLineIndicatorHooks;
// - the shell installs the factory and the hooks when the scene exists, small
//   adapters of the sound bank and the music player as GSoundOutput and
//   GMusicOutput once the audio is loaded, and GShellHooks over the main
//   window and the options record; it clears each pointer before the object
//   behind it goes away.
// Error boxes and ending the process go through the foundation's ErrorBox
// and platform::ExitProcess.
#pragma once

#include <string>

#include "game/rules/gpoint.h"

struct OVector3;
class GGame;
class GGrid;
class GBubble;
class GLevelConfig;
class GPhysicalSpace;

// ---------------------------------------------------------------------------
// Visual twins
// ---------------------------------------------------------------------------

// The visual twin of a field object (a plain bubble, a bonus, the rock, the
// shot). The scene's bubble and bonus visuals derive from it.
class GBubbleVisual {
 public:
  // Visual states the rules rely on.
  enum {
    kRest = 0,          // resting
    kAppearNew = 1,     // logic state 0
    kAppear = 2,        // logic state 1
    kBurst = 4,         // logic state 2
    kFall = 5,          // logic state 5
    kEnded = 6,         // the animation of the current state has ended
    kBounce = 8,        // logic state 8
    kFinished = 9,      // logic state 7
    kRestore = 10,      // repaint (EnterRestoreState)
  };

  virtual ~GBubbleVisual() = default;
  // Builds the models in the colour. scaleSource (may be null) is read every
  // frame while the visual lives; its owner outlives the visual.
  virtual void Create(int colour, const OVector3* scaleSource) = 0;
  virtual void Update(double dt) = 0;
  virtual void AddToScene() = 0;
  virtual void RemoveFromScene() = 0;
  virtual void SetColour(int colour) = 0;
  // Entry action of a visual state, then m_state = state.
  virtual void SetState(int state) = 0;
  virtual void SetMotion(double dx, double dy) = 0;
  // Moves the main model to (x, y) keeping its depth.
  virtual void SetPosition(double x, double y) = 0;
  virtual void SetDepth(double z) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetSoundEnabled(bool on) = 0;
  // Starts the repaint animation; ends with state 6.
  virtual void EnterRestoreState(int colour) = 0;
  // The main model's radius.
  virtual void SetModelRadius(float radius) = 0;
  // Timer-bomb visuals pulse and tick; the others ignore these.
  virtual void StartTicking() {}
  virtual void StopTicking() {}

  int m_state = 0;         // visual state; 6 = the current animation has ended
  int m_kind = 0;          // bonus kind shown (0 plain, 1..10 bonuses, 11 rock)
  bool m_rolling = false;  // the bubble is in flight (written by the game)
};

// The gun's visual twin with its loaded and next bubble visuals.
class GGunVisual {
 public:
  enum { kThrowEnded = 5 };

  virtual ~GGunVisual() = default;
  virtual void Create() = 0;  // builds the two bubble visuals
  virtual void SetCurrent(int colour, int bonus) = 0;
  virtual void SetNext(int colour, int bonus) = 0;
  virtual void StartReload(int colour, int bonus) = 0;
  virtual void SetPendingCurrent(int colour, int bonus) = 0;
  virtual void SetPosition(const GPoint& p) = 0;
  virtual void Throw(int colour, int bonus) = 0;
  virtual void HideCurrent() = 0;
  virtual void BurstBubbles() = 0;
  virtual void Advance() = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void Update(double dt) = 0;
  virtual void AttachToScene() = 0;
  // The loaded and the next bubble visual (null before Create).
  virtual GBubbleVisual* CurrentBubble() = 0;
  virtual GBubbleVisual* NextBubble() = 0;

  int state = 0;          // 5 = the throw has ended; the gun writes 0
  int pendingColour = 0;  // the recharge pair: becomes the next bubble
  int pendingBonus = 0;
};

// The on-screen tries counter ("Shots Remaining: %d").
class GTryLeftVisual {
 public:
  virtual ~GTryLeftVisual() = default;
  virtual void Update(double dt) {}
  virtual bool CreateFont(int n) = 0;  // maxValue = value = n
  virtual void SetValue(int n) = 0;    // value = n mod 10, text rebuilt
  virtual void Show() = 0;
  virtual void Hide() = 0;             // value -1, hidden
  virtual void SetPosition(double x, double y) = 0;
  virtual void AddToScene() = 0;
  virtual void RemoveFromScene() = 0;

  int value = 0;     // the value shown
  int maxValue = 0;  // the maximum
};

// The on-screen score.
class GScoreVisual {
 public:
  virtual ~GScoreVisual() = default;
  virtual void CreateFont() = 0;
  virtual void SetValue(int value) = 0;  // "%d"
  virtual void SetPosition(double x, double y) = 0;
  virtual void AddToScene() = 0;
};

// The path preview of the show-path bonus. It computes its path on a
// physics object of its own, so it never disturbs a flying shot.
class GPathPreviewVisual {
 public:
  virtual ~GPathPreviewVisual() = default;
  virtual void Create(GPhysicalSpace* physics, double x, double y) = 0;
  virtual void SetActive(bool firstLegOnly) = 0;
  virtual void SetOrigin(double x, double y) = 0;
  virtual void SetTarget(double x, double y) = 0;
  virtual void AttachToScene() = 0;

  bool shown = false;      // the preview computes and shows its dots
  bool aimLocked = false;  // aiming is ignored (demo game)
};

// A level hint: the rectangle (centre and size, field units) in which the
// prescribed shot must be aimed, and where its two models stand. The scene's
// hint marker derives from it and owns the models.
class GHint {
 public:
  virtual ~GHint() = default;
  double m_pos_x = 0.0;
  double m_pos_y = 0.0;
  double m_width = 0.0;
  double m_height = 0.0;
  float m_model_pos[3] = {0.0f, 0.0f, 0.0f};
  float m_target_pos[3] = {0.0f, 0.0f, 0.0f};
};

// Makes the visual twins. The scene installs its own; tests install fakes.
class GVisualFactory {
 public:
  virtual ~GVisualFactory() = default;
  // The visual class of a bubble kind: 0 plain, 1..10 the bonus visuals,
  // 11 the rock visual. Null for any other kind. Not yet created.
  virtual GBubbleVisual* NewBubbleVisual(int kind) = 0;
  virtual GGunVisual* NewGunVisual() = 0;
  virtual GTryLeftVisual* NewTryLeftVisual() = 0;
  virtual GScoreVisual* NewScoreVisual(bool sniper) = 0;
  virtual GPathPreviewVisual* NewPathPreview() = 0;
  virtual GHint* NewHint() = 0;
  // Loads the hint's model file and the target marker, gives both to the
  // hint and places them at its positions; false when a model cannot be read.
  virtual bool LoadHintModels(GHint* hint, const std::string& modelFile) = 0;
};

// ---------------------------------------------------------------------------
// The game scene
// ---------------------------------------------------------------------------

// The scene's progress bar.
class GLineIndicatorHooks {
 public:
  virtual ~GLineIndicatorHooks() = default;
  virtual void SetShown(bool shown) = 0;
  virtual void SetValue(double v) = 0;  // clamped to [0, 1]; NaN gives 0
};

// The turtle mascot.
class GTurtleHooks {
 public:
  virtual ~GTurtleHooks() = default;
  virtual void Leave() = 0;
  virtual void Dance() = 0;
  virtual void Regret() = 0;
  virtual void Say(int phrase) = 0;  // a sound id
  virtual bool SetState(int s) = 0;  // false when already in state s
  virtual bool IsLeaving() = 0;
  virtual bool IsDancing() = 0;
  virtual bool IsRegretting() = 0;
  virtual void SetArcLayout(bool arcade) = 0;
};

// The hooks of the one game scene that the rules call during play.
class GSceneHooks {
 public:
  virtual ~GSceneHooks() = default;
  virtual void SetGame(GGame* game) = 0;  // the game the scene shows
  virtual bool IsFogShown() = 0;
  virtual void StartLevel(GGame* game, int w, int h, bool arcade) = 0;
  virtual void DetachAll() = 0;
  virtual void ShowCaption(const char* text, int duration, int sizeMode) = 0;
  virtual void ShowCaptionNow(const char* text, int sizeMode) = 0;
  virtual bool IsCaptionShown() = 0;
  virtual bool IsCaptionHeld() = 0;
  virtual void FadeCaption() = 0;
  virtual void ShowTime(bool show, int ms) = 0;
  virtual void SetMaxLevelLines(int lines) = 0;
  virtual void SetFishCount(int n) = 0;
  virtual void AddBonusIcon(int kind, int colour) = 0;
  virtual void RemoveBonusIcon(int kind) = 0;
  virtual void ClearBonusIcons() = 0;
  virtual void DeleteBonusIcons() = 0;
  virtual void DisturbWater(double x, double y, double strength) = 0;
  // Null when the scene has none.
  virtual GLineIndicatorHooks* GetLineIndicator() = 0;
  virtual GTurtleHooks* GetTurtle() = 0;
};

// ---------------------------------------------------------------------------
// Audio
// ---------------------------------------------------------------------------

// The loaded sound-effect bank (ids 0..45).
class GSoundOutput {
 public:
  virtual ~GSoundOutput() = default;
  virtual void Play(int id, bool loop) = 0;
};

// The music player (pieces 0..5).
class GMusicOutput {
 public:
  virtual ~GMusicOutput() = default;
  virtual void Play(int piece) = 0;
  virtual void Stop() = 0;
  virtual bool IsPlaying() = 0;
};

// ---------------------------------------------------------------------------
// The shell
// ---------------------------------------------------------------------------

// Screen ids the rules open.
enum {
  kScreenBonusHint = 14,  // the next hint picture of the level
  kScreenLevelMap = 20,   // after a won level
  kScreenFinal = 24,      // after the last level
};

// The main window and the options record, as the rules use them.
class GShellHooks {
 public:
  virtual ~GShellHooks() = default;
  virtual void ShowScreen(int id) = 0;
  virtual bool IsScreenOpen() = 0;  // a screen's interface is attached
  virtual void SetFrameInterval(double ms, bool idleWait) = 0;
  // Option fields by their names in the options file ("iLevel",
  // "iMaxLevelStrategy", "iMaxLevelArcade", "iGameMode", "iShowBonusInfo",
  // "iMusic", "iScore", "iFinalVariant").
  virtual int GetOption(const char* name) = 0;
  virtual void SetOption(const char* name, int value) = 0;
  // The bonus-info list (names of the hint pictures) and its index.
  virtual void SetBonusInfo(const std::string& list, int index) = 0;
};

// ---------------------------------------------------------------------------
// The bonus effects of the grid, as the bonuses call them. The grid
// implements it.
// ---------------------------------------------------------------------------
class GGridEffects {
 public:
  virtual ~GGridEffects() = default;
  virtual void SetNumLinesToRemove(int n) = 0;
  virtual void DestroyColor(GBubble* bonus) = 0;
  virtual void ExplodeBombs(GBubble* bonus) = 0;
  // False while the grid is busy or the bomb is not on the field.
  virtual bool ExplodeTimerBomb(GBubble* bomb) = 0;
};

// ---------------------------------------------------------------------------
// What the field objects (bonuses, gun, grid) call on the game that owns
// them. The game kinds implement it.
// ---------------------------------------------------------------------------
class GFieldOwner {
 public:
  virtual ~GFieldOwner() = default;
  virtual GGrid* GetGrid() = 0;
  // The same grid, as the bonuses see it.
  virtual GGridEffects* GetGridEffects() = 0;
  virtual GLevelConfig* GetLevelConfig() = 0;
  virtual int GetIState() = 0;  // 0 play, 1 demo, 2 paused, 3 not to be saved
  virtual int GetMaxLevelLines() = 0;
  virtual void SetMultiplyScore(int coeff, int turns) = 0;
  virtual void SetShowPath(int turns) = 0;
  virtual void SetFinishLevel() = 0;
  virtual void ActivateTurtle(int colour) = 0;
  virtual bool RefreshColorList() = 0;
  virtual void AddScoreForBanged(GBubble* bubble) = 0;
  virtual void AddScoreForFallen(GBubble* bubble) = 0;
};

// ---------------------------------------------------------------------------
// Process-wide access. Null until the subsystem exists.
// ---------------------------------------------------------------------------
extern GSceneHooks* gSceneHooks;
extern GVisualFactory* gVisualFactory;
extern GSoundOutput* gSoundOutput;
extern GMusicOutput* gMusicOutput;
extern GShellHooks* gShellHooks;

// The installed factory, or the headless one when none is installed.
GVisualFactory& VisualFactory();
// Visuals without models: every animation ends at the visual's next update
// (the rest states 0 and 9 never end), the gun's throw likewise while the gun
// is shown; Advance ends a throw at once.
GVisualFactory& HeadlessVisualFactory();

// The turtle of the scene, or null.
GTurtleHooks* SceneTurtle();

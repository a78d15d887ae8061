// One running game: the playfield, the gun, the shot physics, the tries, the
// score and the path preview, driven by a state machine of sixteen states
// that advances once or more per frame. GGame is the strategy kind (new rows
// are pushed in after a run of misses); GGameArcade (ggamearcade.h) is the
// arcade kind, whose field scrolls down by itself.
//
// States: 0 start, 1 intro, 2 level end, 3 game over, 4 aim, 5 resolve shot,
// 6 colour removed, 7 miss, 8 (unused), 9 flight, 10 lines move, 11 turtle
// leaves, 12 turtle dances, 13 turtle regrets, 14 won, 15 lost.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "game/rules/ggridlevel.h"
#include "game/rules/gphysicalspace.h"
#include "game/rules/gpoint.h"
#include "game/rules/gseams.h"

class GBubble;
class GGrid;
class GGun;
class GLevelConfig;
class GPathHolder;
class GScoreVisual;
class GTryLeft;
class OPropertySet;

// (gDemoActive, true while a demo game runs, is in gsounds.h.)
// The score of the last game that was not a demo; the shell's options keep
// it too ("iScore"), where the hi-score entry reads it.
extern int gLastGameScore;
// Set when a level is won, cleared when one is lost.
extern bool gLastLevelWon;
// Frames a demo game's intro waits for its field at most.
extern int gDemoCountdown;
// The captions in Russian (Windows-1251) instead of English; the Russian
// edition sets it at start-up.
extern bool gRussianTexts;

// Windows virtual-key codes the game reacts to.
enum {
  kKeyPause = 19,
  kKeyD = 0x44,
  kKeyR = 0x52,
  kKeyS = 0x53,
  kKeyT = 0x54,
};

// The score counter with its on-screen number.
class GScore {
 public:
  GScore() = default;
  ~GScore();
  void CreateVisual(bool sniper);
  void SetValue(int v);
  void Reset() { SetValue(0); }
  int GetValue() const { return value; }
  void AddToScene();
  void SetPosition(double x, double y);
  // The sniper look: the number counts shots.
  void SetSniperLook(bool sniper);

  GScore(const GScore&) = delete;
  GScore& operator=(const GScore&) = delete;

  GScoreVisual* visual = nullptr;  // owned
  int value = 0;
  bool sniper = false;
  double x = 0.0, y = 0.0;
};

class GGame : public GFieldOwner {
 public:
  enum State {
    kStart = 0,
    kIntro = 1,
    kLevelEnd = 2,
    kGameOver = 3,
    kAim = 4,
    kResolveShot = 5,
    kColorRemoved = 6,
    kMiss = 7,
    kUnused = 8,
    kFlight = 9,
    kLinesMove = 10,
    kTurtleLeaves = 11,
    kTurtleDances = 12,
    kTurtleRegrets = 13,
    kWon = 14,
    kLost = 15,
  };
  // i_state
  enum { kPlay = 0, kDemo = 1, kPaused = 2, kFinishedGame = 3 };

  GGame();
  ~GGame() override;
  GGame(const GGame&) = delete;
  GGame& operator=(const GGame&) = delete;

  // ---- life ---------------------------------------------------------------
  virtual bool Init(GLevelConfig* config);
  // The per-frame step; dt in ms. False while the level-change fog is up
  // or the game is finished.
  virtual bool Update(double dt, double rawDt);
  virtual void NewGame(int level, bool sniper);
  virtual void StartLevel(int n);
  virtual void ReadLevelSettings();
  virtual void StartDemo();
  virtual void EndDemo();
  virtual void AttachToScene();

  // ---- saved games ----------------------------------------------------------
  // Writes the game enciphered; false (and logged) when it cannot be written.
  virtual bool Save(const char* file);
  // Restores a game into this initialised game. A file that cannot be read
  // starts a new game at level 0 (sniper mode from the options' "iGameMode");
  // a save that does not fit this configuration (another field size, an
  // unknown state) starts its level afresh. Both return false and log.
  virtual bool Load(const char* file);
  virtual void SaveToSlot();
  virtual void DeleteSave();
  virtual bool HasSave();
  virtual bool LoadFromSlot();
  // "game%d.sav" of the game kind, in the save folder.
  std::string SlotPath() const;
  std::string TempPath() const;

  // ---- input ---------------------------------------------------------------
  virtual void Pause();
  virtual void Resume();
  virtual void Shoot(double x, double y, bool fromClick);
  virtual void OnKeyDown(int key, int flags);
  virtual void OnKeyUp(int key, int flags);
  virtual void OnMouseDown(double x, double y);
  virtual void OnMouseUp(double x, double y);

  // ---- the state machine ------------------------------------------------------
  virtual void TickAim();
  virtual void TickResolveShot();
  // The shot in flight: aims again when nothing flies, resolves once it landed.
  void TickFlight();
  // Tick and transition of the current state; true runs it again this frame.
  virtual bool TickState();
  // Entry action of state s, then s is stored (some entries refuse or
  // redirect; a redirection stores its own target).
  virtual void SetGameState(int s);
  virtual GPoint ChooseDemoTarget();
  // The demo player's candidate angles (radians), built once.
  static const std::vector<double>& DemoAngles();
  // Flies a trial bubble of the loaded colour at the angles in turn; for
  // each that lands in a free cell of the field, visit(target, size of the
  // group the bubble would join). The shot and its path are left as found.
  void TryDemoAngles(const std::vector<double>& angles, const std::function<void(const GPoint&, size_t)>& visit);

  // ---- values -----------------------------------------------------------------
  int GetIState() override { return i_state; }
  virtual void SetIState(int i) { i_state = i; }
  virtual int GetScore() { return score.GetValue(); }
  int GetGameState() const { return GameState; }
  int GetKind() const { return kind; }

  // ---- what the field objects call -----------------------------------------------
  GGrid* GetGrid() override { return grid; }
  GGridEffects* GetGridEffects() override;
  GLevelConfig* GetLevelConfig() override { return config; }
  int GetMaxLevelLines() override { return max_level_lines; }
  void SetMultiplyScore(int coeff, int turns) override;
  void SetShowPath(int turns) override;
  void SetFinishLevel() override;
  void ActivateTurtle(int colour) override;
  bool RefreshColorList() override;
  void AddScoreForBanged(GBubble* bubble) override;
  void AddScoreForFallen(GBubble* bubble) override;

  // ---- choices ---------------------------------------------------------------------
  int ChooseBubbleKind();
  // From `list` when given and not empty, else from color_list.
  int ChooseBubbleColor(int kind, const std::deque<int>* list);

  // The level actually played for level n of L levels (levels past the end
  // repeat from the upper half).
  static int MapLevel(int n, int levels);
  // The entry of a list indexed by the number of colours minus 1: the last
  // entry past the end, the first before it, 0 when the list is empty.
  static int EntryAt(const std::vector<int>& list, int index);
  static double EntryAt(const std::vector<double>& list, int index);
  // The number of colours in play minus 1 (-1 without colours).
  int ColourIndex() const { return static_cast<int>(color_list.size()) - 1; }

  // Where saved games go ("" = the working folder; otherwise ends with '/').
  static std::string saveFolder;

  // Called with every state stored (tests, tools).
  std::function<void(int)> stateObserver;

  // ---- data ----------------------------------------------------------------------------
  int GameState = 0;
  int LevelNumber = 0;
  GGun* gun = nullptr;
  int kind = 0;  // 0 strategy, 1 arcade
  bool is_bonus_level = false;
  int level_time = 0;  // ms left on a bonus level
  int max_level_lines = -1;
  int shoot_order_color_index = 0;
  int shoot_order_bonus_index = 0;
  int i_state = 0;
  bool is_sniper_mode = false;
  GLevelConfig* config = nullptr;
  std::vector<int> try_left;
  std::vector<int> num_add_lines;
  std::vector<int> black_coeffs;
  std::vector<int> white_coeffs;
  std::vector<int> remove_lines_coeffs;
  std::vector<int> finish_level_coeffs;
  int lines_to_appear = 0;
  int DoubleScoreBonusCoeff = 0;
  int ShowPathBonusCoeff = 0;
  int timer_bomb_coeff = 0;
  int destroy_color_coeff = 0;
  int explode_bombs_coeff = 0;
  int repaint_coeff = 0;
  int turtle_coeff = 0;
  int superman_coeff = 0;
  GGrid* grid = nullptr;
  GScore score;
  GTryLeft* tries = nullptr;
  GPhysicalSpace* physics = nullptr;
  GWall walls[4];
  GPathHolder* path = nullptr;
  GBubble* flyBubble = nullptr;
  int FlyBubblePos = -1;
  std::deque<int> color_list;
  std::deque<int> new_color_list;
  bool is_shoot_resultative = false;
  bool is_color_removed = false;
  bool game_over = false;
  bool is_ok_game = false;
  double frame_step = 0.0;
  int multiply_score_coeff = 1;
  int multiply_score_turns = -1;
  double turtle_time = 0.0;
  bool finish_level_bonus_activated = false;
  int show_path_bonus_turns = -1;
  int input_latch = -1;
  int intro_frames = 0;
  // Field size of the game kind and the level actually played.
  int fieldW = 0, fieldH = 0;
  int playedLevel = 0;
  // The demo player's frame counter and target.
  int demo_counter = 0;
  GPoint demo_target;

 protected:
  // Entry actions that may refuse; false leaves GameState alone.
  bool EnterIntro();
  bool EnterAim();
  bool EnterResolveShot();
  bool EnterColorRemoved();
  void EnterLevelEnd();
  void EnterGameOver();
  void EnterLinesMove();
  void EnterWon();
  void EnterLost();
  void StoreState(int s);
  // The end of a turtle state after a won level: the next level's map or
  // the final screen.
  void FinishTurtle();
  // Takes the flying bubble back from the physics, out of the scene, deleted.
  void DropFlyingBubble();
  // A new pair for the gun.
  void ChoosePair(int* colour, int* bonus, const std::deque<int>* list);
  // new_color_list = the colours on the field (and the flying shot's);
  // is_color_removed set when their number differs from color_list's.
  void CollectNewColours();
  // The colour is on the field after the last shot, or special (13, 14).
  bool ColourInPlay(int colour) const;
  bool CaptionUp() const;
  // The score of this game becomes the last game's score, for the shell's
  // hi-scores as well ("iScore"); nothing while a demo plays.
  void KeepLastGameScore();
  // The final page: the completed one after the last level was won, the
  // lost one after a lost game.
  void ShowFinalScreen(bool won);
  void ShowScreen(int id);
  bool IsScreenOpen() const;
  int GetOption(const char* name) const;
  void SetOption(const char* name, int v);
  void SetCoefficientsForColours();
  void SetGunVisible(bool v);
  void SetPathShown(bool shown);
  const char* Text(int which) const;
  void ReadFieldSize();

  // The level the grid fills and feeds: the configuration's keys of the
  // level this game plays.
  class LevelLink : public GGridLevel {
   public:
    explicit LevelLink(GGame* g) : game(g) {}
    int LevelInt(const char* suffix, int def) override;
    float LevelFloat(const char* suffix, float def) override;
    void LevelIntList(const char* suffix, std::vector<int>* out) override;
    void ReadRocks(std::vector<GBubble*>* rocks) override;
    void ReadHints(std::vector<GHint*>* hints) override;

   private:
    GLevelConfig* Select();
    GGame* game;
  };
  LevelLink levelLink{this};
  // The selected level of the configuration, made the one this game plays.
  GLevelConfig* Level();
};

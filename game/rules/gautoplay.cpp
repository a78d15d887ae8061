/*
 * Runs a game without a window and checks it. HookScope swaps the global hooks for a headless
 * shell for the length of a Run. GCheckGameInvariants inspects a single game state. Run steps the
 * game frame by frame, aiming and shooting like the demo, and after each frame checks the
 * invariants and whether the game is stuck. It reports every won or lost level through the
 * callback, and the shell's recorded screen requests drive the move from the level map to the next
 * level.
 */
#include "game/rules/gautoplay.h"

#include <memory>
#include <set>

#include "foundation/orandom.h"
#include "game/rules/gbubble.h"
#include "game/rules/ggame.h"
#include "game/rules/ggamearcade.h"
#include "game/rules/ggrid.h"
#include "game/rules/ggun.h"
#include "game/rules/glevelconfig.h"
#include "game/rules/gpbubble.h"
#include "game/rules/gsounds.h"

namespace {

// Frames one state may last before the game counts as stuck (more than two
// minutes of play at the usual step).
constexpr long kStuckFrames = 8000;

// Puts the hooks of a headless game in place and takes them away again.
class HookScope {
 public:
  // Saves the five global hooks on construction and restores them in the destructor, so they come
  // back even when Run returns early on a problem.
  explicit HookScope(GShellHooks* shell)
      : scene_(gSceneHooks), factory_(gVisualFactory), sound_(gSoundOutput), music_(gMusicOutput),
        shell_(gShellHooks) {
    gSceneHooks = nullptr;
    gVisualFactory = nullptr;
    gSoundOutput = nullptr;
    gMusicOutput = nullptr;
    gShellHooks = shell;
  }
  ~HookScope() {
    gSceneHooks = scene_;
    gVisualFactory = factory_;
    gSoundOutput = sound_;
    gMusicOutput = music_;
    gShellHooks = shell_;
  }
  HookScope(const HookScope&) = delete;
  HookScope& operator=(const HookScope&) = delete;

 private:
  GSceneHooks* scene_;
  GVisualFactory* factory_;
  GSoundOutput* sound_;
  GMusicOutput* music_;
  GShellHooks* shell_;
};

// Accepts colours 0 to 12 plus the two special values; the invariants apply it to cell, flying and
// gun bubbles.
bool IsColour(int c) { return (c >= 0 && c <= 12) || c == kColorAny || c == kColorBlack; }

}  // namespace

std::string GCheckGameInvariants(const GGame& game) {
  if (game.GameState < GGame::kStart || game.GameState > GGame::kLost) return "game state out of range";
  if (game.i_state < GGame::kPlay || game.i_state > GGame::kFinishedGame) return "i_state out of range";
  const GGrid& grid = *game.grid;
  if (grid.GetState() < GGrid::kAppear || grid.GetState() > GGrid::kRemoveTopRow) return "grid state out of range";
  if (static_cast<int>(grid.cells.size()) != grid.GetCellCount()) return "cells do not match the field size";
  // A bubble pointer may sit in one cell only: a second insert of the same pointer fails.
  std::set<const GBubble*> seen;
  for (int i = 0; i < grid.GetCellCount(); ++i) {
    const GBubble* b = grid.cells[static_cast<size_t>(i)];
    if (!b) continue;
    if (!seen.insert(b).second) return "a bubble in two cells";
    if (b == game.flyBubble) return "the flying bubble is also in a cell";
    if (!IsColour(b->GetColor())) return "a bubble of no colour in cell " + std::to_string(i);
  }
  if (game.flyBubble && !IsColour(game.flyBubble->GetColor())) return "a flying bubble of no colour";
  if (game.GameState == GGame::kFlight && !game.flyBubble) return "a flight without a bubble";
  if (game.FlyBubblePos != -1 && !grid.IsInField(game.FlyBubblePos)) return "the shot aims outside the field";
  if (game.config) {
    const int levels = game.config->NumLevelsOf(game.GetKind());
    if (levels > 0 && (game.LevelNumber < 0 || game.LevelNumber >= levels)) return "a level that does not exist";
  }
  if (game.score.GetValue() < 0) return "negative score";
  if (game.gun->current_color != kColorAny && game.gun->current_color != kColorBlack &&
      !IsColour(game.gun->current_color))
    return "the gun holds no colour";
  return std::string();
}

std::string GAutoPlay::CheckInvariants(GGame& game, int* lastScore) {
  const std::string wrong = GCheckGameInvariants(game);
  if (!wrong.empty()) return wrong;
  // In sniper mode the score may fall, so only the other modes must keep it from going down.
  if (game.GetScore() < *lastScore && !game.is_sniper_mode) return "the score went down";
  *lastScore = game.GetScore();
  return std::string();
}

bool GAutoPlay::Run(const Options& o, const std::function<void(const LevelEnd&)>& onLevelEnd) {
  problem_.clear();
  framesRun_ = 0;
  won_ = lost_ = finalScore_ = 0;
  outOfFrames_ = false;

  GHeadlessShell shell;
  HookScope hooks(&shell);
  // Seeding and resetting the shared counters before the game is made lets two runs with equal
  // options begin from the same state.
  OSeedRandom(o.seed);
  ResetGridCounters();
  ResetPhysicalFactors();
  SetFallingBubbleCount(0);
  gDemoActive = false;
  gDemoCountdown = 100;

  std::unique_ptr<GGame> game(o.kind == 1 ? new GGameArcade : new GGame);
  game->Init(config_);
  int levelEnds = 0;
  bool ended = false;  // a level end is waiting to be reported
  bool endWon = false;
  // The observer only marks the end; the report waits until after the frame's invariant check
  // below.
  game->stateObserver = [&](int s) {
    if (s == GGame::kWon || s == GGame::kLost) {
      ended = true;
      endWon = s == GGame::kWon;
    }
  };
  game->NewGame(o.level, o.sniper);

  int shots = 0, lastScore = 0, lastState = game->GameState;
  long levelFrames = 0, stateFrames = 0;
  int demoCounter = 0;
  GPoint target;
  bool done = false;
  while (!done) {
    if (framesRun_ >= o.frames) {
      outOfFrames_ = true;
      break;
    }
    // The demo player aims and shoots as the demo game does: a target at
    // counts 0, 10, 20, 30 and 40, the shot at 41.
    if (game->GameState == GGame::kAim && game->gun->IsReady()) {
      // Trace: at count 0 a target is picked and the count reaches 2 in the same frame. At 40 the
      // target is picked and the count becomes 41, so the shot follows in that same frame and the
      // count restarts at 0.
      if (demoCounter % 10 == 0) {
        target = game->ChooseDemoTarget();
        ++demoCounter;
      }
      if (demoCounter < 40) {
        ++demoCounter;
      } else if (demoCounter > 40) {
        game->Shoot(target.x, target.y, true);
        // A shot is counted only when it actually put the game into flight.
        if (game->GameState == GGame::kFlight) ++shots;
        demoCounter = 0;
      }
    }
    game->Update(o.step, o.step);
    ++framesRun_;
    ++levelFrames;
    // Counts the frames spent in an unchanged state; at 16 ms per frame the 8000-frame limit is
    // 128 seconds.
    stateFrames = game->GameState == lastState ? stateFrames + 1 : 0;
    lastState = game->GameState;

    const std::string wrong = CheckInvariants(*game, &lastScore);
    if (!wrong.empty()) {
      problem_ = wrong;
      return false;
    }
    if (stateFrames > kStuckFrames) {
      problem_ = "stuck in state " + std::to_string(game->GameState);
      return false;
    }

    if (ended) {
      ended = false;
      LevelEnd end;
      end.level = game->LevelNumber;
      end.won = endWon;
      end.score = game->GetScore();
      end.shots = shots;
      end.frames = levelFrames;
      (endWon ? won_ : lost_)++;
      finalScore_ = end.score;
      if (onLevelEnd) onLevelEnd(end);
      ++levelEnds;
      if (o.count > 0 && levelEnds >= o.count) break;
    }
    // A lost game waits for a key at its "GAME OVER!".
    if (game->GameState == GGame::kGameOver && game->input_latch == 0) game->OnMouseUp(0.0, 0.0);
    if (game->i_state == GGame::kFinishedGame) break;
    // The request is reset to -1 so that one map request starts one level; GetOption gives 0 when
    // iLevel is unset.
    if (shell.lastScreen == kScreenLevelMap) {
      // The level map: straight on to the level the options name.
      shell.lastScreen = -1;
      game->StartLevel(shell.GetOption("iLevel"));
      // The per-level counts restart with the new level.
      shots = 0;
      levelFrames = 0;
      demoCounter = 0;
    } else if (shell.lastScreen == kScreenFinal) {
      done = true;
    }
  }
  // Set again here so that a run ending without any level end still reports the score.
  finalScore_ = game->GetScore();
  game->stateObserver = nullptr;
  return true;
}

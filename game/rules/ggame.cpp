// GGame: life, the per-frame update and the state machine.
#include "game/rules/ggame.h"

#include <algorithm>
#include <cstdio>

#include "foundation/olog.h"
#include "game/rules/gbubble.h"
#include "game/rules/ggrid.h"
#include "game/rules/ggun.h"
#include "game/rules/glevelconfig.h"
#include "game/rules/gsounds.h"
#include "game/rules/gtryleft.h"

// The score of the last game that was not a demo, also written to the iScore option.
int gLastGameScore = 0;
bool gLastLevelWon = false;
// In a demo, intro frames counted down before the intro goes on without waiting for the grid to
// finish; reset to 100 each time an intro ends.
int gDemoCountdown = 100;
bool gRussianTexts = false;

namespace {
// More passes than any chain of states takes in one frame; reaching it means
// a state keeps asking for more and the frame ends there.
constexpr int kMaxTicksPerFrame = 32;

// Indices into both text tables, so the two tables must keep the same order.
enum { kTextLevel, kTextGameOver, kTextCompleted, kTextGoodJob };
const char* const kEnglish[] = {"LEVEL %d", "GAME OVER!", "Level completed!", "Good job! Let's keep going!"};
// Windows-1251, as the Russian font indexes its letters.
const char* const kRussian[] = {
    "\xD3\xF0\xEE\xE2\xE5\xED\xFC %d",
    "\xC8\xE3\xF0\xE0 \xE7\xE0\xEA\xEE\xED\xF7\xE5\xED\xE0!",
    "\xD3\xF0\xEE\xE2\xE5\xED\xFC \xEF\xF0\xEE\xE9\xE4\xE5\xED!",
    "\xD5\xEE\xF0\xEE\xF8\xE0\xFF \xF0\xE0\xE1\xEE\xF2\xE0! \xCF\xF0\xEE\xE4\xEE\xEB\xE6\xE8\xEC!",
};
}  // namespace

// ---- score ------------------------------------------------------------------------

GScore::~GScore() { delete visual; }

// Replaces the visual, so a change of look rebuilds the font and applies position and value again.
void GScore::CreateVisual(bool s) {
  sniper = s;
  delete visual;
  visual = VisualFactory().NewScoreVisual(s);
  if (!visual) return;
  visual->CreateFont();
  visual->SetPosition(x, y);
  visual->SetValue(value);
}

void GScore::SetValue(int v) {
  value = v;
  if (visual) visual->SetValue(v);
}

void GScore::AddToScene() {
  if (visual) visual->AddToScene();
}

void GScore::SetPosition(double px, double py) {
  x = px;
  y = py;
  if (visual) visual->SetPosition(px, py);
}

void GScore::SetSniperLook(bool s) {
  // Rebuilds only when the look changes or when no visual exists yet.
  if (visual && s == sniper) return;
  CreateVisual(s);
}

// ---- the level link ------------------------------------------------------------------

GLevelConfig* GGame::Level() {
  if (!config) return nullptr;
  // Reselects only when the config's mode or level differs from the game's, so repeated queries
  // within a frame reuse the selection.
  if (config->GetMode() != kind || config->GetLevel() != playedLevel) config->SelectLevel(kind, playedLevel);
  return config;
}

// Goes through the game on every call, so the grid's level reads always follow the level being
// played.
GLevelConfig* GGame::LevelLink::Select() { return game->Level(); }

int GGame::LevelLink::LevelInt(const char* suffix, int def) {
  GLevelConfig* c = Select();
  return c ? c->LevelInt(suffix, def) : def;
}

float GGame::LevelLink::LevelFloat(const char* suffix, float def) {
  GLevelConfig* c = Select();
  return c ? c->LevelFloat(suffix, def) : def;
}

void GGame::LevelLink::LevelIntList(const char* suffix, std::vector<int>* out) {
  // The list is emptied first, so with no config the caller gets an empty list rather than old
  // entries.
  out->clear();
  if (GLevelConfig* c = Select()) c->LevelIntList(suffix, out);
}

void GGame::LevelLink::ReadRocks(std::vector<GBubble*>* rocks) {
  if (GLevelConfig* c = Select()) c->ReadRocks(rocks, game->grid);
}

void GGame::LevelLink::ReadHints(std::vector<GHint*>* hints) {
  if (GLevelConfig* c = Select()) c->ReadHints(hints);
}

// ---- life ------------------------------------------------------------------------------

GGame::GGame() = default;

GGame::~GGame() {
  if (gSceneHooks) {
    gSceneHooks->DetachAll();
    if (gSceneHooks) gSceneHooks->SetGame(nullptr);
  }
  delete grid;
  grid = nullptr;
  delete gun;
  gun = nullptr;
  delete physics;
  physics = nullptr;
  delete flyBubble;
  flyBubble = nullptr;
  delete tries;
  tries = nullptr;
  // The score is a member, but its visual is freed here and set to null, so GScore's destructor
  // then deletes null, which does nothing.
  delete score.visual;
  score.visual = nullptr;
  delete path;
  path = nullptr;
}

GGridEffects* GGame::GetGridEffects() { return grid; }

void GGame::ReadFieldSize() {
  // With no config the field is 0 by 0.
  fieldW = config ? config->GetFieldW(kind) : 0;
  fieldH = config ? config->GetFieldH(kind) : 0;
}

bool GGame::Init(GLevelConfig* cfg) {
  config = cfg;
  LevelNumber = 0;
  playedLevel = 0;
  if (config) {
    config->SelectLevel(kind, 0);
    GridDistance = config->GetGridDistance();
  }
  ReadFieldSize();
  const int W = fieldW, H = fieldH;
  const double D = GridDistance;
  if (gSceneHooks) gSceneHooks->StartLevel(this, W, H, kind != 0);

  // Four walls around a W by H field of pitch D centred at the origin: for W 8 and D 10 the side
  // walls stand at x = -42.5 and 42.5, a quarter pitch beyond the half-width; the wall at y =
  // -H*D/2 stops the shot and the other three reflect it.
  walls[0].point = GPoint(-W * D / 2.0 - D / 4.0, 0.0);
  walls[0].normal = GPoint(1.0, 0.0);
  walls[0].type = GWall::kReflect;
  walls[1].point = GPoint(0.0, -H * D / 2.0);
  walls[1].normal = GPoint(0.0, 1.0);
  walls[1].type = GWall::kStop;
  walls[2].point = GPoint(W * D / 2.0 + D / 4.0, 0.0);
  walls[2].normal = GPoint(-1.0, 0.0);
  walls[2].type = GWall::kReflect;
  walls[3].point = GPoint(0.0, H * D / 2.0);
  walls[3].normal = GPoint(0.0, -1.0);
  walls[3].type = GWall::kReflect;

  delete grid;
  grid = new GGrid;
  // The grid is given the address of color_list, not a copy of it.
  grid->Init(this, &color_list, W, H, 9);
  grid->SetLevel(&levelLink);

  delete gun;
  gun = new GGun;
  gun->Create(this);
  // Half a pitch left of centre, at 0.4 of the field height: for H 12 and D 10 the gun stands at
  // (-5, 48).
  gun->SetPosition(GPoint(-D / 2.0, 0.4 * H * D));
  gun->SetVisible(false);

  delete physics;
  // The physics is given the grid and the walls array built above, by address.
  physics = new GPhysicalSpace(grid, walls, 4);
  delete path;
  path = new GPathHolder;
  path->Create(physics, gun->position);
  // Any shot kept from an earlier Init is dropped and freed.
  DropFlyingBubble();
  FlyBubblePos = -1;

  score.SetPosition(115.0, 42.0);
  score.CreateVisual(false);

  delete tries;
  tries = new GTryLeft;
  tries->Init(5);
  // Above the score, clear of the menu bar along the bottom edge (up to 64)
  // that the scene draws over the texts.
  tries->SetPosition(10.0, 80.0);
  // Kind 0 plays with the tries counter hidden.
  if (kind == 0) tries->Hide();

  lines_to_appear = -1;
  SetIState(kPlay);
  is_sniper_mode = false;
  input_latch = -1;
  is_color_removed = false;
  repaint_coeff = turtle_coeff = superman_coeff = 0;
  turtle_time = 0.0;
  is_bonus_level = false;
  level_time = 0;
  intro_frames = 0;
  return true;
}

void GGame::AttachToScene() {
  if (gSceneHooks) gSceneHooks->DetachAll();
  // The gun comes to the scene hidden; whoever attaches the game shows it
  // when play can begin.
  gun->SetVisible(false);
  gun->AttachToScene();
  score.AddToScene();
  path->AttachToScene();
  grid->AddToScene();
  if (tries) tries->AddToScene();
  if (gSceneHooks) gSceneHooks->SetGame(this);
}

void GGame::DropFlyingBubble() {
  if (!flyBubble) return;
  // The physics is made to let go of the shot before the shot is freed.
  if (physics && physics->shot == flyBubble) physics->TakeShot();
  flyBubble->RemoveFromScene();
  delete flyBubble;
  flyBubble = nullptr;
}

// ---- small helpers ------------------------------------------------------------------------

bool GGame::CaptionUp() const {
  return gSceneHooks && (gSceneHooks->IsCaptionShown() || gSceneHooks->IsCaptionHeld());
}

void GGame::ShowScreen(int id) {
  if (gShellHooks) gShellHooks->ShowScreen(id);
}

void GGame::KeepLastGameScore() {
  // Demo scores are never kept.
  if (i_state == kDemo) return;
  gLastGameScore = score.GetValue();
  SetOption("iScore", gLastGameScore);
}

void GGame::ShowFinalScreen(bool won) {
  SetOption("iFinalVariant", won ? 1 : 0);
  ShowScreen(kScreenFinal);
}

bool GGame::IsScreenOpen() const { return gShellHooks && gShellHooks->IsScreenOpen(); }

int GGame::GetOption(const char* name) const { return gShellHooks ? gShellHooks->GetOption(name) : 0; }

void GGame::SetOption(const char* name, int v) {
  if (gShellHooks) gShellHooks->SetOption(name, v);
}

void GGame::SetGunVisible(bool v) { gun->SetVisible(v); }

void GGame::SetPathShown(bool shown) { path->SetVisible(shown); }

// The same index selects the text from either table.
const char* GGame::Text(int which) const { return (gRussianTexts ? kRussian : kEnglish)[which]; }

// Clamps the index into the list: for {4, 5, 6}, index -2 gives 4 and index 9 gives 6; an empty
// list gives 0.
int GGame::EntryAt(const std::vector<int>& list, int index) {
  if (list.empty()) return 0;
  index = std::min(std::max(index, 0), static_cast<int>(list.size()) - 1);
  return list[static_cast<size_t>(index)];
}

double GGame::EntryAt(const std::vector<double>& list, int index) {
  if (list.empty()) return 0.0;
  index = std::min(std::max(index, 0), static_cast<int>(list.size()) - 1);
  return list[static_cast<size_t>(index)];
}

// Every per-colour list is read at ColourIndex(), with its last entry standing in once the index
// runs past the end.
void GGame::SetCoefficientsForColours() {
  const int c = ColourIndex();
  grid->SetCoefficients(EntryAt(white_coeffs, c), EntryAt(black_coeffs, c), EntryAt(remove_lines_coeffs, c),
                        EntryAt(finish_level_coeffs, c), DoubleScoreBonusCoeff, ShowPathBonusCoeff,
                        timer_bomb_coeff, destroy_color_coeff, explode_bombs_coeff, turtle_coeff);
}

// ---- per frame -----------------------------------------------------------------------------

bool GGame::Update(double dt, double rawDt) {
  // Nothing runs while the fog is shown; false reports that this frame was not played.
  if (gSceneHooks && gSceneHooks->IsFogShown()) return false;
  if (i_state == kFinishedGame) {
    ShowFinalScreen(false);
    return false;
  }
  frame_step = dt;
  if (i_state != kPaused) {
    // A finish-level bonus overrides the state machine for this frame: the level is won without
    // ticking.
    if (finish_level_bonus_activated) {
      SetGameState(kWon);
      finish_level_bonus_activated = false;
    } else {
      int passes = 0;
      // TickState answers true when the state it entered should be ticked again this frame, as
      // after kMiss and kWon.
      while (TickState()) {
        if (++passes >= kMaxTicksPerFrame) {
          gLog.Error("Game state %d does not settle within a frame", GameState);
          break;
        }
      }
    }
  }
  // The grid keeps updating while paused and under an open screen.
  grid->Update(dt);
  // A player's game stands still under an open screen; the demo plays on
  // under the main menu.
  if (i_state != kPaused && (i_state == kDemo || !IsScreenOpen())) {
    // The step is clamped to 0..32767 ms so that it fits the int16_t the physics takes.
    const double ms = std::min(std::max(dt, 0.0), 32767.0);
    physics->Step(static_cast<int16_t>(ms));
    gun->Update(dt);
    if (tries) tries->Update(dt);
    if (flyBubble) {
      // Only kinds other than 0 recompute the path while a shot flies.
      if (kind != 0) physics->ComputePath(1.0);
      const int s = flyBubble->GetState();
      // A shot that is bursting or finished is not made visible again.
      if (s != GBubble::kStateBursting && s != GBubble::kStateFinished) flyBubble->SetVisible(true);
      flyBubble->Update(dt);
      // EnterResolveShot clears flyBubble when the grid takes the shot, so only a shot the grid
      // did not keep is freed here.
      if (flyBubble->GetState() == GBubble::kStateFinished) DropFlyingBubble();
    }
  }
  if (turtle_time > 0.0) {
    turtle_time -= dt;
    // Also exactly 0: the slow-down would otherwise never end.
    if (turtle_time <= 0.0) {
      turtle_time = 0.0;
      grid->ClearTurtleSpeed();
      // Kind 9 is the turtle bonus, the icon that its Activate put up.
      if (gSceneHooks) gSceneHooks->RemoveBonusIcon(9);
    }
  }
  // The bonus-level clock runs only during play: aiming, flight, resolving a shot, or after a
  // colour has gone.
  const bool timed = GameState == kAim || GameState == kFlight || GameState == kResolveShot ||
                     GameState == kColorRemoved;
  if (is_bonus_level && timed) {
    if (level_time > 0) {
      // Milliseconds, truncated to int each frame: 1000 with dt 16.7 gives 983.
      level_time = static_cast<int>(level_time - dt);
      if (gSceneHooks) gSceneHooks->ShowTime(true, level_time);
    } else {
      // On a bonus level, time running out counts as a win.
      SetGameState(kWon);
    }
  } else if (gSceneHooks) {
    gSceneHooks->ShowTime(false, level_time);
  }
  // frame_step is non-zero only while Update runs.
  frame_step = 0.0;
  return true;
}

// ---- state machine ---------------------------------------------------------------------------

void GGame::StoreState(int s) {
  GameState = s;
  // The observer sees every stored state, including kResolveShot, which EnterResolveShot stores
  // itself.
  if (stateObserver) stateObserver(s);
}

void GGame::SetGameState(int s) {
  // Each case does the work of entering its state; a case whose entry refuses returns without
  // storing, because that entry has usually moved to another state itself.
  switch (s) {
    case kStart: break;
    case kIntro:
      if (!EnterIntro()) return;
      break;
    case kLevelEnd: EnterLevelEnd(); break;
    case kGameOver: EnterGameOver(); break;
    case kAim:
      if (!EnterAim()) return;
      break;
    case kResolveShot:
      // Stores its state itself.
      EnterResolveShot();
      return;
    case kColorRemoved:
      if (!EnterColorRemoved()) return;
      break;
    case kMiss:
    case kUnused:
    case kFlight: break;
    case kLinesMove: EnterLinesMove(); break;
    case kTurtleLeaves:
      if (GTurtleHooks* t = SceneTurtle()) t->Leave();
      break;
    case kTurtleDances:
      if (GTurtleHooks* t = SceneTurtle()) t->Dance();
      break;
    case kTurtleRegrets:
      if (GTurtleHooks* t = SceneTurtle()) t->Regret();
      break;
    case kWon: EnterWon(); break;
    case kLost: EnterLost(); break;
    default:
      // An unknown state is logged and the current state is kept.
      gLog.Error("Unknown game state %d asked for", s);
      return;
  }
  StoreState(s);
}

bool GGame::EnterIntro() {
  // Level() selects the played level before its title is read; an empty title falls back to the
  // numbered text, so level index 0 shows "LEVEL 1".
  const std::string title = Level() ? config->GetTitle() : std::string();
  if (gSceneHooks) {
    if (!title.empty()) {
      gSceneHooks->ShowCaption(title.c_str(), 3500, 0);
    } else {
      char text[64];
      std::snprintf(text, sizeof text, Text(kTextLevel), LevelNumber + 1);
      gSceneHooks->ShowCaption(text, 3500, 0);
    }
  }
  SetGunVisible(false);
  grid->FillLevel(lines_to_appear);
  if (tries) tries->Show();
  // kGameOver waits while input_latch is 0; the intro clears it to -1 when it ends.
  input_latch = 0;
  PlayGameSound(42, false);
  intro_frames = 0;
  // Outside arcade mode the line indicator is hidden for the intro.
  if (!grid->is_arcade_mode && gSceneHooks) {
    if (GLineIndicatorHooks* li = gSceneHooks->GetLineIndicator()) li->SetShown(false);
  }
  return true;
}

void GGame::EnterLevelEnd() {
  grid->EnterClearOut();
  SetPathShown(false);
  if (tries) tries->Hide();
  // A shot still in flight bursts along with the level.
  if (flyBubble) flyBubble->SetState(GBubble::kStateBursting);
  if (gSceneHooks) gSceneHooks->ClearBonusIcons();
  SetGunVisible(false);
}

void GGame::EnterGameOver() {
  SetPathShown(false);
  input_latch = 0;
  grid->EnterFinished();
  // The demo gets no caption, but the sound still plays.
  if (i_state != kDemo && gSceneHooks) gSceneHooks->ShowCaptionNow(Text(kTextGameOver), 0);
  PlayGameSound(23, false);
}

bool GGame::EnterAim() {
  // A grid left finished by the intro is made idle again before aiming.
  if (grid->GetState() == GGrid::kFinished) grid->EnterIdle();
  // With no free row the level ends before the gun recharges; the won or lost state is stored by
  // that call, so this one answers false.
  if (grid->FreeRowsBelow() < 1) {
    SetGameState(is_bonus_level ? kWon : kLost);
    return false;
  }
  int colour = 0, bonus = 0;
  ChoosePair(&colour, &bonus, nullptr);
  gun->Recharge(colour, bonus);
  // The multiplier counts down one step per aim: with 1 turn left this aim leaves 0 and it stays;
  // the next aim takes it to -1, sets the coefficient back to 1 and removes icon 2.
  if (--multiply_score_turns < 0) {
    // Held at -1: the count of a spent multiplier does not run on.
    multiply_score_turns = -1;
    multiply_score_coeff = 1;
    if (gSceneHooks) gSceneHooks->RemoveBonusIcon(2);
  }
  // The path stays shown while the count is 0 or more: a count of 0 shows it this aim and leaves
  // -1, so the next aim hides it.
  if (show_path_bonus_turns < 0) {
    SetPathShown(false);
    if (gSceneHooks) gSceneHooks->RemoveBonusIcon(4);
  } else {
    --show_path_bonus_turns;
    SetPathShown(true);
  }
  // Right after the intro, a gun that is still recharging is moved on and updated by 10 ms.
  if (GameState == kIntro && gun->IsRecharging()) {
    gun->AdvanceVisual();
    gun->Update(10.0);
  }
  // Icon 6, the colour-destroy bonus's icon, lasts only until the next aim.
  if (gSceneHooks) gSceneHooks->RemoveBonusIcon(6);
  return true;
}

bool GGame::EnterResolveShot() {
  if (!flyBubble) return false;
  GBubble* shot = flyBubble;
  if (GBubbleVisual* v = shot->GetVisual()) v->m_rolling = false;
  // The superman shot is never placed: it bursts, counts as a hit, and the grid goes straight to
  // its fall.
  if (shot->IsSuperman()) {
    shot->SetState(GBubble::kStateBursting);
    FlyBubblePos = -1;
    is_shoot_resultative = true;
    StoreState(kResolveShot);
    grid->EnterFall();
    return true;
  }
  // The cell where the computed path ends, kept in FlyBubblePos while the shot is placed.
  const int cell = physics->PathEndCell();
  FlyBubblePos = cell;
  if (!grid->PlaceBubble(shot, cell)) {
    // No cell takes the shot: the field is full, and the level is lost as
    // when no row is free for the next shot.
    shot->SetState(GBubble::kStateBursting);
    FlyBubblePos = -1;
    game_over = true;
    gLog.Write("The shot found no free cell: the level ends");
    SetGameState(is_bonus_level ? kWon : kLost);
    return false;
  }
  // An any-colour shot takes the colour of the largest neighbouring group; best starts at 2, so
  // only a group of 3 or more wins: with neighbour groups of 2 and 4, it takes the colour of the
  // group of 4.
  if (shot->GetColor() == kColorAny && shot->GetKind() != kBonusRepaint) {
    int chosen = -1;
    size_t best = 2;
    std::vector<int> group;
    for (int axis = 0; axis < grid->axesNumber; ++axis) {
      for (int step = -1; step <= 1; step += 2) {
        const int n = grid->Neighbour(cell, axis, step);
        if (n < 0 || !grid->CellAt(n)) continue;
        group.clear();
        grid->FindGroup(n, &group, false);
        if (group.size() > best) {
          best = group.size();
          chosen = n;
        }
      }
    }
    if (chosen >= 0) {
      shot->SetColor(grid->CellAt(chosen)->GetColor(), true);
      grid->RemoveGroup(cell);
      is_shoot_resultative = true;
    } else {
      // Nothing to join: a miss, as for any other shot.
      is_shoot_resultative = false;
      grid->EnterFall();
      PlayGameSound(17, false);
    }
  } else if (shot->GetKind() == kBonusRepaint) {
    is_shoot_resultative = true;
    const int colour = shot->GetColor();
    grid->RepaintGroup(cell, colour, false);
    for (int axis = 0; axis < grid->axesNumber; ++axis)
      for (int step = -1; step <= 1; step += 2) {
        const int n = grid->Neighbour(cell, axis, step);
        if (n >= 0) grid->RepaintGroup(n, colour, true);
      }
    PlayGameSound(17, false);
  } else {
    std::vector<int> group;
    grid->FindGroup(cell, &group, false);
    // A group of three or more found from the shot's cell is removed; two or fewer is a miss.
    if (group.size() >= 3) {
      grid->RemoveGroup(cell);
      is_shoot_resultative = true;
    } else {
      is_shoot_resultative = false;
      grid->EnterFall();
      PlayGameSound(17, false);
    }
  }
  FlyBubblePos = -1;
  // flyBubble is cleared, so Update no longer updates or frees the shot now placed in the grid.
  flyBubble = nullptr;
  StoreState(kResolveShot);
  return true;
}

bool GGame::EnterColorRemoved() {
  // An empty new_color_list wins the level instead; the kWon it enters is stored by that call.
  if (new_color_list.empty()) {
    SetGameState(kWon);
    return false;
  }
  // The colour list is rebuilt from the grid before the per-colour coefficients are read for it.
  grid->CollectColors(&color_list);
  SetCoefficientsForColours();
  PlayGameSound(12, false);
  is_color_removed = false;
  grid->CheckToCreate_m_colors_add_vec();
  return true;
}

void GGame::EnterLinesMove() {
  // Without a list one line comes in.
  const int last = num_add_lines.empty() ? 1 : num_add_lines.back();
  const int freeRows = grid->FreeRowsBelow();
  const int n = std::min(freeRows, last);
  // More lines due than free rows ends the game: 3 lines with 2 free rows adds 2, and kLinesMove
  // then ends the level once the grid is idle.
  game_over = last > freeRows;
  // A grid that will not start adding lines also ends the game.
  if (!grid->StartAddLines(n, &color_list)) game_over = true;
}

void GGame::EnterWon() {
  if (i_state != kDemo) {
    const int levels = config ? config->NumLevelsOf(kind) : 0;
    // Music 1 while levels remain after this one, 3 after the last: with 10 levels, level index 8
    // gets 1 and index 9 gets 3.
    PlayGameMusic(LevelNumber < levels - 1 ? 1 : 3);
  }
  finish_level_bonus_activated = false;
  is_ok_game = true;
  grid->EnterFinished();
  if (gSceneHooks) {
    if (is_bonus_level)
      gSceneHooks->ShowCaption(Text(kTextGoodJob), 3500, 1);
    else
      gSceneHooks->ShowCaption(Text(kTextCompleted), 3500, 0);
  }
  PlayGameSound(40, false);
  SetGunVisible(false);
  gLastLevelWon = true;
}

void GGame::EnterLost() {
  finish_level_bonus_activated = false;
  is_ok_game = false;
  game_over = true;
  grid->EnterClearOut();
  SetGunVisible(false);
  gLastLevelWon = false;
  if (i_state != kDemo) PlayGameMusic(is_bonus_level ? 1 : 3);
}

void GGame::FinishTurtle() {
  const int current = GetOption("iLevel");
  const int levels = config ? config->NumLevelsOf(kind) : 0;
  // Below the last level the stored level advances and the best level for this kind is raised;
  // with 10 levels, iLevel 9 shows the final screen as a win.
  if (current < levels - 1) {
    SetOption("iLevel", current + 1);
    const char* best = kind == 0 ? "iMaxLevelStrategy" : "iMaxLevelArcade";
    SetOption(best, std::max(GetOption(best), current + 1));
    ShowScreen(kScreenLevelMap);
  } else {
    ShowFinalScreen(true);
  }
}

bool GGame::TickState() {
  // Most cases answer false, so a newly entered state is ticked on the next frame; kMiss and kWon
  // answer true and are followed at once.
  switch (GameState) {
    case kStart: SetGameState(kIntro); return false;
    case kIntro: {
      // The intro waits for the grid to finish filling, then holds 30 more frames; in the demo the
      // countdown ends the wait after 100 frames even if the grid never finishes.
      if (grid->GetState() == GGrid::kIdle) grid->EnterFinished();
      if (i_state == kDemo) --gDemoCountdown;
      if (grid->GetState() != GGrid::kFinished && gDemoCountdown > 0) return false;
      if (intro_frames < 30) {
        ++intro_frames;
        return false;
      }
      const std::string info = Level() ? config->LevelString(".bonus_info", "") : std::string();
      if (gShellHooks) gShellHooks->SetBonusInfo(info, 0);
      // When the hint screen opens, the gun stays hidden here.
      if (i_state != kDemo && !info.empty() && GetOption("iShowBonusInfo") != 0)
        ShowScreen(kScreenBonusHint);
      else
        SetGunVisible(true);
      // Both advances use the single pair drawn here.
      int colour = 0, bonus = 0;
      ChoosePair(&colour, &bonus, nullptr);
      gun->Advance(colour, bonus);
      gun->Advance(colour, bonus);
      SetGameState(kAim);
      input_latch = -1;
      gDemoCountdown = 100;
      return false;
    }
    case kLevelEnd: {
      const int gs = grid->GetState();
      if (gs != GGrid::kIdle && gs != GGrid::kFinished) return false;
      // A lost level that is not a bonus level ends in regret; a won one waits for its caption to
      // close, except in the demo, which goes straight to the next level.
      if (!is_ok_game && !is_bonus_level) {
        SetGameState(kTurtleRegrets);
      } else if (!game_over) {
        if (gSceneHooks && gSceneHooks->IsCaptionShown() && i_state != kDemo) return false;
        if (i_state == kDemo)
          StartLevel(LevelNumber + 1);
        else
          SetGameState(kind == 0 ? kTurtleDances : kTurtleLeaves);
      } else {
        SetGameState(kTurtleRegrets);
      }
      return false;
    }
    case kGameOver:
      if (i_state == kDemo) {
        StartDemo();
        return false;
      }
      // Waits while input_latch is 0.
      if (input_latch == 0) return false;
      // A won game goes on to the level end; a lost one finishes the whole game, and DeleteSave
      // runs.
      if (is_ok_game) {
        SetGameState(kLevelEnd);
      } else {
        SetIState(kFinishedGame);
        DeleteSave();
      }
      return false;
    case kAim:
      TickAim();
      input_latch = -1;
      // When both conditions hold, the later kColorRemoved replaces kWon as the stored state.
      if (grid->IsFieldClear(false) && !CaptionUp()) SetGameState(kWon);
      if (is_color_removed) SetGameState(kColorRemoved);
      return false;
    case kResolveShot:
      TickResolveShot();
      if (grid->GetState() == GGrid::kFinished && grid->IsFieldClear(false) && !CaptionUp()) {
        SetGameState(kWon);
        return false;
      }
      // Until the grid is idle the shot keeps resolving; then a miss comes first, a removed colour
      // second, and otherwise the next aim.
      if (grid->GetState() != GGrid::kIdle) return false;
      if (!is_shoot_resultative)
        SetGameState(kMiss);
      else if (is_color_removed)
        SetGameState(kColorRemoved);
      else
        SetGameState(kAim);
      return false;
    case kColorRemoved:
      if (color_list.empty()) {
        SetGameState(kWon);
      } else {
        // The tries counter's maximum follows the current colour count.
        if (tries) tries->SetOriginalMaxTryLeft(EntryAt(try_left, ColourIndex()));
        SetGameState(kLinesMove);
      }
      return false;
    case kMiss:
      // A try that is left is spent and play aims again; with none left, new lines come in.
      if (tries && tries->UseTry())
        SetGameState(kAim);
      else
        SetGameState(kLinesMove);
      return true;
    case kUnused: return false;
    case kFlight:
      TickFlight();
      return false;
    case kLinesMove:
      if (grid->GetState() != GGrid::kIdle) return false;
      if (game_over)
        SetGameState(is_bonus_level ? kWon : kLost);
      else
        SetGameState(kAim);
      return false;
    case kTurtleLeaves: {
      GTurtleHooks* t = SceneTurtle();
      if (t && t->IsLeaving()) return false;
      FinishTurtle();
      return false;
    }
    case kTurtleDances: {
      GTurtleHooks* t = SceneTurtle();
      if (t && t->IsDancing()) return false;
      FinishTurtle();
      return false;
    }
    case kTurtleRegrets: {
      GTurtleHooks* t = SceneTurtle();
      if (t && t->IsRegretting()) return false;
      SetGameState(kGameOver);
      return false;
    }
    // kWon moves to the level end in the same frame; kLost waits for the next one.
    case kWon: SetGameState(kLevelEnd); return true;
    case kLost: SetGameState(kLevelEnd); return false;
    default:
      // Only a damaged game gets here; the level is lost rather than stuck.
      gLog.Error("Unknown game state %d: the level is lost", GameState);
      SetGameState(kLost);
      return false;
  }
}

void GGame::TickFlight() {
  if (!flyBubble) {
    // Nothing flies (a shot lost on the way): aim again.
    SetGameState(kAim);
  } else if (!physics->shot) {
    // Once the physics holds no shot, the shot is resolved.
    SetGameState(kResolveShot);
  }
}

void GGame::TickResolveShot() {
  // Colours are checked only once the grid is idle.
  if (grid->GetState() != GGrid::kIdle) return;
  CollectNewColours();
  if (!new_color_list.empty()) {
    // A gun colour no longer in play is replaced with a pair drawn from the new colours, and the
    // flag sends kResolveShot on to kColorRemoved.
    if (!ColourInPlay(gun->current_color)) {
      int colour = 0, bonus = 0;
      ChoosePair(&colour, &bonus, &new_color_list);
      gun->ReplaceCurrent(colour, bonus);
      is_color_removed = true;
    }
    if (!ColourInPlay(gun->next_color)) {
      int colour = 0, bonus = 0;
      ChoosePair(&colour, &bonus, &new_color_list);
      gun->ReplaceNext(colour, bonus);
      is_color_removed = true;
    }
  }
  if (is_color_removed) grid->CheckToCreate_m_colors_add_vec();
}

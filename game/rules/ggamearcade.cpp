/*
 * Arcade rules on top of GGame: kind 1, no tries, and a grid in arcade mode driven by the level's
 * speeds. TickState handles aiming, shot resolution, colour removal, misses and flight itself, and
 * passes every other state to GGame. Each time the colour-removed state is entered, the field
 * falls and speeds up by the step for the current colour count.
 */
#include "game/rules/ggamearcade.h"

#include <algorithm>

#include "game/rules/ggrid.h"
#include "game/rules/ggrid_links.h"
#include "game/rules/ggun.h"
#include "game/rules/glevelconfig.h"
#include "game/rules/gtryleft.h"

bool GGameArcade::Init(GLevelConfig* cfg) {
  // Set before the base Init runs, so it already sees kind 1; SlotPath then names game1.sav.
  kind = 1;
  GGame::Init(cfg);
  if (tries) {
    tries->RemoveFromScene();
    delete tries;
    tries = nullptr;
  }
  return true;
}

void GGameArcade::ReadLevelSettings() {
  GGame::ReadLevelSettings();
  GLevelConfig* c = Level();
  if (!c) return;
  const int index = ColourIndex();
  c->LevelFloatList(".speed_add_lines", &speed_list);
  grid->SetArcadeMode(true, c->LevelFloat(".min_add_speed", 0.0f), c->LevelFloat(".max_add_speed", 0.0f));
  // An index outside the list is reported but not fatal: SpeedFor still yields a step for it.
  if (index < 0 || index >= static_cast<int>(speed_list.size())) ReportError("ArcadeSpeed incorrect value !");
  grid->AddSpeed(SpeedFor(index));
}

void GGameArcade::SetGameState(int s) {
  GGame::SetGameState(s);
  // Only when the state was entered: a refused entry went on to 14.
  if (s == kColorRemoved && GameState == kColorRemoved) {
    grid->EnterFall();
    grid->AddSpeed(SpeedFor(ColourIndex()));
  }
}

void GGameArcade::ActivateTurtle(int colour) {
  // Sets rather than adds, so a second turtle restarts the full period.
  turtle_time = 12000.0;
  grid->SetTurtleSpeed();
}

bool GGameArcade::TickState() {
  switch (GameState) {
    case kAim:
      TickAim();
      input_latch = -1;
      // Each check in turn; once the level has ended the others are moot.
      if (grid->FreeRowsBelow() < 1) SetGameState(is_bonus_level ? kWon : kLost);
      // false: black bubbles do not keep the field from counting as clear.
      if (GameState != kWon && GameState != kLost && grid->IsFieldClear(false)) SetGameState(kWon);
      if (GameState != kWon && GameState != kLost && is_color_removed) SetGameState(kColorRemoved);
      return false;
    case kResolveShot:
      TickResolveShot();
      if (grid->GetState() != GGrid::kIdle) return false;
      // A shot that removed nothing goes back to aiming before any bonus is considered.
      if (!is_shoot_resultative)
        SetGameState(kAim);
      else if (finish_level_bonus_activated)
        SetGameState(kWon);
      else if (is_color_removed)
        SetGameState(kColorRemoved);
      else
        SetGameState(kAim);
      return false;
    case kColorRemoved:
      SetGameState(color_list.empty() ? kWon : kAim);
      return false;
    case kMiss: return false;
    case kFlight:
      TickFlight();
      return false;
    default: return GGame::TickState();
  }
}

void GGameArcade::StartLevel(int n) {
  grid->shootOrderColors.clear();
  grid->shootOrderBonuses.clear();
  shoot_order_color_index = shoot_order_bonus_index = 0;
  // Qualified call: it skips this class's override.
  GGame::SetGameState(kStart);
  grid->ClearTurtleSpeed();
  grid->ClearBubbles();
  if (i_state != kDemo) path->SetAimLocked(false);

  const int levels = config ? config->NumLevelsOf(kind) : 0;
  // LevelNumber holds the mapped level while settings are read and the scene is attached. It is
  // set back to n below, while playedLevel and iMaxLevelArcade keep the mapped value.
  const int m = MapLevel(n, levels);
  LevelNumber = m;
  playedLevel = m;
  if (i_state != kDemo) SetOption("iMaxLevelArcade", std::max(GetOption("iMaxLevelArcade"), m));

  // Emptied so ReadLevelSettings fills it for this level only.
  speed_list.clear();
  ReadLevelSettings();
  if (gSceneHooks) gSceneHooks->DetachAll();
  AttachToScene();

  // Set before SetCoefficientsForColours runs.
  if (is_sniper_mode) DoubleScoreBonusCoeff = -1;
  SetCoefficientsForColours();

  game_over = false;
  is_ok_game = false;
  SetPathShown(false);
  multiply_score_coeff = 1;
  multiply_score_turns = -1;
  finish_level_bonus_activated = false;
  show_path_bonus_turns = -1;
  if (gSceneHooks) gSceneHooks->DeleteBonusIcons();

  LevelNumber = n;
  if (i_state != kDemo) SetOption("iLevel", n);
  is_color_removed = false;
  if (GTurtleHooks* t = SceneTurtle()) t->SetArcLayout(true);
  if (gSceneHooks) {
    if (GLineIndicatorHooks* li = gSceneHooks->GetLineIndicator()) li->SetShown(false);
  }
}

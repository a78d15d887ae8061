// GGame: saved games ("game0.sav", "game1.sav" and the demo's "tmp.sav").
#include <cstdio>
#include <string>

#include "foundation/oencryptedfile.h"
#include "foundation/ofilekeys.h"
#include "foundation/olog.h"
#include "foundation/opropertyset.h"
#include "game/rules/gbubble.h"
#include "game/rules/gpbubble.h"
#include "game/rules/ggame.h"
#include "game/rules/ggrid.h"
#include "game/rules/ggun.h"
#include "game/rules/glevelconfig.h"
#include "game/rules/gsounds.h"
#include "game/rules/gtryleft.h"
#include "platform/oplatform.h"

// Saves a game in progress as an encrypted property set and restores it. Every key starts with
// "Game.": the grid, gun and tries each write their own block, and the game adds its counters,
// flags, score, the flying shot and two colour lists. Load validates the whole save before
// changing anything, and starts a new game when the save is unreadable or does not fit. Only then
// does it map the level, read its settings and restore each part.
std::string GGame::saveFolder;

namespace {

// SetIntArray takes a pointer and a count, so the deque is first copied into contiguous storage;
// entries are space-separated, the separator GetList parses with.
void SetList(OPropertySet& set, const char* key, const std::deque<int>& list) {
  std::vector<int> items(list.begin(), list.end());
  set.SetIntArray(key, items.data(), static_cast<int>(items.size()), "", ' ');
}

// Colours a bubble may have: the real ones, any colour and black.
bool IsColour(int c) { return (c >= 0 && c <= 12) || c == kColorAny || c == kColorBlack; }

// Empties out first, so a missing key yields an empty list; an entry that is not a colour is
// dropped alone instead of failing the load.
void GetList(OPropertySet& set, const char* key, std::deque<int>* out) {
  out->clear();
  int n = 0;
  int* items = set.GetIntArray(key, &n, ' ');
  for (int i = 0; items && i < n; ++i)
    if (IsColour(items[i])) out->push_back(items[i]);
  delete[] items;
}

}  // namespace

// Example: kind 1, set by the arcade Init, gives saveFolder + "game1.sav".
std::string GGame::SlotPath() const { return saveFolder + "game" + std::to_string(kind) + ".sav"; }

std::string GGame::TempPath() const { return saveFolder + "tmp.sav"; }

bool GGame::Save(const char* file) {
  OPropertySet set;
  grid->Save(set, "Game");
  gun->Save(set, "Game");
  // An arcade game deletes its tries, so its saves have no such block.
  if (tries) tries->Save(set, "Game");
  auto setInt = [&](const char* key, int v) { set.SetInt(key, v, ""); };
  setInt("Game.LevelNumber", LevelNumber);
  setInt("Game.i_state", i_state);
  setInt("Game.GameState", GameState);
  setInt("Game.FlyBubblePos", FlyBubblePos);
  setInt("Game.multiply_score_coeff", multiply_score_coeff);
  setInt("Game.multiply_score_turns", multiply_score_turns);
  setInt("Game.show_path_bonus_turns", show_path_bonus_turns);
  setInt("Game.lines_to_appear", lines_to_appear);
  setInt("Game.ShowPathBonusCoeff", ShowPathBonusCoeff);
  setInt("Game.DoubleScoreBonusCoeff", DoubleScoreBonusCoeff);
  setInt("Game.is_shoot_resultative", is_shoot_resultative ? 1 : 0);
  set.SetFloat("Game.turtle_time", static_cast<float>(turtle_time), "");
  setInt("Game.is_ok_game", is_ok_game ? 1 : 0);
  setInt("Game.game_over", game_over ? 1 : 0);
  setInt("Game.is_sniper_mode", is_sniper_mode ? 1 : 0);
  setInt("Game.finish_level_bonus_activated", finish_level_bonus_activated ? 1 : 0);
  setInt("Game.Score", score.GetValue());
  setInt("Game.is_color_removed", is_color_removed ? 1 : 0);
  // Written only when a shot is flying; the velocity comes from its physical twin if it has one,
  // and Load resumes the flight from position plus this velocity.
  if (flyBubble) {
    flyBubble->Save(set, "Game.FlyBubble", 0);
    OVector3 v;
    if (GPBubble* twin = flyBubble->GetPhysical()) v = twin->velocity;
    set.SetFloat("Game.FlyBubble.dx", v.x, "");
    set.SetFloat("Game.FlyBubble.dy", v.y, "");
  }
  SetList(set, "Game.color_list", color_list);
  SetList(set, "Game.new_color_list", new_color_list);
  std::string text;
  set.Write(&text);
  if (!SaveEncryptedFile(file, text, kSavedGameKey, kFileKeyLength)) {
    gLog.Error("Can not save the game to %s", file);
    return false;
  }
  return true;
}

bool GGame::Load(const char* file) {
  std::string text;
  OPropertySet set;
  bool readable = LoadEncryptedFile(file, &text, kSavedGameKey, kFileKeyLength);
  if (readable) {
    set.Parse(text.c_str());
    readable = set.error == 0;
  }
  if (!readable) {
    gLog.Write("The saved game %s can not be read: a new game starts", file);
    // Without a readable save, level 0 starts, and the second argument comes from the option
    // iGameMode instead of the save.
    NewGame(0, GetOption("iGameMode") == 1);
    return false;
  }
  const int savedLevel = set.GetInt("Game.LevelNumber", 0);
  const bool sniper = set.GetInt("Game.is_sniper_mode", 0) != 0;
  // A save that does not fit this game is refused before anything changes:
  // its level starts afresh.
  const int state = set.GetInt("Game.GameState", 0);
  // A missing key gives -1, which never equals a grid size because Init clamps sizes to 0 or more,
  // so such a save is refused.
  const int w = set.GetInt("Game.Grid.Field_W", -1), h = set.GetInt("Game.Grid.Field_H", -1);
  const char* problem = nullptr;
  // Each failed check overwrites problem, so the log names only the last one found.
  if (state < kStart || state > kLost) problem = "an unknown game state";
  for (const auto& entry : set.entries) {
    const std::string& key = entry.first;
    static const std::string kBubbles = "Game.Grid.bubbles.", kColour = ".Color";
    if (key.compare(0, kBubbles.size(), kBubbles) != 0 || key.size() < kColour.size() ||
        key.compare(key.size() - kColour.size(), kColour.size(), kColour) != 0)
      continue;
    // Only keys of the form Game.Grid.bubbles.<...>.Color pass the prefix and suffix test; each
    // must hold a colour.
    if (!IsColour(set.GetInt(key.c_str(), 0))) problem = "a bubble of no colour";
  }
  if (w != grid->Field_W || h != grid->Field_H) problem = "another field size";
  if (problem) {
    gLog.Error("The saved game %s has %s: its level starts afresh", file, problem);
    NewGame(savedLevel, sniper);
    return false;
  }

  LevelNumber = savedLevel;
  is_sniper_mode = sniper;
  // The option keeps the level number as saved, while LevelNumber is mapped onto this kind's
  // levels before the settings are read.
  SetOption("iLevel", LevelNumber);
  const int levels = config ? config->NumLevelsOf(kind) : 0;
  LevelNumber = MapLevel(LevelNumber, levels);
  ReadLevelSettings();
  shoot_order_color_index = shoot_order_bonus_index = 0;

  grid->Load(set, "Game");
  // The weights the save does not carry come from the level, as at its start.
  grid->coeff_timer_bomb = timer_bomb_coeff;
  grid->coeff_destroy_color = destroy_color_coeff;
  grid->coeff_explode_bombs = explode_bombs_coeff;
  gun->Load(set, "Game");
  SetGunVisible(true);
  gun->AttachToScene();
  if (tries) tries->Load(set, "Game");
  input_latch = 1;
  int istate = set.GetInt("Game.i_state", 0);
  if (istate < kPlay || istate > kFinishedGame) istate = kPlay;
  SetIState(istate);
  // A game saved while paused stays paused, its field included.
  grid->SetPaused(istate == kPaused);
  // Assigned directly, not through SetGameState, so no entry actions run again on load.
  GameState = state;
  auto getInt = [&](const char* key) { return set.GetInt(key, 0); };
  FlyBubblePos = getInt("Game.FlyBubblePos");
  if (!grid->IsInField(FlyBubblePos)) FlyBubblePos = -1;
  multiply_score_coeff = getInt("Game.multiply_score_coeff");
  multiply_score_turns = getInt("Game.multiply_score_turns");
  show_path_bonus_turns = getInt("Game.show_path_bonus_turns");
  lines_to_appear = getInt("Game.lines_to_appear");
  ShowPathBonusCoeff = getInt("Game.ShowPathBonusCoeff");
  DoubleScoreBonusCoeff = getInt("Game.DoubleScoreBonusCoeff");
  is_shoot_resultative = getInt("Game.is_shoot_resultative") != 0;
  is_color_removed = getInt("Game.is_color_removed") != 0;
  turtle_time = set.GetFloat("Game.turtle_time", 0.0f);
  is_ok_game = getInt("Game.is_ok_game") != 0;
  game_over = getInt("Game.game_over") != 0;
  finish_level_bonus_activated = getInt("Game.finish_level_bonus_activated") != 0;
  score.SetSniperLook(is_sniper_mode);
  score.SetValue(getInt("Game.Score"));
  GetList(set, "Game.color_list", &color_list);
  GetList(set, "Game.new_color_list", &new_color_list);

  // A shot is rebuilt only when its BonusID names a known kind, its block loads and its colour
  // passes IsColour; otherwise the new bubble is deleted.
  DropFlyingBubble();
  if (set.HasBlock("Game.FlyBubble")) {
    const int bonus = set.GetInt("Game.FlyBubble.Bubble0.BonusID", -1);
    // A plain bubble starts with kColorNone, other kinds with 0; b->Load then sets the saved
    // colour, which is checked afterwards.
    GBubble* b = bonus >= kBubblePlain && bonus <= kBonusSuperman
                     ? grid->MakeBubbleOfKind(bonus, bonus == kBubblePlain ? kColorNone : 0)
                     : nullptr;
    if (b && b->Load(set, "Game.FlyBubble", 0) && IsColour(b->GetColor())) {
      b->AddToScene();
      flyBubble = b;
      physics->SetShot(b);
      const double dx = set.GetFloat("Game.FlyBubble.dx", 0.0f);
      const double dy = set.GetFloat("Game.FlyBubble.dy", 0.0f);
      if (GBubbleVisual* v = b->GetVisual()) v->m_rolling = GameState == kFlight;
      // The target passed is the bubble's position plus the saved velocity, so the shot goes on in
      // its saved direction.
      physics->Shoot(b->x + dx, b->y + dy, 1.0);
    } else {
      delete b;
    }
  }
  // A shot that cannot be restored leaves nothing to wait for.
  if (GameState == kFlight && !flyBubble) GameState = kAim;
  return true;
}

void GGame::SaveToSlot() {
  // A finished game is not written, so the slot keeps what was saved before.
  if (i_state == kFinishedGame) return;
  Save(SlotPath().c_str());
}

void GGame::DeleteSave() { platform::RemoveFile(SlotPath()); }

// The file only has to open for reading; its contents are not checked here.
bool GGame::HasSave() {
  FILE* f = platform::OpenFile(SlotPath(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool GGame::LoadFromSlot() {
  const bool ok = Load(SlotPath().c_str());
  KeepLastGameScore();
  return ok;
}

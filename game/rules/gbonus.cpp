/*
 * Sets up each bonus bubble and the rock. Init builds the twins through InitBonusTwins, fills the
 * class's own fields, then applies the colour through InitBonusColour, so the fields are in place
 * before the visual is coloured. Activate hands the bonus's effect to the grid or game it was
 * given and puts the kind's icon on the panel through the scene hooks. Save and Load extend the
 * base bubble's keys with the class's own fields under the same BubbleKey prefix and index, and
 * the base is always written and read first.
 */
#include "game/rules/gbonus.h"

#include "foundation/opropertyset.h"
#include "foundation/orandom.h"
#include "game/rules/gseams.h"

namespace {
// Does nothing when no scene hooks are installed, so a bonus can activate with no scene.
void AddIcon(int kind, int colour) {
  if (gSceneHooks) gSceneHooks->AddBonusIcon(kind, colour);
}
}  // namespace

// ---- remove line ------------------------------------------------------------

void GRemoveLineBonus::Init(int colour, GGridEffects* grid) {
  owner = grid;
  InitBonusTwins(kBonusRemoveLine, colour);
  // Init always gives one line, while Save and Load keep the count, so a loaded bonus may carry
  // another value.
  num_lines = 1;
  InitBonusColour(colour);
}

void GRemoveLineBonus::Activate() {
  // A bonus built without a grid still shows its icon but removes no line.
  if (owner) owner->SetNumLinesToRemove(num_lines);
  AddIcon(kBonusRemoveLine, color);
}

void GRemoveLineBonus::Save(OPropertySet& set, const char* prefix, int index) {
  GBubble::Save(set, prefix, index);
  set.SetInt(BubbleKey(prefix, index, "num_lines").c_str(), num_lines, "", false);
}

bool GRemoveLineBonus::Load(OPropertySet& set, const char* prefix, int index) {
  // When a base key fails, the class's own key is not read and the whole load fails.
  if (!GBubble::Load(set, prefix, index)) return false;
  // A missing key reads as 0 lines.
  num_lines = set.GetInt(BubbleKey(prefix, index, "num_lines").c_str(), 0);
  return true;
}

// ---- multiply score ---------------------------------------------------------

void GMultiplyScoreBonus::Init(int colour, GFieldOwner* game, int coeff) {
  owner = game;
  InitBonusTwins(kBonusMultiplyScore, colour);
  // One or two turns from the draw: a draw of 6 gives 6 % 2 + 1 = 1 turn, a draw of 7 gives 2.
  num_turns = ORand() % 2 + 1;
  multiply_coeff = coeff;
  InitBonusColour(colour);
}

void GMultiplyScoreBonus::Activate() {
  if (owner) owner->SetMultiplyScore(multiply_coeff, num_turns);
  AddIcon(kBonusMultiplyScore, color);
}

void GMultiplyScoreBonus::Save(OPropertySet& set, const char* prefix, int index) {
  GBubble::Save(set, prefix, index);
  set.SetInt(BubbleKey(prefix, index, "multiply_coeff").c_str(), multiply_coeff, "", false);
  set.SetInt(BubbleKey(prefix, index, "num_turns").c_str(), num_turns, "", false);
}

bool GMultiplyScoreBonus::Load(OPropertySet& set, const char* prefix, int index) {
  if (!GBubble::Load(set, prefix, index)) return false;
  multiply_coeff = set.GetInt(BubbleKey(prefix, index, "multiply_coeff").c_str(), 0);
  // The turns are read only when the coefficient read raised no error; otherwise they keep their
  // earlier value, and Load still returns true.
  if (!set.error) num_turns = set.GetInt(BubbleKey(prefix, index, "num_turns").c_str(), 0);
  return true;
}

// ---- finish level -----------------------------------------------------------

void GFinishLevelBonus::Init(int colour, GFieldOwner* game) {
  owner = game;
  InitBonusTwins(kBonusFinishLevel, colour);
  // Unlike the other bonuses, the visual's kind field is set to the kind here, after
  // InitBonusTwins left it at 0.
  if (visual) visual->m_kind = kBonusFinishLevel;
  InitBonusColour(colour);
}

void GFinishLevelBonus::Activate() {
  if (owner) owner->SetFinishLevel();
  AddIcon(kBonusFinishLevel, color);
}

// ---- show path --------------------------------------------------------------

void GShowPathBonus::Init(int colour, GFieldOwner* game) {
  owner = game;
  InitBonusTwins(kBonusShowPath, colour);
  // Fixed at five turns, handed to the game when the bonus activates.
  num_turns = 5;
  InitBonusColour(colour);
}

void GShowPathBonus::Activate() {
  if (owner) owner->SetShowPath(num_turns);
  AddIcon(kBonusShowPath, color);
}

void GShowPathBonus::Save(OPropertySet& set, const char* prefix, int index) {
  GBubble::Save(set, prefix, index);
  set.SetInt(BubbleKey(prefix, index, "num_turns").c_str(), num_turns, "", false);
}

bool GShowPathBonus::Load(OPropertySet& set, const char* prefix, int index) {
  if (!GBubble::Load(set, prefix, index)) return false;
  num_turns = set.GetInt(BubbleKey(prefix, index, "num_turns").c_str(), 0);
  return true;
}

// ---- timer bomb -------------------------------------------------------------

void GTimerBomb::Init(int colour, GGridEffects* grid) {
  owner = grid;
  InitBonusTwins(kBonusTimerBomb, colour);
  // Init disarms the bomb, so it starts counting only after the next Activate.
  is_activated = false;
  timer = 0.0;
  exploded = false;
  // The bomb's own colour rule is not applied here.
  InitBonusColour(colour);
}

void GTimerBomb::Activate() {
  // A bomb that has exploded stays so: the grid bursts its cell right after
  // the explosion, which must not arm it again.
  if (exploded || is_activated) return;
  is_activated = true;
  // The fuse in milliseconds from the random draw: a draw of 16383 gives 16383 / 32767 * 2000 +
  // 500, about 1500 ms.
  timer = ORand() / 32767.0 * 2000.0 + 500.0;
  if (visual) visual->StartTicking();
}

void GTimerBomb::Update(double dt) {
  if (is_activated) {
    timer -= dt;
    if (timer < 0.0) {
      // On success the bomb is disarmed and IsRemovable turns true, since it reads exploded; later
      // frames take the StopTicking branch.
      if (owner && owner->ExplodeTimerBomb(this)) {
        is_activated = false;
        exploded = true;
      } else {
        // Holding the timer at 0 keeps the test below zero failing until the next frame subtracts
        // dt again.
        timer = 0.0;  // the grid accepts only while idle: try again next frame
      }
    }
  } else if (visual) {
    // Runs on every frame the bomb is not armed, before arming and after the explosion alike.
    visual->StopTicking();
  }
  // The base update runs in every case, so the bomb still follows its physical twin and its state
  // still advances.
  GBubble::Update(dt);
}

void GTimerBomb::SetColor(int c, bool toVisual) {
  if (c == kColorBlack || (c >= 6 && c <= 12) || c > kColorBlack) c = kColorAny;
  GBubble::SetColor(c, toVisual);
}

void GTimerBomb::Save(OPropertySet& set, const char* prefix, int index) {
  GBubble::Save(set, prefix, index);
  // The fuse is stored as a float, so a restored fuse can differ from the double it was.
  set.SetFloat(BubbleKey(prefix, index, "timer").c_str(), static_cast<float>(timer), "");
  set.SetInt(BubbleKey(prefix, index, "is_activated").c_str(), is_activated ? 1 : 0, "", false);
  // Init never sets radius; Load keeps the current value when the key is missing.
  set.SetInt(BubbleKey(prefix, index, "radius").c_str(), radius, "", false);
}

bool GTimerBomb::Load(OPropertySet& set, const char* prefix, int index) {
  // Unlike the other bonuses, a failed base load does not stop the bomb's own keys being read, and
  // every exit returns the base result, so an error in these keys alone still gives true.
  bool ok = GBubble::Load(set, prefix, index);
  timer = set.GetFloat(BubbleKey(prefix, index, "timer").c_str(), 0.0f);
  if (set.error) return ok;
  is_activated = set.GetInt(BubbleKey(prefix, index, "is_activated").c_str(), 0) != 0;
  if (set.error) return ok;
  radius = set.GetInt(BubbleKey(prefix, index, "radius").c_str(), radius);
  if (set.error) return ok;
  // Only a bomb saved armed starts ticking again; exploded is not saved and keeps its value.
  if (is_activated && visual) visual->StartTicking();
  return ok;
}

// ---- colour destroy, explode bombs --------------------------------------------

void GColorDestroyBonus::Init(int colour, GGridEffects* grid) {
  owner = grid;
  InitBonusTwins(kBonusColorDestroy, colour);
  InitBonusColour(colour);
}

void GColorDestroyBonus::Activate() {
  // The grid is handed the bonus object itself, not just its colour.
  if (owner) owner->DestroyColor(this);
  AddIcon(kBonusColorDestroy, color);
}

void GExplodeBombsBonus::Init(int colour, GGridEffects* grid) {
  owner = grid;
  InitBonusTwins(kBonusExplodeBombs, colour);
  InitBonusColour(colour);
}

void GExplodeBombsBonus::Activate() {
  if (owner) owner->ExplodeBombs(this);
  AddIcon(kBonusExplodeBombs, color);
}

// ---- repaint, turtle, superman ----------------------------------------------

void GRepaintBonus::Init(int colour) {
  InitBonusTwins(kBonusRepaint, colour);
  InitBonusColour(colour);
}

// Only the icon is shown here; the recolouring runs in GGame::EnterResolveShot, which tests the
// shot's kind.
void GRepaintBonus::Activate() { AddIcon(kBonusRepaint, color); }

void GTurtleBonus::Init(int colour, GFieldOwner* game) {
  owner = game;
  InitBonusTwins(kBonusTurtle, colour);
  InitBonusColour(colour);
}

void GTurtleBonus::Activate() {
  // The turtle is given the bonus's own colour.
  if (owner) owner->ActivateTurtle(color);
  AddIcon(kBonusTurtle, color);
}

void GSupermanBonus::Init(int colour) {
  InitBonusTwins(kBonusSuperman, colour);
  InitBonusColour(colour);
}

// ---- rock -------------------------------------------------------------------

void GRock::Init(GGridEffects* grid) {
  owner = grid;
  // The rock skips InitBonusTwins and InitBonusColour: its colour is set straight to black, and
  // MakeTwins gets the rock kind both as class and as kind field, so its visual's kind is not 0 as
  // for the bonuses.
  color = kColorBlack;
  x = y = z = 0.0;
  MakeTwins(kBubbleRock, kBubbleRock, kColorBlack);
}

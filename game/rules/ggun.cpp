/*
 * Keeps the gun's loaded pair and next pair of colour and bonus kind, plus a third pair that a
 * recharge holds back until its throw animation ends, and mirrors every change into an owned
 * visual. The visual may be null; every method checks it first. ReplaceNext and ReplaceCurrent
 * each work once per slot, until SetNext or SetCurrent clears that slot's flag. Recharge starts
 * the throw, and Update shifts the pairs when the visual reports kThrowEnded. Save writes the
 * pairs as they will be once the throw ends, and Load restores them under "<prefix>.Gun.<name>"
 * keys with the gun ready. GPathHolder forwards the same way to an owned path preview.
 */
#include "game/rules/ggun.h"

#include <string>

#include "foundation/opropertyset.h"
#include "game/rules/gbonus.h"
#include "game/rules/gbubble.h"
#include "game/rules/gseams.h"
#include "game/rules/gsounds.h"

namespace {
// Builds "<prefix>.Gun.<name>"; for example, prefix "p1" and name "next_color" give
// "p1.Gun.next_color". A null prefix gives ".Gun.next_color".
std::string GunKey(const char* prefix, const char* name) {
  std::string key = prefix ? prefix : "";
  key += ".Gun.";
  key += name;
  return key;
}
}  // namespace

GGun::~GGun() { delete visual; }

void GGun::Create(GFieldOwner* owner) {
  game = owner;
  // Create may be called again: any earlier visual is deleted before the factory's new one, which
  // can be null, replaces it.
  delete visual;
  visual = VisualFactory().NewGunVisual();
  if (visual) visual->Create();
  // Clearing both flags lets each slot be replaced once more.
  nextReplaced = false;
  currentReplaced = false;
}

void GGun::SetCurrent(int colour, int bonus) {
  current_color = colour;
  current_bonus = bonus;
  if (visual) visual->SetCurrent(colour, bonus);
  currentReplaced = false;
}

void GGun::SetNext(int colour, int bonus) {
  next_color = colour;
  next_bonus = bonus;
  if (visual) visual->SetNext(colour, bonus);
  nextReplaced = false;
}

// SetCurrent must run first, because SetNext overwrites next_color and next_bonus.
void GGun::Advance(int colour, int bonus) {
  SetCurrent(next_color, next_bonus);
  SetNext(colour, bonus);
}

void GGun::ReplaceNext(int colour, int bonus) {
  // Only the first replacement since the last SetNext takes effect; later calls are ignored.
  if (nextReplaced) return;
  nextReplaced = true;
  next_color = colour;
  next_bonus = bonus;
  // The visual plays a reload instead of showing the new next pair at once.
  if (visual) visual->StartReload(colour, bonus);
}

void GGun::ReplaceCurrent(int colour, int bonus) {
  if (currentReplaced) return;
  currentReplaced = true;
  current_color = colour;
  current_bonus = bonus;
  if (visual) visual->SetPendingCurrent(colour, bonus);
}

void GGun::Recharge(int colour, int bonus) {
  nextReplaced = false;
  currentReplaced = false;
  // IsReady stays false from here until Update sees the visual's throw end.
  rechargePending = 1;
  recharge_color = colour;
  recharge_bonus = bonus;
  if (visual) visual->Throw(colour, bonus);
}

void GGun::Update(double dt) {
  // With no visual, Update returns at once and the pending recharge stays pending.
  if (!visual) return;
  visual->Update(dt);
  // Both conditions are needed: a throw end with no recharge asked for leaves the pairs alone.
  if (visual->state == GGunVisual::kThrowEnded && rechargePending) {
    rechargePending = 0;
    // Resetting the visual's state keeps this branch from running again on the next frame.
    visual->state = 0;
    // Same order as Advance: the next pair is loaded before the recharge pair becomes the next.
    SetCurrent(next_color, next_bonus);
    SetNext(recharge_color, recharge_bonus);
  }
}

GBubble* GGun::CreateLoadedBubble() {
  // Bonuses that act on the grid get the grid effects, which are null when there is no game.
  GGridEffects* grid = game ? game->GetGridEffects() : nullptr;
  GBubble* b = nullptr;
  switch (current_bonus) {
    case kBonusRemoveLine: {
      auto* o = new GRemoveLineBonus;
      o->Init(current_color, grid);
      b = o;
      break;
    }
    case kBonusMultiplyScore: {
      auto* o = new GMultiplyScoreBonus;
      o->Init(current_color, game, 2);
      b = o;
      break;
    }
    case kBonusFinishLevel: {
      auto* o = new GFinishLevelBonus;
      o->Init(current_color, game);
      b = o;
      break;
    }
    case kBonusShowPath: {
      auto* o = new GShowPathBonus;
      o->Init(current_color, game);
      b = o;
      break;
    }
    case kBonusTimerBomb: {
      auto* o = new GTimerBomb;
      o->Init(current_color, grid);
      b = o;
      break;
    }
    case kBonusColorDestroy: {
      auto* o = new GColorDestroyBonus;
      o->Init(current_color, grid);
      b = o;
      break;
    }
    case kBonusExplodeBombs: {
      auto* o = new GExplodeBombsBonus;
      o->Init(current_color, grid);
      b = o;
      break;
    }
    case kBonusRepaint: {
      auto* o = new GRepaintBonus;
      o->Init(current_color);
      b = o;
      break;
    }
    case kBonusTurtle: {
      auto* o = new GTurtleBonus;
      o->Init(current_color, game);
      b = o;
      break;
    }
    case kBonusSuperman: {
      auto* o = new GSupermanBonus;
      o->Init(0);
      b = o;
      break;
    }
    default:
      // Unknown kinds (a damaged save or level list) shoot an ordinary
      // bubble rather than nothing: the game always gets a shot.
      b = new GBubble(current_color);
      break;
  }
  // Every kind, the fallback included, is added to the scene and placed at the gun's stored
  // position.
  b->AddToScene();
  b->SetPosition(position.x, position.y);
  // Non-plain kinds get the loaded colour again through SetColor(…, true); a plain bubble was
  // given it in its constructor.
  if (b->GetKind() != kBubblePlain) b->SetColor(current_color, true);
  return b;
}

void GGun::SetPosition(const GPoint& p) {
  position = p;
  if (visual) visual->SetPosition(p);
}

void GGun::SetVisible(bool v) {
  if (visual) visual->SetVisible(v);
}

void GGun::AttachToScene() {
  if (visual) visual->AttachToScene();
}

void GGun::BurstBubbles() {
  if (visual) visual->BurstBubbles();
}

void GGun::AdvanceVisual() {
  if (visual) visual->Advance();
}

void GGun::HideLoaded() {
  PlayGameSound(14, false);
  if (visual) visual->HideCurrent();
}

void GGun::Save(OPropertySet& set, const char* prefix) {
  // With no throw under way, the live pairs are saved as they are.
  int cc = current_color, nc = next_color, cb = current_bonus, nb = next_bonus;
  if (rechargePending) {
    // A throw is under way: save the pairs it will leave, since a loaded
    // game starts with the gun ready.
    cc = next_color;
    cb = next_bonus;
    nc = recharge_color;
    nb = recharge_bonus;
  }
  set.SetInt(GunKey(prefix, "current_color").c_str(), cc, "", false);
  set.SetInt(GunKey(prefix, "next_color").c_str(), nc, "", false);
  // The recharge pair is written as stored in either case.
  set.SetInt(GunKey(prefix, "recharge_color").c_str(), recharge_color, "", false);
  set.SetInt(GunKey(prefix, "current_bonus").c_str(), cb, "", false);
  set.SetInt(GunKey(prefix, "next_bonus").c_str(), nb, "", false);
  set.SetInt(GunKey(prefix, "recharge_bonus").c_str(), recharge_bonus, "", false);
}

bool GGun::Load(OPropertySet& set, const char* prefix) {
  // fields and names are parallel arrays in the same order, and the loop count 6 must match both.
  int* fields[] = {&current_color, &next_color, &recharge_color, &current_bonus, &next_bonus, &recharge_bonus};
  const char* names[] = {"current_color", "next_color", "recharge_color",
                         "current_bonus", "next_bonus", "recharge_bonus"};
  for (int i = 0; i < 6; ++i) {
    int v = set.GetInt(GunKey(prefix, names[i]).c_str(), 0);
    // A read error stops at once: fields read before it keep their new values, and the visual is
    // left as it was.
    if (set.error) return false;
    *fields[i] = v;
  }
  // These calls push the loaded pairs to the visual and clear both replace flags.
  SetCurrent(current_color, current_bonus);
  SetNext(next_color, next_bonus);
  if (visual) {
    visual->pendingColour = recharge_color;
    visual->pendingBonus = recharge_bonus;
    visual->state = 0;
  }
  // Any throw that was under way is dropped; Save already wrote the pairs it would have left.
  rechargePending = 0;
  if (visual) {
    if (GBubbleVisual* loaded = visual->CurrentBubble()) {
      loaded->SetVisible(true);
      loaded->SetState(GBubbleVisual::kAppearNew);
    }
    if (GBubbleVisual* next = visual->NextBubble()) next->SetState(GBubbleVisual::kRest);
  }
  // Puts the visual back at the gun's stored point.
  SetPosition(position);
  return true;
}

// ---- path preview holder -----------------------------------------------------

GPathHolder::~GPathHolder() { delete preview; }

// Like GGun::Create, this deletes any earlier preview; the factory may give null, and every later
// method checks for it.
void GPathHolder::Create(GPhysicalSpace* physics, const GPoint& gun) {
  delete preview;
  preview = VisualFactory().NewPathPreview();
  if (preview) preview->Create(physics, gun.x, gun.y);
}

void GPathHolder::SetActive(bool firstLegOnly) {
  if (preview) preview->SetActive(firstLegOnly);
}

void GPathHolder::SetOrigin(double x, double y) {
  if (preview) preview->SetOrigin(x, y);
}

void GPathHolder::SetTarget(double x, double y) {
  if (preview) preview->SetTarget(x, y);
}

void GPathHolder::SetVisible(bool shown) {
  if (preview) preview->shown = shown;
}

void GPathHolder::SetAimLocked(bool locked) {
  if (preview) preview->aimLocked = locked;
}

void GPathHolder::AttachToScene() {
  if (preview) preview->AttachToScene();
}

/*
 * Implements the bubble's life. MakeTwins creates the twins, and DeleteTwins or the destructor
 * frees them. Update copies the physical position into the object and its visual, runs the visual,
 * and calls AdvanceState when the visual's animation ends, which moves the logic state on through
 * SetState. SetState maps each logic state to a visual state and plays sounds or turtle remarks on
 * the way. Load applies colour, then position, then state, so the visual is coloured and placed
 * before its state animation starts.
 */
#include "game/rules/gbubble.h"

#include <cstdio>

#include "foundation/opropertyset.h"
#include "game/rules/gpbubble.h"
#include "game/rules/gseams.h"
#include "game/rules/gsounds.h"

namespace {
// Shared by every bubble; SetState reads it when a bubble starts falling.
int gFallingBubbleCount = 0;
}  // namespace

void SetFallingBubbleCount(int n) { gFallingBubbleCount = n; }
int GetFallingBubbleCount() { return gFallingBubbleCount; }

// With prefix "Game", index 3 and name "x" this gives "Game.Bubble3.x"; a null prefix gives
// ".Bubble3.x".
std::string BubbleKey(const char* prefix, int index, const char* name) {
  // Sixteen bytes hold any int in decimal with its sign and terminator.
  char number[16];
  std::snprintf(number, sizeof number, "%d", index);
  std::string key = prefix ? prefix : "";
  key += ".Bubble";
  key += number;
  key += '.';
  key += name;
  return key;
}

GBubble::GBubble() = default;

GBubble::GBubble(int c) {
  gFallingBubbleCount = 0;
  Init(c);
}

GBubble::~GBubble() { DeleteTwins(); }

void GBubble::DeleteTwins() {
  delete visual;
  visual = nullptr;
  delete physical;
  physical = nullptr;
}

void GBubble::MakeTwins(int visualClass, int kindField, int c) {
  // Any earlier twins are freed first, so a second Init replaces the pair rather than keeping two.
  DeleteTwins();
  physical = new GPBubble;
  // The factory may give no visual, which is why every later use of visual tests for null.
  visual = VisualFactory().NewBubbleVisual(visualClass);
  if (visual) {
    visual->m_kind = kindField;
    // The visual is handed the address of the physical twin's scale, not a value.
    visual->Create(c, &physical->scale);
    visual->SetPosition(0.0, 0.0);
  }
}

void GBubble::Init(int c) {
  color = c;
  x = y = z = 0.0;
  // Called from the colour constructor, GetKind resolves to GBubble's own and gives kBubblePlain,
  // since virtual calls in a constructor do not reach derived classes.
  MakeTwins(kBubblePlain, GetKind(), c);
  gFallingBubbleCount = 0;
}

void GBubble::Update(double dt) {
  if (!physical) return;
  // Copied before SetPosition rewrites the twin, so the motion passed below is the step from last
  // frame's position.
  const OVector3 p = physical->position;
  if (visual) visual->SetMotion(p.x - x, p.y - y);
  // In these states only x and y follow the twin and the twin's z is reset to 0; in the others
  // depth follows too.
  if (state == kStateFalling || state == kStateBursting || state == kStateNew || state == kStateAppearing) {
    SetPosition(p.x, p.y);
  } else {
    SetPosition3(p.x, p.y, p.z);
  }
  if (!visual) return;
  visual->Update(dt);
  // Each ended animation advances the logic state once; SetState then starts the next visual
  // state.
  if (visual->m_state == GBubbleVisual::kEnded) AdvanceState();
}

void GBubble::AdvanceState() {
  // For a bursting bubble the ended animation leads to kStateFinished, after which the grid or
  // game deletes it; a bounce leads to falling first, and a fall then ends in kStateFinished.
  switch (state) {
    case kStateNew:
    case kStateAppearing: SetState(kStateResting); break;
    case kStateBursting:
    case kStateFalling: SetState(kStateFinished); break;
    case kStateBounce: SetState(kStateFalling); break;
    case kStateRepainting:
      // Only now does the visual get the colour that Repaint set on the object alone.
      SetColor(color, true);
      SetState(kStateResting);
      break;
    default: break;  // negative, 3, 4, 6, 7 and others stay
  }
}

void GBubble::Activate() {}

void GBubble::AddToScene() {
  if (visual) visual->AddToScene();
}

void GBubble::RemoveFromScene() {
  if (visual) visual->RemoveFromScene();
}

void GBubble::SetState(int s) {
  state = s;
  int visualState = -1;
  switch (s) {
    case kStateNew: visualState = GBubbleVisual::kAppearNew; break;
    case kStateAppearing: visualState = GBubbleVisual::kAppear; break;
    case kStateBursting:
      if (soundEnabled) PlayGameSound(32, false);
      visualState = GBubbleVisual::kBurst;
      break;
    case kStateResting: visualState = GBubbleVisual::kRest; break;
    case kStateFalling:
      // The remark depends on the shared count: 1 or 2 gives 18, 3 to 5 gives 43, 6 to 8 gives 44,
      // and 9 or more gives 45; at 0 there is none.
      if (soundEnabled && gFallingBubbleCount > 0) {
        if (GTurtleHooks* turtle = SceneTurtle()) {
          int n = gFallingBubbleCount;
          turtle->Say(n < 3 ? 18 : n < 6 ? 43 : n < 9 ? 44 : 45);
        }
      }
      visualState = GBubbleVisual::kFall;
      break;
    case kStateFinished: visualState = GBubbleVisual::kFinished; break;
    case kStateBounce: visualState = GBubbleVisual::kBounce; break;
    case kStateRepainting:
      // Returns before the general visual SetState: the visual instead enters its restore state
      // with repaintColor.
      if (visual) visual->EnterRestoreState(repaintColor);
      return;
    default: return;  // 3, 6 and others: the visual keeps its state
  }
  if (visual) visual->SetState(visualState);
}

int GBubble::GetState() const { return state; }

bool GBubble::QueryFlag() const { return false; }

void GBubble::SetColor(int c, bool toVisual) {
  if (toVisual && visual) visual->SetColour(c);
  color = c;
}

int GBubble::GetColor() const { return color; }

void GBubble::RememberColor() { savedColor = color; }

// Leaves the visual's colour as it is.
void GBubble::RestoreColor() { SetColor(savedColor, false); }

void GBubble::Repaint(int c) {
  repaintColor = c;
  // The object takes the colour now, but the visual only when AdvanceState ends the repaint.
  SetColor(c, false);
  SetState(kStateRepainting);
}

int GBubble::GetKind() const { return kBubblePlain; }

bool GBubble::IsRemovable() const { return true; }

void GBubble::Save(OPropertySet& set, const char* prefix, int index) {
  set.SetInt(BubbleKey(prefix, index, "state").c_str(), state, "", false);
  // The kind is saved as "BonusID", but Load does not read it back.
  set.SetInt(BubbleKey(prefix, index, "BonusID").c_str(), GetKind(), "", false);
  set.SetInt(BubbleKey(prefix, index, "Color").c_str(), color, "", false);
  set.SetFloat(BubbleKey(prefix, index, "x").c_str(), static_cast<float>(x), "");
  set.SetFloat(BubbleKey(prefix, index, "y").c_str(), static_cast<float>(y), "");
}

bool GBubble::Load(OPropertySet& set, const char* prefix, int index) {
  // Each key is tested right after it is read; the first error ends the load, with the values
  // already applied kept.
  int c = set.GetInt(BubbleKey(prefix, index, "Color").c_str(), 0);
  if (set.error) return false;
  SetColor(c, true);
  float px = set.GetFloat(BubbleKey(prefix, index, "x").c_str(), 0.0f);
  if (set.error) return false;
  float py = set.GetFloat(BubbleKey(prefix, index, "y").c_str(), 0.0f);
  if (set.error) return false;
  SetPosition(px, py);
  int s = set.GetInt(BubbleKey(prefix, index, "state").c_str(), 0);
  if (set.error) return false;
  SetState(s);
  return true;
}

void GBubble::SetPosition(double px, double py) {
  if (visual) visual->SetPosition(px, py);
  // The physical twin stores float, so it holds the position less precisely than the double x and
  // y.
  if (physical) physical->position.Set(static_cast<float>(px), static_cast<float>(py), 0.0f);
  x = px;
  y = py;
}

void GBubble::SetPosition3(double px, double py, double pz) {
  SetPosition(px, py);
  z = pz;
  if (visual) visual->SetDepth(pz);
  if (physical) physical->position.z = static_cast<float>(pz);
}

void GBubble::SetVisible(bool v) {
  if (visual) visual->SetVisible(v);
}

void GBubble::SetSoundEnabled(bool b) {
  soundEnabled = b;
  if (visual) visual->SetSoundEnabled(b);
}

void GBubble::InitBonusTwins(int visualClass, int c) {
  x = y = z = 0.0;
  // The visual's kind field is 0 for bonuses; GFinishLevelBonus sets it afterwards, and GRock
  // calls MakeTwins itself.
  MakeTwins(visualClass, 0, c);
  if (visual) visual->SetModelRadius(physical->radius);
}

void GBubble::InitBonusColour(int c) {
  // Calls the base SetColor by name, bypassing overrides such as the timer bomb's colour rule.
  GBubble::SetColor(c, true);
  if (visual) visual->SetColour(c);
}

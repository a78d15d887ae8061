/*
 * Drives the gun's two bubble visuals, current and next, which this object owns and deletes. Throw
 * hides current and enters kThrowing. Each Update then flies next along an arc to current's
 * position. On arrival, current is rebuilt from nextColour/nextBonus and next from the pending
 * pair, and the state goes through kArrived to kEnded. StartReload bursts next. In kRecolouring,
 * each bubble whose burst has ended with a stale colour takes its new colour and reappears.
 * gunX/gunY hold the gun point, so rebuilt bubbles land on it.
 */
#include "game/visuals/gvgun.h"

#include "game/visuals/gvbonus.h"
#include "game/visuals/gvbubble.h"
#include "game/visuals/gvisualspace.h"

GVGun::~GVGun() {
  delete current;
  delete next;
}

void GVGun::Create() {
  // Deleting first lets Create run again without leaking. The gun starts hidden until SetVisible.
  delete current;
  delete next;
  current = new GVBubble;
  next = new GVBubble;
  current->Create(-1, nullptr);
  next->Create(-1, nullptr);
  visible = false;
}

GBubbleVisual* GVGun::CurrentBubble() { return current; }
GBubbleVisual* GVGun::NextBubble() { return next; }

void GVGun::SetPosition(double x, double y) {
  gunX = x;
  gunY = y;
  if (current) current->SetPosition(x, y);
}

void GVGun::SetCurrent(int colour, int bonus) {
  // A bursting current is left alone, since replacing it would delete the object mid-burst. The
  // new bubble takes over the old position, and it joins the scene only while the gun is attached.
  // A bonus, or colour 13 or 14, also shows the bonus hint.
  if (current && current->m_state == GBubbleVisual::kBurst) return;
  const OVector3 at = current ? current->Position() : OVector3(0.0f, 0.0f, 0.0f);
  currentColour = colour;
  if (attached && current) current->RemoveFromScene();
  delete current;
  current = CreateVisualBubble(colour, bonus, true);
  if (attached) current->AddToScene();
  current->SetPosition(at.x, at.y);
  currentBonus = bonus;
  if ((bonus != 0 || colour == 13 || colour == 14) && gVisualSpace) gVisualSpace->ShowBonusHint(bonus, colour);
}

void GVGun::SetNext(int colour, int bonus) {
  // The rebuilt next keeps its spot, at full scale and at rest.
  const OVector3 at = next ? next->Position() : OVector3(0.0f, 0.0f, 0.0f);
  delete next;
  next = CreateVisualBubble(colour, bonus, true);
  next->m_targetScale = 1.0;
  next->SetState(GBubbleVisual::kRest);
  nextColour = colour;
  next->SetPosition(at.x, at.y);
  nextBonus = bonus;
}

void GVGun::StartReload(int colour, int bonus) {
  // Only next bursts here. Its new colour is applied in Update once the burst has ended.
  if (next) next->SetState(GBubbleVisual::kBurst);
  nextColour = colour;
  nextBonus = bonus;
  state = kRecolouring;
}

void GVGun::SetPendingCurrent(int colour, int bonus) {
  // The colours are stored now; the regrow happens in kRecolouring.
  if (current) current->SetState(GBubbleVisual::kBurst);
  currentColour = colour;
  currentBonus = bonus;
}

void GVGun::BurstBubbles() {
  if (current) current->SetState(GBubbleVisual::kBurst);
  if (next) next->SetState(GBubbleVisual::kAppearNew);
}

void GVGun::HideCurrent() {
  if (current) current->SetVisible(false);
  state = kCurrentHidden;
}

void GVGun::Throw(int colour, int bonus) {
  state = kThrowing;
  pendingColour = colour;
  pendingBonus = bonus;
  if (current) current->SetVisible(false);
  if (gVisualSpace) gVisualSpace->NotifyThrow();
  motion = OVector3(0.0f, 0.0f, 0.0f);
  elapsed = 0.0;
}

void GVGun::SetVisible(bool on) {
  visible = on;
  for (GVBubble* b : {current, next}) {
    if (!b || !b->m_model) continue;
    // When idle, visibility follows on. In any other state it can only hide, so a bubble hidden
    // mid-throw stays hidden.
    if (state == kIdle)
      b->m_model->visible = on ? 1 : 0;
    else
      b->m_model->visible = (b->m_model->visible && on) ? 1 : 0;
  }
}

void GVGun::Advance() {
  if (current) current->SetPosition(gunX, gunY);
  // Advance ends a throw at once. The rebuilt current keeps the old current's animation state.
  const int remembered = current ? current->m_state : 0;
  SetCurrent(nextColour, nextBonus);
  current->SetVisible(true);
  current->m_state = remembered;
  SetNext(pendingColour, pendingBonus);
  next->m_targetScale = 1.0;
  next->SetState(GBubbleVisual::kRest);
  if (next->m_model) next->m_model->visible = 1;
  state = kEnded;
}

void GVGun::AttachToScene() {
  if (current) current->RemoveFromScene();
  if (gVisualSpace) gVisualSpace->SetGun(this);
  attached = true;
  if (current) current->AddToScene();
}

// A missing visual counts as arrived, so the throw ends at once. motion is computed only when it
// is zero: the distance spread over 500 units of t plus extra, with z lifted by 0.04. Arrival
// means z motion has turned positive and the remaining offset points against the motion, i.e. the
// bubble has passed the target.
bool GVGun::MoveToward(GVBubble* visual, const OVector3& target, const OVector3& extra, float t) {
  if (!visual || !visual->m_model) return true;
  OVector3 p = visual->m_model->GetPosition();
  if (motion.x == 0.0f && motion.y == 0.0f && motion.z == 0.0f) {
    motion = (target - p) * (1.0f / 500.0f) + extra;
    motion.z += 0.5f * -0.00016f * 500.0f;
  }
  p += motion * t;
  p.z += 0.00008f * t * t;
  motion.z += 0.00016f * t;
  visual->m_model->SetPosition(p);
  const OVector3 left = target - p;
  if (motion.z > 0.0f && DotProduct(left, motion) < 0.0f) {
    visual->m_model->SetPosition(target);
    return true;
  }
  return false;
}

void GVGun::Update(double dt) {
  // next's glint is reset every frame, even while the gun is hidden.
  if (next) next->m_glintStage = 0;
  // A hidden gun does not advance, so a throw pauses while it is hidden.
  if (!visible) return;
  if (current) current->Update(dt);
  if (next) next->Update(16.0 * dt);
  switch (state) {
    case kThrowing: {
      const OVector3 target = current ? current->Position() : OVector3(0.0f, 0.0f, 0.0f);
      elapsed += dt;
      // elapsed is the time since Throw; MoveToward adds it in as t on every call.
      if (MoveToward(next, target, OVector3(0.0f, 0.0f, 0.0f), static_cast<float>(elapsed))) {
        state = kArrived;
        SetPosition(gunX, gunY);
        SetCurrent(nextColour, nextBonus);
        current->SetVisible(true);
        current->SetState(GBubbleVisual::kAppearNew);
        if (current->m_shine) current->m_shine->visible = 0;
        if (current->m_glow) current->m_glow->visible = 0;
        SetNext(pendingColour, pendingBonus);
        // The regrowth of the next bubble is silent.
        const bool sound = next->m_soundEnabled;
        next->SetSoundEnabled(false);
        next->SetState(GBubbleVisual::kAppearNew);
        next->SetSoundEnabled(sound);
        if (gSceneHooks) gSceneHooks->DisturbWater(gunX, gunY, 200.0);
      }
      break;
    }
    case kArrived:
      // kArrived lasts one Update. Clearing motion makes the next throw compute a fresh arc.
      if (next && next->m_model) next->m_model->visible = 1;
      motion = OVector3(0.0f, 0.0f, 0.0f);
      state = kEnded;
      break;
    case kRecolouring:
      // The colour test stops a bubble whose burst ended with its colour already right from
      // regrowing.
      if (next && next->m_state == GBubbleVisual::kEnded && next->m_colour != nextColour) {
        next->SetColour(nextColour);
        next->SetState(GBubbleVisual::kAppearNew);
      }
      if (current && current->m_state == GBubbleVisual::kEnded && current->m_colour != currentColour) {
        current->SetColour(currentColour);
        current->SetState(GBubbleVisual::kAppearNew);
      }
      break;
    default:
      break;
  }
}

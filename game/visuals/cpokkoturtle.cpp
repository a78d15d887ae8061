/*
 * Drives the turtle mascot as a state machine over its own copies of the eight turtle clips. Each
 * state owns one clip. SetState resets the timer and the remark flag, then PlayState picks the
 * clip, its offset and its animation play. Update advances the clip, chooses idle moves, plays the
 * delayed remark sound, and moves the swim along a straight line from swimStart to swimTarget.
 * SetArcLayout sets the resting place and the swim start for the chosen field.
 */
#include "game/visuals/cpokkoturtle.h"

#include "foundation/orandom.h"
#include "game/rules/gsounds.h"
#include "game/visuals/gresources.h"
#include "game/visuals/gvisualspace.h"
#include "scene/ogroupmodel.h"

namespace {

// The clips of states 1..8, in state order.
constexpr int kClips[9] = {0,
                           kModelTurtleWaiting,
                           kModelTurtleWaiting2,
                           kModelTurtleThrowing,
                           kModelTurtleDance,
                           kModelTurtleJump,
                           kModelTurtleSwimming,
                           kModelTurtleTurnSayTurn,
                           kModelTurtleRegret};

// Milliseconds in state 1 before an idle move is picked.
constexpr float kIdleTime = 3000.0f;
// Milliseconds into the turn clip before the remark sound plays.
constexpr float kRemarkDelay = 1300.0f;

}  // namespace

int CPokkoTurtle::ClipModelIndex(int s) { return s >= 1 && s <= 8 ? kClips[s] : 0; }

// state starts at 1 so that the SetState(0) below is not rejected as unchanged. State 0 has no
// entry in models, so current is null until a layout is set.
CPokkoTurtle::CPokkoTurtle(GSceneHooks* owner)
    : state(1),
      current(nullptr),
      swimTarget(0.0f, -35.0f, -1.0f),
      swimElapsed(0.0f),
      swimDuration(10000.0f),
      scene(owner),
      timer(0.0f),
      arcLayout(true),
      remarkSound(0),
      remarkPlayed(false) {
  BuildModels();
  SetState(0);
}

CPokkoTurtle::~CPokkoTurtle() {
  // The clones are owned here and are not reference counted.
  for (auto& m : models) delete m.second;
  models.clear();
}

OGroupModel* CPokkoTurtle::GetModel(int s) const {
  auto it = models.find(s);
  return it == models.end() ? nullptr : it->second;
}

void CPokkoTurtle::BuildModels() {
  for (auto& m : models) delete m.second;
  models.clear();
  current = nullptr;
  position.Set(0.0f, 0.0f, 0.0f);
  // One private copy per state, so this turtle's animation and placement never touch the shared
  // resource models.
  for (int s = 1; s <= 8; ++s) models[s] = CloneModel(kClips[s]);
}

OGroupModel* CPokkoTurtle::CloneModel(int modelIndex) {
  auto* m = new OGroupModel;
  ORefPtr<OModel> source = gResources.GetModel(static_cast<short>(modelIndex));
  m->CopyFrom(source.get());
  // Turn the clip to face the scene.
  m->RotateY(kOPi);
  m->RotateX(kOPi / 2);
  if (modelIndex != kModelTurtleJump && modelIndex != kModelTurtleSwimming) {
    m->RotateX(0.62831855f);
    m->RotateY(-kOPi / 5);
  }
  return m;
}

bool CPokkoTurtle::SetState(int s) {
  if (s == state) return false;
  timer = 0.0f;
  remarkPlayed = false;
  state = s;
  // Going back to state 1 puts the turtle back at its resting place, undoing any swim.
  // SetArcLayout only calls SetState from state 0, so this does not recurse.
  if (s == 1) SetArcLayout(arcLayout);
  // Each swim starts from the beginning of its path.
  if (s == 6) swimElapsed = 0.0f;
  PlayState(s);
  return true;
}

void CPokkoTurtle::PlayState(int s) {
  offset.Set(0.0f, 0.0f, 0.0f);
  current = GetModel(s);
  switch (s) {
    case 2:
    case 4:
      // The second idle clip and the dance are drawn shifted from the resting position. Every
      // other state has a zero offset.
      offset.Set(-0.45f, 1.392f, 1.5f);
      if (current) current->PlayAnimations(0.0f, 1.0f, -1.0f);
      break;
    case 3:
    case 7:
    case 8:
      if (current) current->PlayAnimations(0.0f, 1.0f, -1.0f);
      break;
    case 5:
      if (current) current->PlayAnimations(0.0f, 0.8f, -1.0f);
      break;
    case 6:
      if (current) current->PlayAnimations(0.0f, -1.0f, -1.0f);
      break;
    default:  // 0 and 1 start no animation
      break;
  }
}

void CPokkoTurtle::Say(int soundId) {
  // If the turtle is already in state 7, the clip is not restarted and only the pending sound is
  // replaced. A remark already played in that turn is not played again.
  SetState(7);
  remarkSound = soundId;
}

void CPokkoTurtle::SetArcLayout(bool arc) {
  arcLayout = arc;
  if (arc) {
    position.Set(-12.2f, 16.0f, -5.65f);
    // In the arcade layout the swim starts from the resting x and y, at z -1. In the strategy
    // layout it starts exactly at the resting place.
    swimStart.Set(-12.2f, 16.0f, -1.0f);
  } else {
    position.Set(-11.5f, 10.5f, -5.65f);
    swimStart = position;
  }
  // Leaves the clipless state 0 once the turtle has a place.
  if (state == 0) SetState(1);
}

bool CPokkoTurtle::ClipFinished() const { return AllChildAnimationsFinished(current); }

void CPokkoTurtle::Update(float dtMs) {
  timer += dtMs;
  if (current) current->Update(dtMs);
  switch (state) {
    case 1:
      // An even cosmetic draw gives the throw (3), an odd one the second idle clip (2).
      if (timer > kIdleTime) SetState(CosmeticRandom().Next() % 2 == 0 ? 3 : 2);
      break;
    case 5:
      if (ClipFinished()) {
        SetState(6);
        // SetState(6) sets swimElapsed to 0, and this tiny step places the turtle at the start of
        // its path in the same frame.
        Swim(0.0001f);
      }
      break;
    case 6:
      Swim(dtMs);
      break;
    case 7:
      if (timer > kRemarkDelay && !remarkPlayed) {
        remarkPlayed = true;
        PlayGameSound(remarkSound, false);
      }
      if (ClipFinished()) SetState(1);
      break;
    default:  // 0, 2, 3, 4, 8
      if (ClipFinished()) SetState(1);
      break;
  }
}

void CPokkoTurtle::Swim(float dt) {
  swimElapsed += dt;
  // With the 10000 ms duration, 5000 ms in gives t = 0.5, so the turtle is halfway from swimStart
  // to (0, -35, -1). Once t reaches 1 the turtle drops to state 0 and shows no clip.
  const float t = swimElapsed / swimDuration;
  if (t < 1.0f) {
    position = swimStart + (swimTarget - swimStart) * t;
    if (scene) scene->DisturbWater(position.x, position.y, 100.0);
  } else {
    SetState(0);
  }
}

void CPokkoTurtle::Draw() {
  if (!current) return;
  // The jump is drawn at z -1 rather than the resting depth. Its offset is zero, so only position
  // counts.
  if (state == 5)
    current->SetPosition(OVector3(position.x, position.y, -1.0f));
  else
    current->SetPosition(position + offset);
  current->Render();
}

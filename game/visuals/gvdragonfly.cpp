/*
 * Flies the dragonfly through four states. Launch stores a target and starts a climb. Update
 * climbs until z passes climbPoint.z, cruises level toward the target, descends onto it and
 * perches. Every Update first re-aims the target one unit above the drawn position of the bubble
 * in targetCell, on the side the climb moves toward (negative z), so a moving bubble drags the
 * flight with it. On landing, a cosmetic draw against eatChance decides whether the perch removes
 * that bubble. The perch step clears targetCell, so each bubble is handled once.
 */
#include "game/visuals/gvdragonfly.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/orandom.h"
#include "game/rules/gbubble.h"
#include "game/rules/ggame.h"
#include "game/rules/ggrid.h"
#include "game/rules/gpbubble.h"
#include "game/rules/gsounds.h"
#include "game/visuals/gvbubble.h"

namespace {
constexpr float kUnit = 1.0f;
constexpr int kSoundWings = 25;
}  // namespace

// The first usable source wins: the GVBubble model's position, then the physical position, then
// the origin (also for a null bubble).
OVector3 BubbleDrawPosition(const GBubble* bubble) {
  if (!bubble) return OVector3();
  const auto* v = dynamic_cast<const GVBubble*>(bubble->GetVisual());
  if (v && v->m_model) return v->m_model->GetPosition();
  if (bubble->GetPhysical()) return bubble->GetPhysical()->position;
  return OVector3();
}

GVDragonFly::GVDragonFly()
    : game(nullptr),
      timer(-1.0),
      targetCell(-1),
      eatChance(1000),
      eat(false),
      state(kPerched) {}

GVDragonFly::~GVDragonFly() = default;

// The climb runs toward negative z, so climbPoint lies 2 to 3 units "up" from the current
// position, and the climb speed is 0.01 units per ms.
void GVDragonFly::Launch(const OVector3& targetPoint) {
  target = targetPoint;
  state = kClimb;
  const float r = CosmeticRandomRange(2.0f, 3.0f);
  climbPoint = GetPosition() - OVector3(0.0f, 0.0f, r * kUnit);
  velocity.Set(0.0f, 0.0f, -0.01f);
  PlayAnimations(0.0f, -1.0f, -1.0f);
}

GBubble* GVDragonFly::TargetBubble() const {
  if (targetCell < 0 || !game) return nullptr;
  GGrid* grid = game->GetGrid();
  if (!grid) return nullptr;
  return grid->CellAt(targetCell);
}

// The horizontal direction goes into column 1, world up into column 2, and column 0 is y × z,
// which completes the frame. A direction with no horizontal part returns before Normalize would
// divide by zero.
void GVDragonFly::FaceDirection(const OVector3& v) {
  if (v.x == 0.0f && v.y == 0.0f) return;
  OVector3 y(v.x, v.y, 0.0f);
  y.Normalize();
  const OVector3 z(0.0f, 0.0f, 1.0f);
  matrix.SetColumn(1, y);
  matrix.SetColumn(2, z);
  matrix.SetColumn(0, CrossProduct(y, z));
}

void GVDragonFly::Update(float dt) {
  // Kept so that a state change in this step can trigger the wing sound at the end.
  const int prev = state;
  // Follow the bubble it is heading for.
  if (GBubble* b = TargetBubble()) target = BubbleDrawPosition(b) + OVector3(0.0f, 0.0f, -kUnit);

  OVector3 pos = GetPosition();
  switch (state) {
    case kCruise: {
      // The fly moves with last step's velocity, then re-aims at 0.01 units per ms with z zeroed,
      // so the cruise stays level. Arrival means being within 0.5 of the target on both x and y.
      pos += velocity * dt;
      SetPosition(pos);
      velocity = target - pos;
      velocity.z = 0.0f;
      velocity.Normalize();
      velocity *= 0.01f;
      FaceDirection(velocity);
      if (std::fabs(pos.y - target.y) < 0.5f && std::fabs(pos.x - target.x) < 0.5f) {
        state = kDescend;
        velocity.Set(0.0f, 0.0f, 0.003f);
      }
      break;
    }
    case kClimb:
      pos += velocity * dt;
      SetPosition(pos);
      // The climb ends once z has passed below climbPoint.z.
      if (pos.z < climbPoint.z) state = kCruise;
      break;
    case kDescend:
      pos += velocity * dt;
      // An overshoot is clamped to target.z. The perch lasts 4000 to 6000 ms. The eat draw lies in
      // [0, 10000): with eatChance 1000, a draw below 1000 (one landing in ten) sets eat.
      if (pos.z > target.z) {
        pos.z = target.z;
        state = kPerched;
        timer = CosmeticRandomRange(4000.0f, 6000.0f);
        PlayAnimations(0.0f, 0.0f, -1.0f);
        if (CosmeticRandomRange(0.0f, 10000.0f) < static_cast<float>(eatChance)) eat = true;
      }
      SetPosition(pos);
      break;
    case kPerched: {
      GGrid* grid = game ? game->GetGrid() : nullptr;
      // A targetCell of -1 or less means the fly rests off the bubbles, so only its y follows the
      // field's velocity.
      if (grid && targetCell <= -1) {
        // Resting off the bubbles: drift with the moving field.
        pos.y += static_cast<float>(grid->FieldVelocity().y * dt);
        SetPosition(pos);
      }
      // The fly snaps onto its bubble. The eat happens only in game state 4 with an idle grid.
      // Either way, targetCell and eat are cleared, so an eat that cannot happen now is not
      // retried.
      if (GBubble* b = TargetBubble()) {
        SetPosition(BubbleDrawPosition(b) + OVector3(0.0f, 0.0f, -kUnit));
        if (eat) {
          if (game->GetGameState() == 4 && grid->GetState() == GGrid::kIdle) {
            grid->RemoveSingleBubble(targetCell);
            game->SetGameState(5);
          }
        }
        targetCell = -1;
        eat = false;
      }
      timer -= dt;
      // The clamp keeps "rest over" at exactly -1, whatever the last dt was.
      if (timer < 0.0) timer = -1.0;
      break;
    }
    default:
      break;
  }
  OGroupModel::Update(dt);
  // Any state change has a 20 % chance of the wing sound.
  if (state != prev && CosmeticRandomRange(0.0f, 100.0f) < 20.0f) PlayGameSound(kSoundWings, false);
}

// The gun's visual twin: the loaded bubble at the gun and the next bubble
// beside it. A throw hides the loaded bubble (the shot has its own visual),
// flies the next bubble along an arc into the gun, rebuilds it there as the
// loaded bubble and grows a new next bubble; state 5 tells the logic gun
// that the throw has ended. A recolour bursts and regrows either bubble.
#pragma once

#include "game/rules/gseams.h"
#include "scene/maths/omath.h"

class GVBubble;

class GVGun : public GGunVisual {
 public:
  // Gun states.
  enum { kIdle = 0, kCurrentHidden = 1, kThrowing = 2, kArrived = 3, kRecolouring = 4, kEnded = 5 };

  GVGun() = default;
  ~GVGun() override;
  GVGun(const GVGun&) = delete;
  GVGun& operator=(const GVGun&) = delete;

  void Create() override;
  void SetPosition(const GPoint& p) override { SetPosition(p.x, p.y); }
  void SetPosition(double x, double y);
  void SetCurrent(int colour, int bonus) override;
  void SetNext(int colour, int bonus) override;
  void StartReload(int colour, int bonus) override;
  void SetPendingCurrent(int colour, int bonus) override;
  void BurstBubbles() override;
  void HideCurrent() override;
  void Throw(int colour, int bonus) override;
  void SetVisible(bool on) override;
  void Advance() override;
  void AttachToScene() override;
  void Update(double dt) override;
  GBubbleVisual* CurrentBubble() override;
  GBubbleVisual* NextBubble() override;

  // One step of the flight of `visual` toward the target along the arc;
  // true when it has arrived (and stands exactly on the target).
  bool MoveToward(GVBubble* visual, const OVector3& target, const OVector3& extra, float t);

  GVBubble* current = nullptr;
  GVBubble* next = nullptr;
  OVector3 motion{0.0f, 0.0f, 0.0f};
  bool visible = false;
  bool attached = false;
  int currentColour = 0;
  int nextColour = 0;
  int currentBonus = 0;
  int nextBonus = 0;
  double gunX = 0.0;
  double gunY = 0.0;
  double elapsed = 0.0;
};

// The player's gun: the loaded bubble and the next one as pairs of colour and
// bonus kind (0 = ordinary bubble), a third pair waiting for a recharge, and
// the gun's point in the field. The game decides every new pair; the gun
// keeps its visual twin in step, creates the field object for the loaded
// pair when the player shoots, and saves and restores its pairs.
#pragma once

#include "game/rules/gpoint.h"

class OPropertySet;
class GBubble;
class GFieldOwner;
class GGunVisual;
class GPathPreviewVisual;
class GPhysicalSpace;

class GGun {
 public:
  GGun() = default;
  virtual ~GGun();
  virtual void Save(OPropertySet& set, const char* prefix);
  virtual bool Load(OPropertySet& set, const char* prefix);

  // Stores the game, creates the visual twin with its two bubble visuals.
  void Create(GFieldOwner* owner);
  void SetCurrent(int colour, int bonus);
  void SetNext(int colour, int bonus);
  // The next pair becomes the loaded one and (colour, bonus) the next.
  void Advance(int colour, int bonus);
  // Each slot is replaced at most once until its next SetNext / SetCurrent.
  void ReplaceNext(int colour, int bonus);
  void ReplaceCurrent(int colour, int bonus);
  // Throws the bubbles away; once the visual's throw has ended the next pair
  // is loaded and (colour, bonus) becomes the next.
  void Recharge(int colour, int bonus);
  void Update(double dt);
  bool IsReady() const { return rechargePending == 0; }
  bool IsRecharging() const { return rechargePending == 1; }
  // A new field object for the loaded pair, added to the scene at the gun.
  // A bonus kind the game does not know gives an ordinary bubble.
  GBubble* CreateLoadedBubble();
  void SetPosition(const GPoint& p);
  void SetVisible(bool v);
  void AttachToScene();
  void BurstBubbles();
  void AdvanceVisual();
  void HideLoaded();

  GGunVisual* GetVisual() const { return visual; }

  GGun(const GGun&) = delete;
  GGun& operator=(const GGun&) = delete;

  GGunVisual* visual = nullptr;  // owned
  int current_color = 0;
  int next_color = 0;
  int recharge_color = 0;
  int current_bonus = 0;
  int next_bonus = 0;
  int recharge_bonus = 0;
  bool nextReplaced = false;
  bool currentReplaced = false;
  GFieldOwner* game = nullptr;  // not owned
  int rechargePending = 0;
  GPoint position;
};

// The game's holder of the path preview of the show-path bonus.
class GPathHolder {
 public:
  GPathHolder() = default;
  ~GPathHolder();
  // A new preview on the physics, starting at the gun's point.
  void Create(GPhysicalSpace* physics, const GPoint& gun);
  void SetActive(bool firstLegOnly);
  void SetOrigin(double x, double y);
  void SetTarget(double x, double y);
  void SetVisible(bool shown);
  void SetAimLocked(bool locked);
  void AttachToScene();
  GPathPreviewVisual* GetPreview() const { return preview; }

  GPathHolder(const GPathHolder&) = delete;
  GPathHolder& operator=(const GPathHolder&) = delete;

  GPathPreviewVisual* preview = nullptr;  // owned
};

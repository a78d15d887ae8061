// One object of the playfield: an ordinary coloured bubble, the base of the
// bonus bubbles and of the rock, the bubble loaded in the gun and the shot in
// flight. It owns a physical twin, which the shot physics moves, and a
// visual twin, which draws and animates it. Each frame the bubble copies the
// physical twin's position into itself and into the visual twin; when the
// visual twin's animation of the current state ends, the logic state moves on.
#pragma once

#include <string>

class OPropertySet;
class GBubbleVisual;
class GPBubble;

// Bubble kinds (GetKind, saved as "BonusID").
enum GBubbleKind {
  kBubblePlain = 0,
  kBonusRemoveLine = 1,
  kBonusMultiplyScore = 2,
  kBonusFinishLevel = 3,
  kBonusShowPath = 4,
  kBonusTimerBomb = 5,
  kBonusColorDestroy = 6,
  kBonusExplodeBombs = 7,
  kBonusRepaint = 8,
  kBonusTurtle = 9,
  kBonusSuperman = 10,
  kBubbleRock = 11,
};

// Special colours: any colour (white: joins any group), black (the rock's;
// joins no group), none.
enum { kColorAny = 13, kColorBlack = 14, kColorNone = -1 };

struct GColor {
  float r, g, b, a;
  GColor(float cr, float cg, float cb, float ca) : r(cr), g(cg), b(cb), a(ca) {}
};

// The number of bubbles that began to fall, shared by all bubbles: the
// turtle's remark when a bubble falls depends on it. Init and the colour
// constructor set it to 0.
void SetFallingBubbleCount(int n);
int GetFallingBubbleCount();

class GBubble {
 public:
  // Logic states.
  enum {
    kStateNew = 0,
    kStateAppearing = 1,
    kStateBursting = 2,
    kStateResting = 4,
    kStateFalling = 5,
    kStateFinished = 7,  // the grid or the game deletes the object
    kStateBounce = 8,    // leads to falling
    kStateRepainting = 9,
  };

  GBubble();
  explicit GBubble(int color);
  virtual ~GBubble();

  virtual void Update(double dt);
  virtual void AdvanceState();
  virtual void Activate();
  virtual void AddToScene();
  virtual void RemoveFromScene();
  virtual void SetState(int s);
  virtual int GetState() const;
  virtual bool QueryFlag() const;
  virtual void SetColor(int c, bool toVisual);
  virtual int GetColor() const;
  virtual void RememberColor();
  virtual void RestoreColor();
  virtual void Repaint(int c);
  virtual int GetKind() const;
  virtual bool IsRemovable() const;
  virtual void Save(OPropertySet& set, const char* prefix, int index);
  virtual bool Load(OPropertySet& set, const char* prefix, int index);

  void Init(int c);
  // Moves the visual twin (keeping its depth) and the physical twin (to z 0).
  void SetPosition(double px, double py);
  void SetPosition3(double px, double py, double pz);
  void SetVisible(bool v);
  void SetSoundEnabled(bool b);
  bool IsRock() const { return GetKind() == kBubbleRock; }
  bool IsSuperman() const { return GetKind() == kBonusSuperman; }

  GBubbleVisual* GetVisual() const { return visual; }
  GPBubble* GetPhysical() const { return physical; }

  GBubble(const GBubble&) = delete;
  GBubble& operator=(const GBubble&) = delete;

  GBubbleVisual* visual = nullptr;  // owned; null until Init
  GPBubble* physical = nullptr;     // owned; null until Init
  bool soundEnabled = true;
  int state = 0;
  int color = kColorNone;
  int repaintColor = 0;
  int savedColor = 0;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

 protected:
  // Replaces both twins: a new physical twin at the origin and a new visual
  // of the class for visualClass (a bubble kind), its kind field set to
  // kindField, created in the colour with the twin's scale and moved to (0, 0).
  void MakeTwins(int visualClass, int kindField, int c);
  // Deletes both twins (the visual first: it reads the twin's scale).
  void DeleteTwins();
  // Set-up shared by the bonuses: position at the origin, a physical twin
  // and a visual of the kind's class with the twin's radius ...
  void InitBonusTwins(int visualClass, int c);
  // ... and, after the class's fields, the colour to the object and (once
  // more) to its visual.
  void InitBonusColour(int c);
};

// "%s.Bubble%d.<name>"
std::string BubbleKey(const char* prefix, int index, const char* name);

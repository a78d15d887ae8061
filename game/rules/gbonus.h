// Bonus bubbles and the rock. A bonus does something when it takes effect
// (Activate: calls the grid or the game and puts its icon on the bonus
// panel); the timer bomb arms itself, counts down and asks the grid to
// explode it; the rock never changes colour and is never removed.
#pragma once

#include "game/rules/gbubble.h"

class GFieldOwner;
class GGridEffects;

class GRemoveLineBonus : public GBubble {
 public:
  void Init(int colour, GGridEffects* grid);
  void Activate() override;
  int GetKind() const override { return kBonusRemoveLine; }
  void Save(OPropertySet& set, const char* prefix, int index) override;
  bool Load(OPropertySet& set, const char* prefix, int index) override;

  GGridEffects* owner = nullptr;
  int num_lines = 0;
};

class GMultiplyScoreBonus : public GBubble {
 public:
  void Init(int colour, GFieldOwner* game, int coeff);
  void Activate() override;
  int GetKind() const override { return kBonusMultiplyScore; }
  void Save(OPropertySet& set, const char* prefix, int index) override;
  bool Load(OPropertySet& set, const char* prefix, int index) override;

  GFieldOwner* owner = nullptr;
  int num_turns = 0;
  int multiply_coeff = 0;
};

class GFinishLevelBonus : public GBubble {
 public:
  void Init(int colour, GFieldOwner* game);
  void Activate() override;
  int GetKind() const override { return kBonusFinishLevel; }

  GFieldOwner* owner = nullptr;
};

class GShowPathBonus : public GBubble {
 public:
  void Init(int colour, GFieldOwner* game);
  void Activate() override;
  int GetKind() const override { return kBonusShowPath; }
  void Save(OPropertySet& set, const char* prefix, int index) override;
  bool Load(OPropertySet& set, const char* prefix, int index) override;

  GFieldOwner* owner = nullptr;
  int num_turns = 0;
};

class GTimerBomb : public GBubble {
 public:
  void Init(int colour, GGridEffects* grid);
  void Update(double dt) override;
  void Activate() override;
  // 14 and 6..12 and above 14 become any-colour; 5 and less and 13 stay.
  void SetColor(int c, bool toVisual) override;
  int GetKind() const override { return kBonusTimerBomb; }
  bool IsRemovable() const override { return exploded; }
  void Save(OPropertySet& set, const char* prefix, int index) override;
  bool Load(OPropertySet& set, const char* prefix, int index) override;
  virtual bool IsActivated() const { return is_activated; }

  GGridEffects* owner = nullptr;
  int radius = 1;       // the grid's explosion radius
  double timer = 0.0;   // ms left once armed
  bool is_activated = false;
  bool exploded = false;
};

class GColorDestroyBonus : public GBubble {
 public:
  void Init(int colour, GGridEffects* grid);
  void Activate() override;
  int GetKind() const override { return kBonusColorDestroy; }

  GGridEffects* owner = nullptr;
};

class GExplodeBombsBonus : public GBubble {
 public:
  void Init(int colour, GGridEffects* grid);
  void Activate() override;
  int GetKind() const override { return kBonusExplodeBombs; }

  GGridEffects* owner = nullptr;
};

class GRepaintBonus : public GBubble {
 public:
  void Init(int colour);
  void Activate() override;  // the game repaints around the landing shot
  int GetKind() const override { return kBonusRepaint; }
};

class GTurtleBonus : public GBubble {
 public:
  void Init(int colour, GFieldOwner* game);
  void Activate() override;
  int GetKind() const override { return kBonusTurtle; }

  GFieldOwner* owner = nullptr;
};

class GSupermanBonus : public GBubble {
 public:
  void Init(int colour);
  void Activate() override {}  // the shot knocks bubbles out in flight
  int GetKind() const override { return kBonusSuperman; }
};

class GRock : public GBubble {
 public:
  void Init(GGridEffects* grid);
  void Activate() override {}
  void SetColor(int c, bool toVisual) override { color = kColorBlack; }
  int GetColor() const override { return kColorBlack; }
  int GetKind() const override { return kBubbleRock; }
  bool IsRemovable() const override { return false; }

  GGridEffects* owner = nullptr;
};

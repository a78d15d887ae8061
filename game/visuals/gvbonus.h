// The bonus and rock visuals: each shows a small animated model of its own
// instead of the coloured sphere, and otherwise animates as a bubble. The
// seven "long" classes have the shine shell and glow plane and glint; the
// finish-level bonus, the timer bomb, the superman bonus and the rock have
// neither.
#pragma once

#include "game/visuals/gvbubble.h"

class GVRemoveLineBonus : public GVBubble {
 public:
  void Create(int colour, const OVector3* scaleSource) override;
};

class GVMultiplyScoreBonus : public GVRemoveLineBonus {
 public:
  void Create(int colour, const OVector3* scaleSource) override;
  void SetColour(int colour) override;
};

class GVFinishLevelBonus : public GVRemoveLineBonus {
 public:
  void Create(int colour, const OVector3* scaleSource) override;
  // A label textured in the bubble's colour.
  void SetColour(int colour) override;
};

class GVShowPathBonus : public GVRemoveLineBonus {
 public:
  void Create(int colour, const OVector3* scaleSource) override;
  void SetColour(int colour) override;
};

class GVTimerBombBonus : public GVRemoveLineBonus {
 public:
  void Create(int colour, const OVector3* scaleSource) override;
  void Update(double dt) override;
  // Arms the pulse (the bomb is ticking).
  void StartTicking() override;

  bool m_ticking = false;
  double m_tickRate = 0.0;

 protected:
  void BeforeKind() override { m_tickRate = 0.002; }
};

class GVColorDestroyBonus : public GVRemoveLineBonus {
 public:
  void Create(int colour, const OVector3* scaleSource) override;
};

class GVExplodeBombsBonus : public GVRemoveLineBonus {
 public:
  void Create(int colour, const OVector3* scaleSource) override;
};

class GVRepaintBonus : public GVRemoveLineBonus {
 public:
  void Create(int colour, const OVector3* scaleSource) override;
};

class GVTurtleBonus : public GVRemoveLineBonus {
 public:
  void Create(int colour, const OVector3* scaleSource) override;
};

class GVSupermanBonus : public GVRemoveLineBonus {
 public:
  void Create(int colour, const OVector3* scaleSource) override;
  // Always the fixed gold colour; reports colour 13.
  void SetColour(int colour) override;
};

// The rock: a stone model at a random angle that falls away instead of
// bursting and drops in from higher up, over a longer time.
class GVRock : public GVBubble {
 public:
  void Create(int colour, const OVector3* scaleSource) override;
  void SetState(int state) override;
};

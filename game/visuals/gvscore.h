// The two counters of the heads-up display: the score ("%d") and the shots
// that remain before a new line comes in ("Shots Remaining: %d", the last
// digit only). The game scene draws their texts in its overlay pass.
#pragma once

#include "OText/otext.h"
#include "foundation/orefptr.h"
#include "game/rules/gseams.h"

class GVScore : public GScoreVisual {
 public:
  GVScore() = default;
  ~GVScore() override = default;

  void CreateFont() override;
  // Adds the text to the scene's overlay texts (once).
  void AddToScene() override;
  void SetPosition(double x, double y) override;
  void SetValue(int n) override;

  OText text;
  ORefPtr<OFont> font;
};

class GVTryLeft : public GTryLeftVisual {
 public:
  GVTryLeft() = default;
  ~GVTryLeft() override = default;

  bool CreateFont(int n) override;
  void SetValue(int n) override;
  void SetPosition(double x, double y) override;
  void Show() override;
  // Only the value and the flag change: the scene keeps drawing the text
  // while the display is registered.
  void Hide() override;
  void AddToScene() override;
  void RemoveFromScene() override;

  OText text;
  ORefPtr<OFont> font;
  bool visible = true;
  double x = 0.0;
  double y = 0.0;
};

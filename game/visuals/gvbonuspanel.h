// The row of bonus icons below the gun, one small bubble visual per kind of
// bonus on the field, and the hint line at the bottom of the screen that
// describes a bonus or special bubble for 6000 ms.
#pragma once

#include <string>
#include <vector>

#include "OText/otext.h"
#include "foundation/orefptr.h"

class GVBubble;

class GVBonusPanel {
 public:
  GVBonusPanel();
  ~GVBonusPanel();
  GVBonusPanel(const GVBonusPanel&) = delete;
  GVBonusPanel& operator=(const GVBonusPanel&) = delete;

  void CreateFont();
  // Where the row begins. The hint line starts at (600, 10) on the
  // 1024 x 768 screen; one too long for that spot moves left (to end before
  // the menu button in the corner), and one of two lines moves up, so that
  // the whole hint stays on the screen.
  void SetPosition(double x, double y);
  // One icon per kind: a further bonus of a kind that has one only counts.
  // A new icon takes the first place in the row that no icon holds.
  void AddIcon(int kind, int colour);
  // The icon of the kind bursts and leaves the row.
  void RemoveIcon(int kind);
  // Every icon that is not leaving bursts; the hint is hidden.
  void BurstIcons();
  // Every icon goes at once; the hint is hidden.
  void DeleteIcons();
  void ShowHint(int kind, int colour);
  void HideHint();
  // Draws the hint line while it is shown (screen camera).
  void DrawHint();
  // The hint's text for a bubble (also kept as lastHint).
  std::string HintText(int kind, int colour);
  void Update(double dt);

  bool IsHintShown() const { return hint.visible != 0; }

  std::vector<GVBubble*> icons;
  // The place in the row of each icon, by the icons' order: 0 at x, each
  // next place 1.47 U further.
  std::vector<int> slots;
  OText hint;
  std::string lastHint;
  int hintTimer = 0;
  double x = 0.0;
  double y = 0.0;
  ORefPtr<OFont> font;
};

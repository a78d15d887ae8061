// What the grid's sources use of the bubbles, the scene and the log.
// Internal to the grid.
#pragma once

#include "game/rules/gbonus.h"
#include "game/rules/gbubble.h"
#include "game/rules/gpbubble.h"
#include "game/rules/gpoint.h"
#include "game/rules/gseams.h"
#include "game/rules/gsounds.h"

// Distance between two rows of cells, in cell pitches: sqrt(3) / 2.
constexpr double kRowPitch = 0.8660254037844386;

inline GPBubble* BubbleTwin(GBubble* b) { return b ? b->GetPhysical() : nullptr; }
inline GPoint BubblePosition(const GBubble* b) { return GPoint(b->x, b->y); }
inline void SetBubbleDropCount(int n) { SetFallingBubbleCount(n); }
inline int TimerBombRadius(GBubble* b) {
  return b->GetKind() == kBonusTimerBomb ? static_cast<GTimerBomb*>(b)->radius : 1;
}
inline void DisturbSceneWater(double x, double y, double strength) {
  if (gSceneHooks) gSceneHooks->DisturbWater(x, y, strength);
}
// Logs the error and shows it in a message box.
void ReportError(const char* text);

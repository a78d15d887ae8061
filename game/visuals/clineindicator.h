// The progress bar of the game scene: the bar model of
// "data/progress_bar.krz" whose inner part "indikator" is stretched along X
// to a value between 0 and 1. The grid sets the value and whether it shows.
#pragma once

#include "game/rules/gseams.h"
#include "scene/o3d.h"

class OGroupModel;
class OModel;

class CLineIndicator : public GLineIndicatorHooks {
 public:
  // Loads the bar; a file that cannot be read ends the process.
  CLineIndicator();
  // For tests: no load.
  explicit CLineIndicator(OGroupModel* bar);
  ~CLineIndicator() override;
  CLineIndicator(const CLineIndicator&) = delete;
  CLineIndicator& operator=(const CLineIndicator&) = delete;

  void Load();
  void SetShown(bool on) override { shown = on; }
  // Clamped to [0, 1]; a value that is not a number shows an empty bar.
  void SetValue(double v) override;
  void Draw();

  bool shown = false;
  OGroupModel* group = nullptr;
  OModel* indicator = nullptr;
  O3D savedTransform;

 private:
  // Blend, material flags, the inner part and its transform.
  void Prepare();
};

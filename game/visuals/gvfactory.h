// The visual twins of the game scene, made for the rules: install one as
// gVisualFactory while the scene exists.
#pragma once

#include "game/rules/gseams.h"

class GVVisualFactory : public GVisualFactory {
 public:
  GBubbleVisual* NewBubbleVisual(int kind) override;
  GGunVisual* NewGunVisual() override;
  GTryLeftVisual* NewTryLeftVisual() override;
  GScoreVisual* NewScoreVisual(bool sniper) override;
  GPathPreviewVisual* NewPathPreview() override;
  GHint* NewHint() override;
  // The hint must be one of NewHint's.
  bool LoadHintModels(GHint* hint, const std::string& modelFile) override;
};

// The one factory of the process, for the shell to install.
GVVisualFactory& SceneVisualFactory();

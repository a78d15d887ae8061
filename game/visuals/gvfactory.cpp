/*
 * Supplies the scene's concrete visuals through the rules' factory interface. Gun, try-left,
 * score, path preview and hint are newly allocated here, bubble visuals come from NewVisualBubble,
 * and LoadHintModels casts the hint back to CHint before forwarding.
 */
#include "game/visuals/gvfactory.h"

#include "game/visuals/chint.h"
#include "game/visuals/gvbonus.h"
#include "game/visuals/gvgun.h"
#include "game/visuals/gvpathpreview.h"
#include "game/visuals/gvscore.h"

GBubbleVisual* GVVisualFactory::NewBubbleVisual(int kind) { return NewVisualBubble(kind); }
GGunVisual* GVVisualFactory::NewGunVisual() { return new GVGun; }
GTryLeftVisual* GVVisualFactory::NewTryLeftVisual() { return new GVTryLeft; }
GScoreVisual* GVVisualFactory::NewScoreVisual(bool) { return new GVScore; }
GPathPreviewVisual* GVVisualFactory::NewPathPreview() { return new GVPathPreview; }
GHint* GVVisualFactory::NewHint() { return new CHint; }

// A hint that is not a CHint fails the cast and gives false without loading anything.
bool GVVisualFactory::LoadHintModels(GHint* hint, const std::string& modelFile) {
  auto* h = dynamic_cast<CHint*>(hint);
  return h && ::LoadHintModels(h, modelFile);
}

GVVisualFactory& SceneVisualFactory() {
  // A function-local static: it is built on the first call and lives until the process ends.
  static GVVisualFactory factory;
  return factory;
}

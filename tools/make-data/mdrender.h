// Still pictures of the generator's own models, drawn as the game's scene
// lights them in play: for the screens that show a bubble, a bonus or a rock
// on a flat panel, where the interface's plain ambient light would show the
// model as a flat blot of its colour.
#pragma once

#include <memory>

#include "mdimage.h"
#include "mdmodel.h"

namespace md {

struct ModelView {
  // Turns the model in its own axes before it is looked at from +Z with +Y
  // up (the way the scene shows a bubble's model).
  OMatrix turn;
  int size = 256;          // the picture's side in pixels
  float fill = 0.8f;       // share of the side the model's widest extent takes
  // The scene's environment picture, sphere-mapped and added to the colour
  // of the first material of the model's first part, as the game's resource
  // holder adds it; null for none.
  std::shared_ptr<const Image> environment;
};

// The model drawn on a clear picture, its edges smoothed; where it is not,
// the picture is clear.
Image RenderModel(const Node& root, const ModelView& view);

}  // namespace md

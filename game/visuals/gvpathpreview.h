// The shot-path preview: a trail of small dots along the path the shot
// physics works out from the gun to the aimed point, bounces included. The
// dots crawl slowly along their legs and stir the water. The path is worked
// out every frame with a probe bubble on a physics object of the preview's
// own, so a shot in flight is never touched.
#pragma once

#include <vector>

#include "game/rules/gseams.h"

class OModel;
class GBubble;
class GPhysicalSpace;

class GVPathPreview : public GPathPreviewVisual {
 public:
  static constexpr int kDots = 500;
  static constexpr int kMaxShown = 400;

  GVPathPreview() = default;
  ~GVPathPreview() override;
  GVPathPreview(const GVPathPreview&) = delete;
  GVPathPreview& operator=(const GVPathPreview&) = delete;

  // physics: the game's shot physics (not owned); the preview works on a
  // copy over the same grid and walls.
  void Create(GPhysicalSpace* physics, double x, double y) override;
  void SetActive(bool firstLegOnly) override { this->firstLegOnly = firstLegOnly; }
  void AttachToScene() override;
  void SetTarget(double x, double y) override;
  // The scene's aiming: ignored while the aim is locked.
  void SetAim(double x, double y);
  void SetOrigin(double x, double y) override;
  // The loaded bubble's colour (13 white, 14 black dots).
  void SetColour(int bubbleColour);
  void Update(double dt);
  // Lays out the dots along a path (points in field units).
  void LayOut(const std::vector<OVector3>& path);

  std::vector<OModel*> dots;
  double targetX = 0.0;
  double targetY = 0.0;
  int colour = 0;
  bool firstLegOnly = false;
  GPhysicalSpace* physics = nullptr;
  GBubble* probe = nullptr;
  double originX = 0.0;
  double originY = 0.0;
  int dotCount = -1;
  double phase = 0.0;

 private:
  GPhysicalSpace* own_ = nullptr;  // the preview's own physics
  void DeleteDots();
};

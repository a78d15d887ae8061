/*
 * Keeps a pool of dot models and lays them along the shot path. Create copies the game's physics
 * into a private GPhysicalSpace over the same grid and walls, builds the dots from the path-dot
 * model and puts a probe bubble at the gun. Each Update shoots the probe at the target on that
 * private copy, moves the crawl phase on, lays the dots along the path it gets back and pokes the
 * water under every visible dot. SetColour recolours the pool, and SetAim does nothing while
 * aimLocked is set. The destructor frees the dots, the probe and the private physics.
 */
#include "game/visuals/gvpathpreview.h"

#include <cmath>

#include "game/rules/gbubble.h"
#include "game/rules/gphysicalspace.h"
#include "game/visuals/gresources.h"
#include "game/visuals/gvbubble.h"
#include "game/visuals/gvisualspace.h"
#include "scene/omodel.h"

namespace {

void SetDotColour(OModel* dot, float r, float g, float b) {
  OMaterial* m = dot->GetMaterial(0);
  if (!m) return;
  m->GetDiffuse().Set(r, g, b, 1.0f);
  m->GetSpecular().Set(r, g, b, 1.0f);
}

// Only indices 0 to 7 are read; any other colour takes entry 0.
const GColor& Tint(int c) { return gBubbleColors[(c >= 0 && c <= 7) ? c : 0]; }

}  // namespace

GVPathPreview::~GVPathPreview() {
  DeleteDots();
  delete probe;
  delete own_;
}

void GVPathPreview::DeleteDots() {
  for (OModel* d : dots) delete d;
  dots.clear();
}

// Create can be called again: the private physics and the probe are replaced each time. When p is
// null, own_ stays null and Update lays out no path.
void GVPathPreview::Create(GPhysicalSpace* p, double x, double y) {
  phase = 0.0;
  physics = p;
  delete own_;
  own_ = p ? new GPhysicalSpace(p->grid, p->walls, p->wallCount) : nullptr;
  // The dots are made once; a second Create keeps them.
  if (static_cast<int>(dots.size()) != dotCount || dotCount != kDots) {
    DeleteDots();
    dotCount = kDots;
    ORefPtr<OModel> source = gResources.GetModel(kModelPathDot);
    const GColor& e = Tint(colour);
    dots.reserve(kDots);
    for (int i = 0; i < kDots; ++i) {
      auto* dot = new OModel;
      dot->CopyFrom(source.Get());
      SetDotColour(dot, e.r, e.g, e.b);
      dot->SetUniformScale(0.4f);
      dots.push_back(dot);
    }
  }
  delete probe;
  probe = new GBubble;
  probe->Init(-1);
  probe->SetPosition(x, y);
  originX = x;
  originY = y;
}

void GVPathPreview::AttachToScene() {
  if (gVisualSpace) gVisualSpace->SetPathPreview(this);
}

void GVPathPreview::SetTarget(double x, double y) {
  targetX = x;
  targetY = y;
}

void GVPathPreview::SetAim(double x, double y) {
  if (aimLocked) return;
  SetTarget(x, y);
}

void GVPathPreview::SetOrigin(double x, double y) {
  originX = x;
  originY = y;
  if (probe) probe->SetPosition(x, y);
}

void GVPathPreview::SetColour(int c) {
  // 13 and 14 become 6 and 7; 6 then draws white dots instead of its table colour.
  if (c == 13) c = 6;
  if (c == 14) c = 7;
  // A repeated colour returns early and keeps the alphas LayOut set; a change sets every alpha
  // back to 1 until the next LayOut.
  if (c == colour) return;
  colour = c;
  const GColor& e = Tint(c);
  for (OModel* dot : dots) {
    if (c == 6)
      SetDotColour(dot, 1.0f, 1.0f, 1.0f);
    else
      SetDotColour(dot, e.r, e.g, e.b);
    SetMaterialAlpha(dot->GetMaterial(0), 1.0f);
  }
}

void GVPathPreview::Update(double dt) {
  if (!shown) return;
  // The shot runs before LayOut, so the dots follow this frame's aim.
  if (own_ && probe) {
    own_->SetShot(probe);
    own_->Shoot(targetX, targetY, 1.0);
    own_->TakeShot();
  }
  // The phase grows by 0.0012 per unit of dt; at dt = 16 that is about 0.019 per call, so it
  // passes 1 and resets to 0 about every 53 calls.
  if (phase > 1.0)
    phase = 0.0;
  else
    phase += 0.0012 * dt;
  if (own_) LayOut(own_->path);
  for (OModel* dot : dots) {
    if (!dot->visible) continue;
    const OVector3 p = dot->GetPosition();
    // Up to kMaxShown dots each push the water by 20 every frame.
    if (gSceneHooks) gSceneHooks->DisturbWater(p.x, p.y, 20.0);
  }
}

// Each leg gets one dot per whole U of its length. Legs of 3.7 U and 2.2 U get 3 and 2 dots, 5
// shown. An empty path gives -1 legs and a one-point path gives 0, so every dot is hidden.
// firstLegOnly keeps only the first leg.
void GVPathPreview::LayOut(const std::vector<OVector3>& path) {
  const int points = static_cast<int>(path.size());
  const int legs = firstLegOnly ? (points > 1 ? 1 : 0) : points - 1;
  auto legDots = [&](int k) {
    const float dx = path[k].x - path[k - 1].x, dy = path[k].y - path[k - 1].y;
    return static_cast<int>(std::sqrt(dx * dx + dy * dy) / static_cast<float>(U));
  };
  int show = 0;
  for (int k = 1; k <= legs; ++k) show += legDots(k);
  if (show > kMaxShown) show = kMaxShown;
  // Visibility is set from the capped count before placement, so dots past kMaxShown stay hidden
  // even if they are placed.
  for (size_t i = 0; i < dots.size(); ++i) dots[i]->visible = static_cast<int>(i) < show ? 1 : 0;

  size_t next = 0;
  for (int k = 1; k <= legs && next < dots.size(); ++k) {
    const int n = legDots(k);
    if (n <= 0) continue;
    const OVector3 d(path[k].x - path[k - 1].x, path[k].y - path[k - 1].y, 0.0f);
    const OVector3 step = d * (1.0f / static_cast<float>(n));
    OVector3 unit = step;
    unit.Normalize();
    const OVector3 start(path[k - 1].x, path[k - 1].y, -0.5f * U);
    // The phase shifts every dot along its leg by up to about one field unit, which makes the
    // trail crawl.
    const OVector3 offset = unit * static_cast<float>(phase);
    // The first and last legs are opaque, middle legs fade to 0.35; a one-leg path is opaque.
    const float alpha = (k == 1 || k >= points - 1) ? 1.0f : 0.35f;
    for (int j = 0; j < n && next < dots.size(); ++j) {
      OModel* dot = dots[next++];
      dot->SetPosition(start + offset + step * static_cast<float>(j));
      SetMaterialAlpha(dot->GetMaterial(0), alpha);
    }
  }
}

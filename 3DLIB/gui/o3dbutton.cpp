#include "gui/o3dbutton.h"

#include "foundation/oformat.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

OVector3 ProjectToWindow(const OMatrix& s, const OVector3& p) {
  const float* a = s.Data();
  const float x = a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12];
  const float y = a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13];
  const float z = a[2] * p.x + a[6] * p.y + a[10] * p.z + a[14];
  const float w = a[3] * p.x + a[7] * p.y + a[11] * p.z + a[15];
  if (std::fabs(w) > 1e-12f) return OVector3(x / w, y / w, z / w);
  return OVector3(x, y, z);
}

O3DButton::O3DButton() : caption(new OText) {}

O3DButton::O3DButton(OGroupModel* scene, const char* normal, const char* highlight,
                     const char* pressed, const char* overlay)
    : caption(new OText) {
  if (scene) Load(scene, normal, highlight, pressed, overlay);
}

O3DButton::~O3DButton() {
  // The caption may live on in the scene's group: it shows no more.
  if (caption) caption->visible = 0;
}

void O3DButton::Load(OGroupModel* scene, const char* normal, const char* highlight,
                     const char* pressed, const char* overlay) {
  auto find = [scene](const char* name) {
    return scene && name ? scene->FindModel(name) : ORefPtr<OModel>();
  };
  normalModel = find(normal);
  highlightModel = find(highlight);
  pressedModel = find(pressed);
  overlayModel = find(overlay);
  Refresh();
}

void O3DButton::SetModels(ORefPtr<OModel> normal, ORefPtr<OModel> highlight,
                          ORefPtr<OModel> pressed, ORefPtr<OModel> overlay) {
  normalModel = normal;
  highlightModel = highlight;
  pressedModel = pressed;
  overlayModel = overlay;
  Refresh();
}

void O3DButton::GetModels(ORefPtr<OModel>* normal, ORefPtr<OModel>* highlight,
                          ORefPtr<OModel>* pressed, ORefPtr<OModel>* overlay) const {
  if (normal) *normal = normalModel;
  if (highlight) *highlight = highlightModel;
  if (pressed) *pressed = pressedModel;
  if (overlay) *overlay = overlayModel;
}

void O3DButton::SetText(const char* text) {
  if (caption) caption->SetText(text);
}

void O3DButton::SetTextF(const char* format, ...) {
  if (!format) return SetText(nullptr);
  va_list args;
  va_start(args, format);
  const std::string out = OFormatV(format, args);
  va_end(args);
  SetText(out.c_str());
}

void O3DButton::Refresh() {
  SelectModel();
  MeasureHitArea();
  PlaceCaption();
}

void O3DButton::SelectModel() {
  shownModel = nullptr;
  const ORefPtr<OModel>* all[4] = {&normalModel, &highlightModel, &pressedModel, &overlayModel};
  if (!(state & kStateVisible)) {
    for (auto* m : all)
      if (*m) (*m)->visible = 0;
    return;
  }
  const ORefPtr<OModel>* order[3];
  if (state & kStateHighlight) {
    order[0] = &highlightModel, order[1] = &pressedModel, order[2] = &normalModel;
  } else if (state & kStatePressedLook) {
    order[0] = &pressedModel, order[1] = &highlightModel, order[2] = &normalModel;
  } else {
    order[0] = &normalModel, order[1] = &highlightModel, order[2] = &pressedModel;
  }
  for (auto* m : order)
    if (*m) {
      shownModel = *m;
      break;
    }
  for (int i = 0; i < 3; ++i)
    if (*all[i]) (*all[i])->visible = all[i]->Get() == shownModel.Get() ? 1 : 0;
  // A model used for two appearances is visible when shown as either.
  if (shownModel) shownModel->visible = 1;
  if (overlayModel) overlayModel->visible = 1;
}

void O3DButton::MeasureHitArea() {
  if (!camera) return;
  const OMatrix& screen = camera->GetScreenMatrix();
  if (shape == 0) {
    if (!shownModel) return;
    float radius = 0.0f;
    OVector3 centre;
    shownModel->ComputeBoundingSphere(&radius, &centre);
    OMatrix world;
    shownModel->GetWorldMatrix(&world);
    const OVector3 c = world * centre;
    const OVector3 p = ProjectToWindow(screen, c);
    // The radius in the world (the model's largest axis scale), measured
    // across the view: along the camera's own X axis.
    const float scale = std::max(world.GetColumn(0).Length(),
                                 std::max(world.GetColumn(1).Length(), world.GetColumn(2).Length()));
    OVector3 side = camera->GetAxis(0);
    side.Normalize();
    const OVector3 q = ProjectToWindow(screen, c + side * (radius * scale));
    x0 = p.x;
    y0 = p.y;
    depth = p.z;
    x1 = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y));
    return;
  }
  OModel* m = shownModel ? shownModel.Get() : normalModel.Get();
  if (!m) return;
  OVector3 lo, hi;
  m->ComputeBoundingBox(&lo, &hi);
  OMatrix world;
  m->GetWorldMatrix(&world);
  const OVector3 a = ProjectToWindow(screen, world * lo);
  const OVector3 b = ProjectToWindow(screen, world * hi);
  x0 = std::min(a.x, b.x);
  x1 = std::max(a.x, b.x);
  y0 = std::min(a.y, b.y);
  y1 = std::max(a.y, b.y);
  depth = std::min(a.z, b.z);
}

void O3DButton::PlaceCaption() {
  if (!caption) return;
  caption->visible = (state & kStateVisible) ? 1 : 0;
  OModel* shown = shownModel.Get();
  if (!shown) return;
  if (!caption->parent) {
    if (auto* group = dynamic_cast<OGroupModel*>(shown->parent)) {
      // Drawn with the scene, in the scene's frame.
      caption->useScreenCamera = false;
      group->AddChild(ORefPtr<OModel>(caption));
    }
  }
  OVector3 lo, hi;
  shown->ComputeBoundingBox(&lo, &hi);
  // The caption is turned so that its up is the box's -Z: half a character
  // further along +Z centres one line of it on the box's middle.
  OVector3 at((lo.x + hi.x) * 0.5f, hi.y, (lo.z + hi.z) * 0.5f + 0.5f * caption->charHeight);
  // Left-aligned text starts three quarters of a character inside the box's
  // left edge (clear of the box's frame), right-aligned text ends at its
  // right edge, centred text is centred on it: the caption stays inside its
  // box.
  if (caption->alignment == 1)
    at.x = lo.x + (hi.x - lo.x) * 0.5f;
  else if (caption->alignment == 2)
    at.x = hi.x;
  else
    at.x = lo.x + 0.75f * caption->charWidth;
  caption->matrix = shown->matrix;
  caption->SetPosition(shown->matrix * at);
  caption->RotateX(-1.5707964f);
}

void O3DButton::OnStateChanged(unsigned set, unsigned clear) {
  OButton<O3DControl>::OnStateChanged(set, clear);
  if ((set | clear) & (kStateVisible | kStateNormal | kStateHighlight | kStatePressedLook)) Refresh();
  if ((set & (kStateNormal | kStateHighlight | kStatePressedLook)) && shownModel)
    shownModel->PlayAnimations(0.0f, -1.0f, -1.0f);
}

/*
 * Builds a slider from a track and a thumb button and poses the thumb by playing its animations at
 * the value; the axis used for dragging is measured once, from the centres of the thumb's hit
 * rectangle at values 0 and 1.
 */
#include "gui/o3dslider.h"

namespace {

OVector3 RectCentre(const O3DButton* b) {
  return OVector3((b->x0 + b->x1) * 0.5f, (b->y0 + b->y1) * 0.5f, b->depth);
}

// A button without a highlight of its own has its focus bit locked as it is, off for a new button,
// so it never takes the focus.
void LockFocusWithoutHighlight(O3DButton* b) {
  if (!b->highlightModel || b->highlightModel.Get() == b->normalModel.Get())
    b->LockState(kStateActive, true);
}

}  // namespace

O3DSlider::O3DSlider() { SetValue(0.0f); }

O3DSlider::O3DSlider(OGroupModel* scene, const char* trackNormal, const char* trackHighlight,
                     const char* trackPressed, const char* thumbNormal, const char* thumbHighlight,
                     const char* thumbPressed) {
  track = new O3DButton(scene, trackNormal, trackHighlight, trackPressed, nullptr);
  thumb = new O3DButton(scene, thumbNormal, thumbHighlight, thumbPressed, nullptr);
  AddChild(track);
  AddChild(thumb);
  LockFocusWithoutHighlight(track);
  LockFocusWithoutHighlight(thumb);
  Refresh();
  SetValue(0.0f);
}

void O3DSlider::Refresh() {
  OSlider<O3DButton>::Refresh();
  // Measured at most once per refresh: a thumb whose two ends project to the
  // same point stays unmeasured instead of being measured over and over.
  bool measured = false;
  if (axisLength2 < 0.00001f && thumb && thumb->shownModel &&
      thumb->shownModel->GetAnimationCount() > 0) {
    MeasureAxis();
    measured = true;
  }
  // The start value of -1 marks a slider never set: the first refresh makes it 0 and poses the
  // thumb.
  if (value < 0.0f) {
    OSlider<O3DButton>::SetValue(0.0f);
    PoseThumb();
  } else if (measured) {
    PoseThumb();
  }
}

void O3DSlider::MeasureAxis() {
  OModel* m = thumb->shownModel.Get();
  const float duration = m->GetLongestAnimationDuration();
  // A rectangle hit area, so RectCentre reads x0..y1 as corners; the thumb keeps it afterwards.
  thumb->shape = 1;
  m->PlayAnimations(0.0f, 0.0f, duration);
  thumb->Refresh();
  const OVector3 a = RectCentre(thumb);
  m->PlayAnimations(1.0f, 1.0f, duration);
  thumb->Refresh();
  const OVector3 b = RectCentre(thumb);
  axisStartX = a.x;
  axisStartY = a.y;
  axisEndX = b.x;
  axisEndY = b.y;
  // Squared length in window units, the divisor for dragging: start (100, 200) and end (300, 200)
  // give 40000, and a pointer at x 200 gives value 0.5.
  axisLength2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
}

void O3DSlider::PoseThumb() {
  if (!thumb) return;
  if (OModel* m = thumb->shownModel.Get()) {
    const float duration = m->GetLongestAnimationDuration();
    m->PlayAnimations(value, value, duration);
  }
  // Refreshed so the hit area follows the new pose.
  thumb->Refresh();
}

void O3DSlider::SetValue(float v) {
  OSlider<O3DButton>::SetValue(v);
  // Each set retries the axis measurement until it succeeds.
  if (axisLength2 < 0.00001f) Refresh();
  PoseThumb();
}

// A slider: a group of two buttons, the track and the thumb. The thumb's
// animation runs along the axis from value 0 to value 1; dragging the thumb
// or the Left and Right keys move the value.
#pragma once

#include <algorithm>

#include "gui/o3dbutton.h"
#include "gui/ogroupcontrol.h"

template <class Button>
class OSlider : public OGroupControl {
 public:
  OSlider() = default;

  virtual float GetValue() { return value; }
  // Clamped to 0..1.
  virtual void SetValue(float v) { value = std::max(0.0f, std::min(1.0f, v)); }

  // Dragging: the pointer projected on the axis.
  void OnChildMouseMove(OControl* child, int x, int y, bool* handled) override {
    OGroupControl::OnChildMouseMove(child, x, y, handled);
    if (*handled && child && child == thumb && (child->GetState() & kStateCapture) &&
        axisLength2 > 0.00001f) {
      const float dx = axisEndX - axisStartX, dy = axisEndY - axisStartY;
      SetValue(((static_cast<float>(x) - axisStartX) * dx +
                (static_cast<float>(y) - axisStartY) * dy) /
               axisLength2);
    }
  }
  // Left and Right move the value by a tenth; they are not passed on as
  // handled, so the interface neither presses nor moves the focus.
  void OnChildDown(OControl* child, int key, bool* handled) override {
    *handled = !(key == kKeyLeft || key == kKeyRight);
    OGroupControl::OnChildDown(child, key, handled);
    if (*handled) return;
    if (key == kKeyLeft) SetValue(value - 0.1f);
    if (key == kKeyRight) SetValue(value + 0.1f);
  }
  void OnChildUp(OControl* child, int key, bool* handled) override {
    *handled = !(key == kKeyLeft || key == kKeyRight);
    OGroupControl::OnChildUp(child, key, handled);
  }

  Button* thumb = nullptr;
  Button* track = nullptr;
  float value = -1.0f;
  float axisStartX = 0.0f, axisStartY = 0.0f, axisEndX = 0.0f, axisEndY = 0.0f;
  float axisLength2 = 0.0f;
};

class O3DSlider : public OSlider<O3DButton> {
 public:
  O3DSlider();
  // Track and thumb from the scene by their normal, highlight and pressed
  // model names; a button without a highlight of its own takes no focus.
  O3DSlider(OGroupModel* scene, const char* trackNormal, const char* trackHighlight,
            const char* trackPressed, const char* thumbNormal, const char* thumbHighlight,
            const char* thumbPressed);

  // The children; then, once, the axis: where the thumb stands at 0 and 1.
  void Refresh() override;
  // Clamps, stores and poses the thumb at the value.
  void SetValue(float v) override;

 private:
  void MeasureAxis();
  void PoseThumb();
};

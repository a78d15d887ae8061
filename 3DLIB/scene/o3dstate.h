// The base of every render state (camera, light, material, texture, fog,
// blend and the tests). Applying a state hands the object itself to the
// current renderer, which makes the graphics calls and records it on the
// render target's state stacks; with no current renderer nothing happens.
#pragma once

class O3DState {
 public:
  explicit O3DState(bool initiallyEnabled = true) : enabled(initiallyEnabled) {}
  O3DState(const O3DState& other) = default;
  // Copies the enabled flag only.
  O3DState& operator=(const O3DState& other) {
    enabled = other.enabled;
    return *this;
  }

  virtual ~O3DState();
  // Sets the flag, then applies the state in its new condition.
  virtual void Enable();
  virtual void Disable();
  virtual void Apply() = 0;

  bool IsEnabled() const { return enabled; }

  bool enabled;
};

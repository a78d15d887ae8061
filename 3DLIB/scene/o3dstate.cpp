/*
 * Both switches set the flag first, so Apply sees the new state.
 */
#include "scene/o3dstate.h"

O3DState::~O3DState() = default;

void O3DState::Enable() {
  enabled = true;
  Apply();
}

void O3DState::Disable() {
  enabled = false;
  Apply();
}

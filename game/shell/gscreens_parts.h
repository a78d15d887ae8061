// Pieces shared by the screens' files: keys, fade rate, states and helpers.
#pragma once

#include "foundation/orefptr.h"
#include "scene/o3dstate.h"

class OControl;
class OGroupModel;
class OMainWindow;
class OTexture;
class GGame;

namespace screenparts {

constexpr int kKeyEsc = 27;
constexpr int kKeyEnter = 13;
constexpr int kKeySpaceBar = 32;
constexpr float kFadeRate = 0.0055f;

ORefPtr<OTexture> FontTexture(const char* path);
// The white global ambient light of the full-window screens.
ORefPtr<O3DState> WhiteAmbient();
ORefPtr<O3DState> EnabledBlend();
ORefPtr<O3DState> EnabledDepthTest();
void WholeWindowHitArea(OControl* c, const OMainWindow* w);
void SetChildAlpha(OGroupModel& scene, unsigned index, float alpha);
GGame* RunningGame(OMainWindow* w);

}  // namespace screenparts

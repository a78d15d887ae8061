// Until the game scene's own code is in this library: the scene pointer and
// do-nothing stand-ins for its operations (the pointer stays null in these
// tests, so none of them runs; they only complete the program). The
// stand-ins step aside by themselves once the scene's code is in the tree.
#if !__has_include("game/visuals/gvisualspace.cpp")
#include "game/visuals/cpokkoturtle.h"
#include "game/visuals/gvbonuspanel.h"
#include "game/visuals/gvdragonfly.h"
#include "game/visuals/gvfish.h"
#include "game/visuals/gvfog.h"
#include "game/visuals/gvisualspace.h"

GVisualSpace* gVisualSpace = nullptr;

GVisualSpace::~GVisualSpace() = default;
void GVisualSpace::Draw(bool) {}
void GVisualSpace::Update(double) {}
void GVisualSpace::Resize(int, int) {}
void GVisualSpace::OnMouseMove(int, int) {}
void GVisualSpace::OnLButtonDown(int, int) {}
void GVisualSpace::OnRButtonDown(int, int) {}
void GVisualSpace::StartLevel(GGame*, int, int, bool) {}
bool GVisualSpace::IsFogShown() { return false; }
void GVisualSpace::DetachAll() {}
void GVisualSpace::ShowCaption(const char*, int, int) {}
void GVisualSpace::ShowCaptionNow(const char*, int) {}
bool GVisualSpace::IsCaptionShown() { return false; }
void GVisualSpace::FadeCaption() {}
void GVisualSpace::ShowTime(bool, int) {}
void GVisualSpace::AddBonusIcon(int, int) {}
void GVisualSpace::RemoveBonusIcon(int) {}
void GVisualSpace::ClearBonusIcons() {}
void GVisualSpace::DeleteBonusIcons() {}
void GVisualSpace::DisturbWater(double, double, double) {}
GLineIndicatorHooks* GVisualSpace::GetLineIndicator() { return nullptr; }
GTurtleHooks* GVisualSpace::GetTurtle() { return nullptr; }
void GVisualSpace::AddBubble(GVBubble*) {}
void GVisualSpace::RemoveBubble(GVBubble*) {}
void GVisualSpace::AddOverlayText(OText*) {}
void GVisualSpace::ShowBonusHint(int, int) {}
void GVisualSpace::NotifyThrow() {}
void GVisualSpace::SetGun(GVGun*) {}
GPoint GVisualSpace::ScreenToField(int, int) { return GPoint(); }

#endif

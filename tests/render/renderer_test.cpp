#include <gtest/gtest.h>

#include "render/orenderer.h"
#include "render/oscreenmode.h"
#include "support/fake_renderer.h"

namespace {

// A display that stays in one mode and counts how often it was asked to
// leave full screen.
class StillDisplay : public platform::Display {
 public:
  platform::DisplayMode mode{1024, 768, 32, 60};
  int leaves = 0;
  std::vector<platform::DisplayMode> Modes() override { return {mode}; }
  platform::DisplayMode Current() override { return mode; }
  bool Test(const platform::DisplayMode&, unsigned) override { return true; }
  bool EnterFullscreen(platform::Window*, const platform::DisplayMode&) override { return true; }
  bool EnterScaledFullscreen(platform::Window*, int, int) override { return true; }
  void LeaveFullscreen(platform::Window*) override { ++leaves; }
  platform::WindowRect GetRect(platform::Window*) override { return {}; }
  void SetRect(platform::Window*, int, int, int, int) override {}
};

}  // namespace

TEST(Renderer, BaseDefaults) {
  ASSERT_EQ(gRenderer, nullptr);
  FakeRenderer r(false);
  EXPECT_EQ(gRenderer, nullptr);
  for (RenderStateStack* slot : r.contexts) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(r.current, 0);
  EXPECT_EQ(r.GetCurrentContext(), 0);
  EXPECT_FALSE(r.IsCreated());
  EXPECT_EQ(r.GetMaxTextureLayers(), 8);
  r.SetCurrentContext(7);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0].op, "SetRenderTarget");
  EXPECT_EQ(r.calls[0].arg, 7);
  EXPECT_EQ(r.GetCurrentContext(), 7);
  EXPECT_EQ(gRenderer, &r);  // switching targets makes the renderer current
}

TEST(Renderer, DestructionClearsOnlyItsOwnCurrency) {
  ASSERT_EQ(gRenderer, nullptr);
  {
    FakeRenderer current;
    {
      FakeRenderer other(false);
      EXPECT_EQ(gRenderer, &current);
    }
    EXPECT_EQ(gRenderer, &current);  // destroying another renderer leaves it
  }
  EXPECT_EQ(gRenderer, nullptr);  // destroying the current one clears it
}

TEST(Renderer, DestructionPutsBackTheStartDisplayMode) {
  StillDisplay display;
  platform::SetDisplayForTesting(&display);
  ForgetScreenModes();
  gStartDisplayMode.held = true;
  gStartDisplayMode.mode = platform::DisplayMode{800, 600, 32, 60};
  {
    FakeRenderer other(false);  // not the current renderer: it puts the mode back all the same
  }
  EXPECT_FALSE(gStartDisplayMode.held);
  EXPECT_EQ(display.leaves, 1);
  EXPECT_EQ(gScreenMode.width, 1024);
  EXPECT_FALSE(gScreenMode.fullscreen);
  ForgetScreenModes();
  platform::SetDisplayForTesting(nullptr);
}

#include <gtest/gtest.h>

#include "render/orenderer.h"
#include "support/fake_renderer.h"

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

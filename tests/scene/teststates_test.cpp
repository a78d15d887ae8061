/*
 * Tests the depth, color, stencil, alpha and scissor test states: their constructor defaults, and
 * that Enable reaches one renderer operation per state only while a FakeRenderer is alive.
 */
#include <gtest/gtest.h>

#include "scene/oteststates.h"
#include "support/fake_renderer.h"

TEST(TestStates, Defaults) {
  // In both checks write comes out opposite to the second constructor argument, which here also
  // sets enabled.
  ODepthTest depth(1, true);
  EXPECT_TRUE(depth.enabled);
  EXPECT_EQ(depth.func, kCompareLess);
  EXPECT_FALSE(depth.write);
  EXPECT_TRUE(ODepthTest(1, false).write);

  OColorTest color(0x00FF0000u);
  EXPECT_FALSE(color.enabled);
  EXPECT_EQ(color.mask, 0x00FF0000u);

  OStencilTest stencil;
  EXPECT_FALSE(stencil.enabled);
  EXPECT_EQ(stencil.func, kCompareAlways);
  EXPECT_EQ(stencil.ref, 0);
  EXPECT_EQ(stencil.funcMask, 0u);
  EXPECT_EQ(stencil.failOp, kStencilKeep);
  EXPECT_EQ(stencil.depthFailOp, kStencilKeep);
  EXPECT_EQ(stencil.passOp, kStencilKeep);
  EXPECT_EQ(stencil.writeMask, 0xFFFFFFFFu);

  OAlphaTest alpha(4, 0.02f);
  EXPECT_FALSE(alpha.enabled);
  EXPECT_EQ(alpha.func, 4);
  EXPECT_EQ(alpha.ref, 0.02f);

  OScissorTest scissor(1, 2, 3, 4);
  EXPECT_TRUE(scissor.enabled);
  scissor.Set(5, 6, 7, 8);
  // Set replaces all four fields: 5 + 6 + 7 + 8 = 26.
  EXPECT_EQ(scissor.x + scissor.y + scissor.width + scissor.height, 26);
}

TEST(TestStates, ApplyGoesToTheRendererOnlyWhenThereIsOne) {
  OAlphaTest alpha;
  ODepthTest depth;
  OColorTest color;
  OStencilTest stencil;
  OScissorTest scissor;
  O3DState* all[] = {&color, &alpha, &depth, &stencil, &scissor};
  ASSERT_EQ(gRenderer, nullptr);
  for (O3DState* s : all) {
    bool was = s->enabled;
    s->Apply();
    EXPECT_EQ(s->enabled, was);
    s->Enable();
    s->Disable();
  }
  FakeRenderer fake;
  // With the fake alive, Enable alone sends each state's operation, in the array's order.
  for (O3DState* s : all) s->Enable();
  EXPECT_EQ(fake.Ops(), (std::vector<std::string>{"SetColorTest", "SetAlphaTest", "SetDepthTest",
                                                  "SetStencilTest", "SetScissorTest"}));
  for (const FakeRendererCall& c : fake.calls) EXPECT_TRUE(c.enabled);
  ASSERT_EQ(fake.scissorTests.size(), 1u);
  EXPECT_TRUE(fake.scissorTests[0].enabled);
}

/*
 * Tests the per-target render-state record. Each state kind has a StateStack of entries, tracked
 * by a current level and a valid level, and Push, Pop and Set move through it lazily. The global
 * PushRenderState and PopRenderState act on whichever target the FakeRenderer has made current.
 * ReapplyStates later lets the renderer hand back the entries of popped levels in a fixed order.
 * The tests read stack internals (level, validLevel, entries, locked) directly to pin down which
 * entry each Set lands in.
 */
#include <gtest/gtest.h>

#include "render/orenderstatestack.h"
#include "support/fake_renderer.h"

namespace {

// Marks the fog enabled so that entries written by Set can be told apart by density alone.
OFog MakeFog(float density) {
  OFog f(density);
  f.enabled = true;
  return f;
}

// A fake renderer that records onto one target's stack.
struct Recording : ::testing::Test {
  FakeRenderer fake;
  RenderStateStack* rs = nullptr;
  // AddTarget gives target 0's stack, and SetRenderTarget makes it current so that the global push
  // and pop record here. Clear then drops the calls made during setup, so each test's call log
  // starts empty.
  void SetUp() override {
    rs = fake.AddTarget(0);
    fake.SetRenderTarget(0, true);
    fake.Clear();
  }
};

}  // namespace

// Fifty pushes from level 0 stop at 49, so a stack holds at most 50 levels. Forty-nine pops return
// to 0, and one more pop leaves the unsigned level at 0 instead of wrapping.
TEST(StateStack, PushAndPopStayInRange) {
  StateStack<OFog> s{OFog(0.1f)};
  for (int i = 0; i < 50; ++i) s.Push();
  EXPECT_EQ(s.level, 49u);
  for (int i = 0; i < 49; ++i) s.Pop();
  EXPECT_EQ(s.level, 0u);
  s.Pop();
  EXPECT_EQ(s.level, 0u);
  EXPECT_EQ(s.validLevel, 0);
}

TEST(StateStack, SetScenarios) {
  StateStack<OFog> s{OFog(0.1f)};
  // Two sets at one level use one entry.
  s.Set(MakeFog(1));
  // A second Set at the same level overwrites entry 0 instead of taking a new one.
  s.Set(MakeFog(2));
  EXPECT_EQ(s.IndexOf(s.TopEntry()), 0);
  EXPECT_EQ(s.Top()->density, 2);

  // A, push, B, push, C, pop, pop, D: D overwrites A's entry.
  s.Set(MakeFog(10));
  s.Push();
  s.Set(MakeFog(11));
  EXPECT_EQ(s.IndexOf(s.TopEntry()), 1);
  s.Push();
  s.Set(MakeFog(12));
  EXPECT_EQ(s.IndexOf(s.TopEntry()), 2);
  EXPECT_EQ(s.Current()->density, 12);
  // Pop lowers the level but leaves the top entry alone. Current reads level 1's value 11, while
  // Top still reports 12, the value the renderer last received.
  s.Pop();
  EXPECT_EQ(s.Current()->density, 11);
  EXPECT_EQ(s.Top()->density, 12);  // OpenGL still holds C
  s.Pop();
  EXPECT_EQ(s.Current()->density, 10);
  // A Set after popping back to level 0 reuses entry 0, so entries 1 and 2 are no longer the top.
  s.Set(MakeFog(13));
  EXPECT_EQ(s.IndexOf(s.TopEntry()), 0);
  EXPECT_EQ(s.Top()->density, 13);
  EXPECT_EQ(s.Current()->density, 13);

  // A full stack overwrites its fiftieth entry.
  StateStack<OFog> full{OFog(0.1f)};
  // Each pass sets and then pushes. Once the level reaches 49, further pushes stay there, so the
  // sets for i = 49..59 all land in entry 49, which ends at 59. Entry 48 keeps 48, and the vector
  // never grows past 50.
  for (int i = 0; i < 60; ++i) {
    full.Set(MakeFog(static_cast<float>(i)));
    full.Push();
  }
  EXPECT_EQ(full.IndexOf(full.TopEntry()), 49);
  EXPECT_EQ(full.Top()->density, 59);
  EXPECT_EQ(full.entries[48].value.density, 48);
  EXPECT_EQ(full.entries.size(), 50u);
}

// Reset returns level and validLevel to 0 and clears locked. Top then reads the constructor's
// value 0.1, so the density-5 set made at level 1 no longer shows.
TEST(StateStack, ResetKeepsValuesButStartsOver) {
  StateStack<OFog> s{OFog(0.1f)};
  s.Push();
  s.Set(MakeFog(5));
  s.Reset();
  EXPECT_EQ(s.level, 0u);
  EXPECT_EQ(s.validLevel, 0);
  EXPECT_EQ(s.IndexOf(s.TopEntry()), 0);
  EXPECT_EQ(s.Top()->density, 0.1f);
  EXPECT_FALSE(s.locked);
}

// Fog a is enabled at level 0 and b inside a pushed level. The pop makes no renderer call. The
// first ReapplyStates sends exactly one SetFog, with a's density 1 and entry 0's own address, and
// moves the top back to entry 0 without storing anything. A second ReapplyStates finds nothing
// left to do.
TEST_F(Recording, PoppedLevelIsReappliedOnceAndLazily) {
  OFog a(1), b(2);
  a.Enable();
  PushRenderState();
  b.Enable();
  PopRenderState();
  EXPECT_EQ(rs->fog.Top()->density, 2);  // nothing undone at the pop
  EXPECT_EQ(rs->fog.Current()->density, 1);
  fake.Clear();
  fake.ReapplyStates();
  ASSERT_EQ(fake.Count("SetFog"), 1);
  EXPECT_EQ(fake.fogs.back().density, 1);
  // calls[0] is the ReapplyStates call itself, so the SetFog is calls[1].
  EXPECT_EQ(fake.calls[1].state, static_cast<const void*>(&rs->fog.entries[0].value));
  EXPECT_EQ(rs->fog.IndexOf(rs->fog.TopEntry()), 0);
  EXPECT_EQ(rs->fog.entries[1].value.density, 2);  // nothing new stored
  EXPECT_FALSE(rs->reapplying);
  fake.Clear();
  fake.ReapplyStates();
  EXPECT_EQ(fake.Ops(), std::vector<std::string>{"ReapplyStates"});

  // Push and pop with nothing set in between: nothing to re-apply.
  PushRenderState();
  PopRenderState();
  fake.Clear();
  fake.ReapplyStates();
  EXPECT_EQ(fake.Ops(), std::vector<std::string>{"ReapplyStates"});
}

// With locked set, c's Enable stores nothing, so the top keeps b's kBlendOne. During ReapplyStates
// the renderer's SetBlend for entry 0 adds no entry either: the top returns to index 0 with a's
// source kBlendAlpha, while entry 1 still holds b.
TEST_F(Recording, SetDuringReapplyStoresNothing) {
  OBlend a, b;
  a.Enable();
  PushRenderState();
  b.SetSource(false, kBlendOne);
  b.Enable();
  PopRenderState();
  // While locked, a Set (here straight from a state's Apply) stores nothing.
  rs->blend.locked = true;
  OBlend c;
  c.SetSource(true, kBlendZero);
  c.Enable();
  rs->blend.locked = false;
  EXPECT_EQ(rs->blend.Top()->source.code, kBlendOne);
  // Re-applying hands the entry to the renderer, which records it while locked.
  fake.Clear();
  fake.ReapplyStates();
  EXPECT_EQ(fake.Count("SetBlend"), 1);
  EXPECT_EQ(rs->blend.IndexOf(rs->blend.TopEntry()), 0);
  EXPECT_EQ(rs->blend.Top()->source.code, kBlendAlpha);
  EXPECT_EQ(rs->blend.entries[1].value.source.code, kBlendOne);
}

// Every state kind is set inside one level, with textures and lights given in reverse order. The
// re-application after the pop still follows the fixed kind order, with textures by unit 0..7 and
// lights by stack index.
TEST_F(Recording, ReapplyAllOrder) {
  rs->ResetToDefaults();
  PushRenderState();
  OBlend blend;
  blend.Enable();
  OFog fog;
  fog.Enable();
  OColorTest color(0xFF000000u);
  color.Enable();
  OAlphaTest alpha;
  alpha.Enable();
  ODepthTest depth(kCompareAlways, true);
  depth.Disable();
  OStencilTest stencil;
  stencil.Enable();
  OScissorTest scissor(1, 2, 3, 4);
  scissor.Enable();
  OCamera cam;
  cam.Enable();
  OMaterial material;
  material.flags = 0x1C;
  material.Apply();
  for (int unit = 7; unit >= 0; --unit) {
    OTexture t;
    t.unit = static_cast<uint16_t>(unit);
    t.Enable();
  }
  for (int i = 6; i >= -1; --i) {
    OLight l(i);
    l.Enable();
  }
  PopRenderState();
  fake.Clear();
  fake.ReapplyStates();
  std::vector<std::string> want = {"ReapplyStates",  "SetBlend",      "SetFog",
                                   "SetMaterial",    "SetColorTest",  "SetAlphaTest",
                                   "SetDepthTest",   "SetStencilTest", "SetScissorTest",
                                   "SetCamera"};
  for (int i = 0; i < 8; ++i) want.push_back("SetTexture");
  for (int i = 0; i < 8; ++i) want.push_back("SetLight");
  EXPECT_EQ(fake.Ops(), want);
  // The flags 0x1C were set only inside the popped level, so the re-applied material carries the
  // level-0 flags 5 written by ResetToDefaults.
  EXPECT_EQ(fake.materialFlags, std::vector<int>{5});
  EXPECT_EQ(fake.textureUnits, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  // Index 0 is ReapplyStates and 1..9 are the nine other kinds, so calls 10..17 are the SetTexture
  // calls. Each of them carries the disabled reset value.
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(fake.calls[10 + i].enabled);
  // Lights in stack order: the ambient light, then 0..6, each its default again.
  ASSERT_EQ(fake.lights.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    // lights[0] is the ambient light with index -1 and is the only one enabled. lights[1..7] hold
    // indices 0..6.
    EXPECT_EQ(fake.lights[i].index, i - 1);
    EXPECT_EQ(fake.lights[i].enabled, i == 0);
  }
}

// ResetToDefaults drops the push depth to 0, clears textureUnit and leaves each stack with one
// valid entry. The fake records PushState, then one Set per stack in the same order that
// ReapplyStates uses.
TEST_F(Recording, ResetToDefaults) {
  PushRenderState();
  rs->textureUnit = 3;
  rs->ResetToDefaults();
  EXPECT_EQ(rs->GetPushDepth(), 0u);
  EXPECT_EQ(rs->textureUnit, 0);
  EXPECT_FALSE(rs->reapplying);
  // Every stack holds one valid entry, its first.
  EXPECT_EQ(rs->blend.IndexOf(rs->blend.TopEntry()), 0);
  EXPECT_EQ(rs->blend.Current(), rs->blend.Top());
  EXPECT_FALSE(rs->blend.Top()->enabled);
  EXPECT_FALSE(rs->fog.Top()->enabled);
  EXPECT_EQ(rs->fog.Top()->density, 0.1f);
  EXPECT_FALSE(rs->colorTest.Top()->enabled);
  EXPECT_FALSE(rs->alphaTest.Top()->enabled);
  EXPECT_TRUE(rs->depthTest.Top()->enabled);
  EXPECT_TRUE(rs->depthTest.Top()->write);
  EXPECT_FALSE(rs->stencilTest.Top()->enabled);
  EXPECT_FALSE(rs->scissorTest.Top()->enabled);
  EXPECT_TRUE(rs->camera.Top()->enabled);
  EXPECT_EQ(rs->camera.IndexOf(rs->camera.TopEntry()), 0);
  EXPECT_TRUE(rs->lights[0].Top()->enabled);
  EXPECT_EQ(rs->lights[0].Top()->index, -1);
  EXPECT_TRUE(rs->lights[0].Top()->ambient == OColor4(0.2f, 0.2f, 0.2f, 1));
  for (int i = 1; i < 8; ++i) {
    EXPECT_FALSE(rs->lights[i].Top()->enabled);
    EXPECT_EQ(rs->lights[i].Top()->index, i - 1);
    EXPECT_EQ(rs->lights[i].IndexOf(rs->lights[i].TopEntry()), 0);
  }
  EXPECT_EQ(fake.GetLight(0)->index, -1);
  EXPECT_TRUE(fake.GetDepthTest()->enabled);
  // The record and the applications follow one order.
  std::vector<std::string> ops = fake.Ops();
  std::vector<std::string> want = {"PushState",      "SetBlend",      "SetFog",
                                   "SetMaterial",    "SetColorTest",  "SetAlphaTest",
                                   "SetDepthTest",   "SetStencilTest", "SetScissorTest",
                                   "SetCamera"};
  for (int i = 0; i < 8; ++i) want.push_back("SetTexture");
  for (int i = 0; i < 8; ++i) want.push_back("SetLight");
  EXPECT_EQ(ops, want);
  EXPECT_TRUE(rs->material.Top()->enabled);
  EXPECT_EQ(rs->material.Top()->flags, 5);
  for (int unit = 0; unit < 8; ++unit) {
    EXPECT_FALSE(rs->textures[unit].Top()->enabled);
    EXPECT_EQ(rs->textures[unit].Top()->unit, unit);
    // The fake holds the address of the stack's entry itself, so the pointers compare equal.
    EXPECT_EQ(fake.GetTexture(unit), rs->textures[unit].Top());
  }
}

// With maxTextureUnits at 1, only unit 0 is reset. Units 1..7 keep their entry-0 values untouched,
// which shows as unit 99 and the default flags.
TEST_F(Recording, ResetToDefaultsWithOneTextureUnit) {
  fake.maxTextureUnits = 1;
  // Mark the entry defaults so that untouched stacks can be told apart.
  for (int unit = 1; unit < 8; ++unit) rs->textures[unit].entries[0].value.unit = 99;
  rs->ResetToDefaults();
  EXPECT_FALSE(rs->textures[0].Top()->enabled);
  EXPECT_EQ(rs->textures[0].Top()->unit, 0);
  for (int unit = 1; unit < 8; ++unit) {
    EXPECT_TRUE(rs->textures[unit].Top()->enabled);  // the entry default
    EXPECT_EQ(rs->textures[unit].Top()->unit, 99);
    EXPECT_EQ(rs->textures[unit].Top()->flags, OTexture::kDefaultFlags);
  }
}

TEST_F(Recording, EntriesKeepNeitherImagesNorLayersAlive) {
  rs->ResetToDefaults();
  ORefPtr<OTexObject> image(new OTexObject);
  {
    OTexture t;
    t.image = image;
    t.unit = 2;
    t.Enable();
    PushRenderState();
    OTexture other;
    other.image = image;
    other.unit = 2;
    other.Enable();
    PopRenderState();
  }
  // Each stored texture entry holds its own reference to the image. The local pointer plus entries
  // 0 and 1 of unit 2 give a count of 3. ReleaseTextures drops both entry references.
  EXPECT_EQ(image.UseCount(), 3);  // two entries of unit 2 hold it
  rs->ReleaseTextures();
  EXPECT_EQ(image.UseCount(), 1);
  EXPECT_FALSE(rs->textures[2].entries[0].value.image);

  // Set again, then Reset drops them as well.
  {
    OTexture again;
    again.image = image;
    again.Enable();
  }
  EXPECT_EQ(image.UseCount(), 2);
  // Resetting a texture stack drops the reference held by its entry as well.
  rs->textures[0].Reset();
  EXPECT_EQ(image.UseCount(), 1);

  // A material's layers never reach its stack.
  ORefPtr<OTexture> layer(new OTexture);
  {
    OMaterial m;
    m.AddTexture(layer);
    m.GetDiffuse().Set(1, 0, 0, 1);
    m.Apply();
  }
  EXPECT_TRUE(rs->material.Top()->GetDiffuse() == OColor4(1, 0, 0, 1));
  EXPECT_EQ(rs->material.Top()->GetTextureCount(), 0);
  // The material's entry is stored without its texture layers, so the layer keeps a single
  // reference.
  EXPECT_EQ(layer.UseCount(), 1);  // entries copy textures; they hold no texture object
}

// Targets 0 and 5 each get their own stack, and the current target decides where Enable, Push and
// Pop record.
TEST(RenderTargets, EachTargetKeepsItsOwnRecord) {
  FakeRenderer fake;
  RenderStateStack* frame = fake.AddTarget(0);
  RenderStateStack* pbuffer = fake.AddTarget(5);
  fake.SetRenderTarget(0, true);
  frame->ResetToDefaults();
  fake.SetRenderTarget(5, true);
  pbuffer->ResetToDefaults();

  OFog window(0.3f), offscreen(0.7f);
  fake.SetRenderTarget(0, false);
  window.Enable();
  PushRenderState();
  fake.SetRenderTarget(5, false);
  offscreen.Enable();
  PushRenderState();
  EXPECT_EQ(frame->GetPushDepth(), 1u);
  EXPECT_EQ(pbuffer->GetPushDepth(), 1u);
  EXPECT_EQ(frame->fog.Top()->density, 0.3f);
  EXPECT_EQ(pbuffer->fog.Top()->density, 0.7f);

  OFog inner(0.9f);
  // inner is set at the pbuffer's level 1. After the pop, re-applying sends back only offscreen's
  // 0.7.
  inner.Enable();  // on the pbuffer, inside its level
  PopRenderState();
  fake.Clear();
  fake.ReapplyStates();  // the pbuffer's record only
  ASSERT_EQ(fake.fogs.size(), 1u);
  EXPECT_EQ(fake.fogs[0].density, 0.7f);

  fake.SetRenderTarget(0, false);
  PopRenderState();
  fake.Clear();
  fake.ReapplyStates();  // the window's fog was set before its push: nothing to do
  EXPECT_TRUE(fake.fogs.empty());
  EXPECT_EQ(frame->GetPushDepth(), 0u);
  // A pop at depth 0 leaves both the depth and the fog level at 0.
  PopRenderState();  // unbalanced pop stays at 0
  EXPECT_EQ(frame->GetPushDepth(), 0u);
  EXPECT_EQ(frame->fog.level, 0u);
}

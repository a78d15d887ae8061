// Bubble, bonus and rock visuals: states, their timing, colours, sounds,
// the burst's water poke, glints and the timer bomb's pulse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/visuals/gvbonus.h"
#include "game/visuals/gvbubble.h"
#include "game/visuals/gvfactory.h"
#include "visuals/twin_fixtures.h"

namespace {

std::unique_ptr<GVBubble> Make(int kind, int colour) {
  std::unique_ptr<GVBubble> v(NewVisualBubble(kind));
  v->m_kind = kind == 11 ? 11 : 0;  // as the rules write it
  v->Create(colour, nullptr);
  return v;
}

// Milliseconds of 10 ms updates until the visual reports state 6; -1 when
// it has not within the limit.
double TimeToEnd(GVBubble* v, double limit = 5000.0) {
  for (double t = 10.0; t <= limit; t += 10.0) {
    v->Update(10.0);
    if (v->m_state == GBubbleVisual::kEnded) return t;
  }
  return -1.0;
}

float AxisLength(const OModel* m, int i) { return m->GetAxis(i).Length(); }

}  // namespace

using BubbleVisual = VisualTest;

TEST_F(BubbleVisual, StateTimingTable) {
  struct Case {
    int kind, colour, state;
    double from, to;  // state 6 reached within (from, to] ms
  } cases[] = {
      {0, 2, 1, 690, 710},     {0, 2, 2, 690, 710},   {1, 2, 1, 690, 710},   {11, 14, 1, 1790, 1810},
      {11, 14, 2, 690, 710},   {0, 2, 5, 390, 410},   {5, 1, 5, 390, 410},   {11, 14, 4, 390, 410},
      {0, 2, 4, 300, 1300},    {6, 3, 4, 300, 1300},  {0, 2, 8, 490, 2510},  {0, 2, 10, 0, 10},
  };
  for (const Case& c : cases) {
    auto v = Make(c.kind, c.colour);
    v->SetState(c.state);
    const double t = TimeToEnd(v.get());
    EXPECT_GT(t, c.from) << "kind " << c.kind << " state " << c.state;
    EXPECT_LE(t, c.to) << "kind " << c.kind << " state " << c.state;
  }
  // Rest and idle never end by themselves.
  for (int s : {0, 9}) {
    auto v = Make(0, 1);
    v->SetState(s);
    EXPECT_EQ(TimeToEnd(v.get(), 3000.0), -1.0) << s;
  }
}

TEST_F(BubbleVisual, RockFallsInsteadOfBursting) {
  auto rock = Make(11, 14);
  rock->SetState(GBubbleVisual::kBurst);
  EXPECT_EQ(rock->m_state, GBubbleVisual::kFall);
  EXPECT_TRUE(fakes.scene.water.empty());
}

TEST_F(BubbleVisual, AppearingRockKeepsItsScaleAndStartsHigher) {
  auto rock = Make(11, 14);
  const float before = AxisLength(rock->m_model, 0);
  rock->SetState(GBubbleVisual::kAppearNew);
  EXPECT_FLOAT_EQ(rock->m_model->GetPosition().z, 4.1f);
  rock->Update(100.0);
  EXPECT_FLOAT_EQ(AxisLength(rock->m_model, 0), before);

  auto bubble = Make(0, 1);
  bubble->SetState(GBubbleVisual::kAppearNew);
  EXPECT_FLOAT_EQ(bubble->m_model->GetPosition().z, 3.1f);
  EXPECT_NEAR(AxisLength(bubble->m_model, 0), 0.1f, 1e-5);
}

TEST_F(BubbleVisual, BurstPokesTheWaterOnce) {
  auto plain = Make(0, 2);
  plain->SetPosition(3.0, 4.0);
  plain->SetState(GBubbleVisual::kBurst);
  plain->SetState(GBubbleVisual::kBurst);  // already bursting: timer and state kept
  ASSERT_EQ(fakes.scene.water.size(), 1u);
  EXPECT_EQ(fakes.scene.water[0].x, 3.0);
  EXPECT_EQ(fakes.scene.water[0].y, 4.0);
  EXPECT_EQ(fakes.scene.water[0].strength, 400.0);
  EXPECT_EQ(plain->m_timer, 300.0);
  EXPECT_EQ(plain->m_particles.emitRate, 0.0f);

  auto bomb = Make(5, 1);
  bomb->SetState(GBubbleVisual::kBurst);
  EXPECT_EQ(fakes.scene.water.back().strength, 600.0);

  // Hidden, or falling away: no poke.
  auto hidden = Make(0, 1);
  hidden->SetVisible(false);
  hidden->SetState(GBubbleVisual::kBurst);
  auto falling = Make(0, 1);
  falling->SetState(GBubbleVisual::kFall);
  falling->SetState(GBubbleVisual::kBurst);
  EXPECT_EQ(fakes.scene.water.size(), 2u);
}

TEST_F(BubbleVisual, AppearSounds) {
  struct Case {
    int kind, colour, sound;
  } cases[] = {{0, 3, 0}, {0, 13, 22}, {4, 2, 4}, {10, 13, 10}, {11, 14, 11}, {9, 14, 16}};
  for (const Case& c : cases) {
    fakes.sound.played.clear();
    auto v = Make(c.kind, c.colour);
    v->SetState(GBubbleVisual::kAppear);
    EXPECT_EQ(fakes.sound.played, std::vector<int>{c.sound}) << c.kind << " " << c.colour;
  }
  fakes.sound.played.clear();
  auto quiet = Make(0, 1);
  quiet->SetSoundEnabled(false);
  quiet->SetState(GBubbleVisual::kAppear);
  EXPECT_TRUE(fakes.sound.played.empty());
}

TEST_F(BubbleVisual, Colours) {
  auto v = Make(0, 4);
  const OColor4& d = v->BodyMaterial()->GetDiffuse();
  EXPECT_EQ(d, OColor4(1.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(v->m_colour, 4);
  v->SetColour(9);  // no such field colour: the first
  EXPECT_EQ(v->m_colour, 0);
  EXPECT_EQ(v->BodyMaterial()->GetDiffuse(), OColor4(0.0f, 0.0f, 1.0f, 1.0f));
  v->SetColour(13);
  EXPECT_EQ(v->BodyMaterial()->GetAmbient(), OColor4(1.0f, 1.0f, 1.0f, 1.0f));
  v->SetColour(14);
  EXPECT_EQ(v->BodyMaterial()->GetDiffuse(), OColor4(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(Make(0, -3)->m_colour, 0);

  auto star = Make(10, 2);
  EXPECT_EQ(star->m_colour, 13);
  EXPECT_EQ(star->BodyMaterial()->GetDiffuse(), OColor4(0.7f, 0.5f, 0.2f, 1.0f));

  for (int c : {0, 5, 13}) {
    auto label = Make(3, c);
    const int texture = c == 13 ? 9 : 3 + c;
    EXPECT_EQ(label->BodyMaterial()->GetTexture(0).Get(), gResources.GetTexture(texture).Get()) << c;
    EXPECT_EQ(label->BodyMaterial()->GetTexture(1).Get(), gResources.GetTexture(10).Get());
    const size_t states = label->m_model->states.size();
    label->SetColour(c);  // the blend is replaced, not added again
    EXPECT_EQ(label->m_model->states.size(), states);
  }
}

TEST_F(BubbleVisual, TiltAndLooksUseTheCosmeticStream) {
  GameRandom().Seed(123);
  const uint32_t before = GameRandom().State();
  auto v = Make(0, 2);
  ASSERT_NE(v->m_model->offsetMatrix, nullptr);
  auto rock = Make(11, 14);
  rock->SetState(GBubbleVisual::kBounce);
  EXPECT_EQ(GameRandom().State(), before);
  // Bonuses are never tilted, even when made with a kind field of 0.
  auto bonus = Make(6, 13);
  EXPECT_EQ(bonus->m_model->offsetMatrix, nullptr);
  EXPECT_EQ(bonus->m_kind, 6);
}

TEST_F(BubbleVisual, GlintRisesAndFallsOnlyAtRest) {
  auto v = Make(9, 1);
  bool seenShine = false;
  double peak = 0.0;
  for (int i = 0; i < 2000 && !(seenShine && v->m_glintStage == 1); ++i) {
    v->Update(10.0);
    seenShine = seenShine || v->m_shine->visible;
    peak = std::max(peak, v->m_glint);
    EXPECT_EQ(v->m_glow->visible, v->m_shine->visible);
  }
  EXPECT_TRUE(seenShine);
  EXPECT_GE(peak, 0.7);
  EXPECT_LT(peak, 0.71);

  // In state 6 the stages run, the shine stays hidden.
  v->m_state = GBubbleVisual::kEnded;
  v->m_glintStage = 2;
  v->m_glint = 0.3;
  v->Update(10.0);
  EXPECT_FALSE(v->m_shine->visible);

  // Plain bubbles and the short family never glint.
  for (int kind : {0, 3, 5, 10}) {
    auto q = Make(kind, 1);
    for (int i = 0; i < 500; ++i) q->Update(10.0);
    EXPECT_TRUE(q->m_shine == nullptr || !q->m_shine->visible) << kind;
  }
}

TEST_F(BubbleVisual, TimerBombPulsesOnlyWhenTicking) {
  auto v = Make(5, 1);
  auto* bomb = dynamic_cast<GVTimerBombBonus*>(v.get());
  ASSERT_NE(bomb, nullptr);
  for (int i = 0; i < 100; ++i) bomb->Update(10.0);
  EXPECT_EQ(bomb->m_scale, 1.0);
  bomb->StartTicking();
  EXPECT_EQ(fakes.sound.played.back(), 5);
  double lo = 10.0, hi = 0.0;
  for (int i = 0; i < 1000; ++i) {
    bomb->Update(10.0);
    lo = std::min(lo, bomb->m_scale);
    hi = std::max(hi, bomb->m_scale);
  }
  EXPECT_LT(lo, 0.82);
  EXPECT_GT(lo, 0.7);
  EXPECT_GT(hi, 1.18);
  EXPECT_LT(hi, 1.3);
}

TEST_F(BubbleVisual, FactoryClasses) {
  GVVisualFactory f;
  for (int kind = 0; kind <= 11; ++kind) {
    std::unique_ptr<GBubbleVisual> v(f.NewBubbleVisual(kind));
    ASSERT_NE(v, nullptr) << kind;
    v->m_kind = 0;
    v->Create(1, nullptr);
    EXPECT_EQ(v->m_kind, kind);
  }
  EXPECT_EQ(f.NewBubbleVisual(12), nullptr);
  EXPECT_EQ(f.NewBubbleVisual(-1), nullptr);
  EXPECT_NE(dynamic_cast<GVRock*>(std::unique_ptr<GBubbleVisual>(f.NewBubbleVisual(11)).get()), nullptr);
  std::unique_ptr<GVBubble> icon(CreateVisualBubble(2, 7, false));
  EXPECT_EQ(icon->m_kind, 7);
  EXPECT_NE(dynamic_cast<GVExplodeBombsBonus*>(icon.get()), nullptr);
}

TEST_F(BubbleVisual, LogicBubbleMovesOnWhenTheVisualEnds) {
  GVVisualFactory real;
  gVisualFactory = &real;
  {
    GBubble b(3);
    ASSERT_NE(dynamic_cast<GVBubble*>(b.GetVisual()), nullptr);
    b.SetState(GBubble::kStateAppearing);
    EXPECT_EQ(b.GetVisual()->m_state, GBubbleVisual::kAppear);
    double t = 0.0;
    while (b.GetState() == GBubble::kStateAppearing && t < 2000.0) {
      b.Update(10.0);
      t += 10.0;
    }
    EXPECT_EQ(b.GetState(), GBubble::kStateResting);
    EXPECT_NEAR(t, 700.0, 10.0);
    EXPECT_EQ(b.GetVisual()->m_state, GBubbleVisual::kRest);
  }
  gVisualFactory = &fakes.factory;
}

// The burst's particles: additive, drawn over the depth buffer, a copy of the
// bubble texture, and a colour 0.15 lighter than the bubble's table entry
// (13 and 14 read the white and black entries).
TEST_F(BubbleVisual, BurstParticlesAreAdditiveAndLighterThanTheBubble) {
  struct Case {
    int colour;
    OColor4 want;
  };
  const Case cases[] = {{0, OColor4(0.15f, 0.15f, 1.15f, 1.0f)},
                        {4, OColor4(1.15f, 0.15f, 0.15f, 1.0f)},
                        {13, OColor4(1.15f, 1.15f, 1.15f, 1.0f)},
                        {14, OColor4(0.15f, 0.15f, 0.15f, 1.0f)}};
  const OBlendFactor one{false, kBlendOne};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    auto v = Make(0, c.colour);
    OPCore& p = v->m_particles;
    p.blend = OBlend();  // the set-up itself must make them so
    p.depthTest.enabled = true;
    v->SetState(GBubbleVisual::kBurst);
    EXPECT_EQ(one, p.blend.source);
    EXPECT_EQ(one, p.blend.destination);
    EXPECT_FALSE(p.depthTest.enabled);
    EXPECT_EQ(0, p.material.flags & 1);
    ASSERT_EQ(1, p.material.GetTextureCount());
    EXPECT_NE(gResources.GetTexture(kTexBubble).Get(), p.material.GetTexture(0).Get());
    EXPECT_EQ(0x100000000ull, p.material.GetTexture(0)->flags);
    for (const OColor4& got : {p.material.GetDiffuse(), p.material.GetSpecular(), p.ramps[0].start, p.ramps[0].end}) {
      EXPECT_NEAR(c.want.r, got.r, 1e-6);
      EXPECT_NEAR(c.want.g, got.g, 1e-6);
      EXPECT_NEAR(c.want.b, got.b, 1e-6);
      EXPECT_EQ(1.0f, got.a);
    }
    EXPECT_EQ(1, p.rampCount);
    EXPECT_EQ(600.0f, p.life);
    EXPECT_FLOAT_EQ(0.6f, p.startSize);
  }
}

// The finish-level label: the lu texture of its colour (negative as 0, 13 as
// the seventh), marked 0x100000000, the environment above. Colour 14 shows
// the environment picture itself through a texture of its own: the shared
// environment layer of every bubble keeps its flags.
TEST_F(BubbleVisual, FinishLevelLabelTakesTheTextureOfItsColour) {
  const uint64_t environmentFlags = 0x1103000003ull;  // sphere-mapped, added
  ORefPtr<OTexture> environment = gResources.GetTexture(kTexEnvironment);
  environment->image = ORefPtr<OTexObject>(new OTexObject);
  environment->flags = environmentFlags;
  const int cases[][2] = {{-2, 3}, {0, 3}, {5, 8}, {13, 9}, {14, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    auto label = Make(kBonusFinishLevel, 0);
    label->SetColour(c[0]);
    OMaterial* body = label->BodyMaterial();
    ASSERT_EQ(2, body->GetTextureCount());
    ORefPtr<OTexture> shown = body->GetTexture(0);
    const ORefPtr<OTexture> resource = gResources.GetTexture(static_cast<short>(c[1]));
    if (c[1] == kTexEnvironment) {
      EXPECT_NE(resource.Get(), shown.Get());
      EXPECT_EQ(resource->image.Get(), shown->image.Get());
    } else {
      EXPECT_EQ(resource.Get(), shown.Get());
    }
    EXPECT_EQ(0x100000000ull, shown->flags);
    EXPECT_EQ(environment.Get(), body->GetTexture(1).Get());
    EXPECT_EQ(environmentFlags, environment->flags);
  }
}

// A plain bubble made after a label of colour 14 still reflects: the
// environment layer its model shares keeps its sphere mapping.
TEST_F(BubbleVisual, RockColouredLabelLeavesTheBubblesReflectionAlone) {
  const uint64_t environmentFlags = 0x1103000003ull;
  ORefPtr<OTexture> environment = gResources.GetTexture(kTexEnvironment);
  environment->image = ORefPtr<OTexObject>(new OTexObject);
  environment->flags = environmentFlags;
  // As the game loads it: the bubble body carries the environment layer.
  OMaterial* sphere = FirstChildMaterial(gResources.GetModel(kModelSphere).Get());
  ASSERT_NE(sphere, nullptr);
  sphere->AddTexture(environment);

  auto label = Make(kBonusFinishLevel, 14);
  label->SetColour(14);
  auto bubble = Make(0, 2);
  OMaterial* body = bubble->BodyMaterial();
  ASSERT_EQ(1, body->GetTextureCount());
  EXPECT_EQ(environmentFlags, body->GetTexture(0)->flags);
  EXPECT_EQ(environmentFlags, environment->flags);
}

// Wobbling swings the applied scale between 0.7 and 1.01 of the target for
// 500 to 2500 ms.
TEST_F(BubbleVisual, WobbleSwingsBetweenItsBounds) {
  auto v = Make(0, 2);
  v->SetState(GBubbleVisual::kBounce);
  EXPECT_GE(v->m_bounceTimer, 500.0);
  EXPECT_LE(v->m_bounceTimer, 2500.0);
  EXPECT_EQ(0.001, std::fabs(v->m_bounceRate));
  v->m_bounceTimer = 1e9;  // long enough for several swings
  double lo = 10.0, hi = 0.0;
  for (int i = 0; i < 300; ++i) {
    v->Update(10.0);
    lo = std::min(lo, v->m_scale);
    hi = std::max(hi, v->m_scale);
    EXPECT_NEAR(v->m_scale, AxisLength(v->m_model, 0), 1e-5);
  }
  const double t = v->m_targetScale;
  EXPECT_NEAR(0.7 * t, lo, 0.011);
  EXPECT_NEAR(1.01 * t, hi, 0.011);
  v->m_bounceTimer = 15.0;
  v->Update(10.0);
  EXPECT_EQ(GBubbleVisual::kBounce, v->m_state);
  v->Update(10.0);
  EXPECT_EQ(GBubbleVisual::kEnded, v->m_state);
}

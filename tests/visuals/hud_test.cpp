// The heads-up displays: tries and score texts, the HUD font, the bonus
// panel, the progress bar and the hint marker.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "game/rules/ggame.h"
#include "game/visuals/chint.h"
#include "game/visuals/clineindicator.h"
#include "game/visuals/ghudfont.h"
#include "game/visuals/gvbonuspanel.h"
#include "game/visuals/gvbubble.h"
#include "game/visuals/gvscore.h"
#include "foundation/ochunk.h"
#include "platform/oplatform.h"
#include "visuals/twin_fixtures.h"

using Hud = VisualTest;

TEST_F(Hud, TriesShowTheLastDigit) {
  GVTryLeft t;
  t.SetPosition(50.0, 60.0);
  EXPECT_TRUE(t.CreateFont(7));
  EXPECT_EQ(t.maxValue, 7);
  for (auto [n, text] : {std::pair<int, const char*>{12, "Shots Remaining: 2"}, {7, "Shots Remaining: 7"},
                         {10, "Shots Remaining: 0"}}) {
    t.SetValue(n);
    EXPECT_STREQ(t.text.GetText(), text);
  }
  EXPECT_EQ(t.text.GetPosition(), OVector3(50.0f, 60.0f, 0.0f));
  t.Hide();
  EXPECT_EQ(t.value, -1);
  EXPECT_FALSE(t.visible);
  EXPECT_STREQ(t.text.GetText(), "Shots Remaining: 0");
  EXPECT_EQ(t.text.charWidth, 35.0f);
  EXPECT_EQ(t.text.spacingX, -0.4f);
}

TEST_F(Hud, ScoreAndFont) {
  GVScore s;
  s.CreateFont();
  s.SetValue(12345);
  s.SetPosition(115.0, 42.0);
  EXPECT_STREQ(s.text.GetText(), "12345");
  EXPECT_EQ(s.text.GetPosition(), OVector3(115.0f, 42.0f, 0.0f));
  EXPECT_EQ(s.text.charWidth, 40.0f);
  EXPECT_EQ(s.text.spacingX, -0.2f);
  // "1" takes the first cell of the numbers texture, the letters their own.
  const OFont& f = *s.font;
  EXPECT_EQ(f.glyphs[static_cast<unsigned char>('1')].texture.Get(), gResources.GetTexture(1).Get());
  EXPECT_FLOAT_EQ(f.glyphs[static_cast<unsigned char>('1')].texCoords[0].u, 0.0f);
  EXPECT_EQ(f.glyphs[static_cast<unsigned char>('S')].texture.Get(), gResources.GetTexture(2).Get());
  EXPECT_EQ(f.glyphs[static_cast<unsigned char>(' ')].texture.Get(), gResources.GetTexture(2).Get());
  EXPECT_EQ(std::string(kHudLetters).size(), 76u);
  EXPECT_EQ(std::string(kHudRussianLetters).size(), 66u);
}

TEST_F(Hud, BonusPanelIcons) {
  GVBonusPanel panel;
  panel.SetPosition(-5.0, -3.0);
  panel.AddIcon(4, 1);
  panel.AddIcon(4, 1);
  panel.AddIcon(6, 2);
  ASSERT_EQ(panel.icons.size(), 2u);
  EXPECT_EQ(panel.icons[0]->m_panelMark, 1);
  EXPECT_NEAR(panel.icons[1]->Position().x, -5.0 + 1.47, 1e-5);
  EXPECT_EQ(panel.icons[1]->m_targetScale, 0.7);
  EXPECT_EQ(panel.icons[1]->m_state, GBubbleVisual::kAppearNew);

  panel.RemoveIcon(4);  // one removal takes the icon whatever its count
  EXPECT_EQ(panel.icons[0]->m_state, GBubbleVisual::kBurst);
  const double timer = panel.icons[0]->m_timer;
  panel.Update(10.0);
  panel.BurstIcons();  // a leaving icon is not burst again
  EXPECT_EQ(panel.icons[0]->m_timer, timer - 10.0);
  for (int i = 0; i < 300 && panel.icons.size() > 1; ++i) panel.Update(10.0);
  ASSERT_EQ(panel.icons.size(), 1u);
  EXPECT_EQ(panel.icons[0]->m_kind, 6);
  // Burst but not leaving: it stays in the row.
  for (int i = 0; i < 300; ++i) panel.Update(10.0);
  EXPECT_EQ(panel.icons.size(), 1u);
  panel.DeleteIcons();
  EXPECT_TRUE(panel.icons.empty());
}

// A bonus added again while its icon is still leaving gets an icon of its
// own that shows and stays; the leaving one goes.
TEST_F(Hud, BonusPanelIconAddedAgainWhileLeaving) {
  GVBonusPanel panel;
  panel.SetPosition(-5.0, -3.0);
  panel.AddIcon(4, 1);
  panel.RemoveIcon(4);
  panel.Update(10.0);
  panel.AddIcon(4, 1);
  ASSERT_EQ(panel.icons.size(), 2u);
  GVBubble* fresh = panel.icons[1];
  EXPECT_EQ(fresh->m_kind, 4);
  EXPECT_EQ(fresh->m_panelMark, 0);
  EXPECT_EQ(fresh->m_state, GBubbleVisual::kAppearNew);
  for (int i = 0; i < 300; ++i) panel.Update(10.0);
  ASSERT_EQ(panel.icons.size(), 1u);
  EXPECT_EQ(panel.icons[0], fresh);
  ASSERT_NE(fresh->m_model, nullptr);
  EXPECT_EQ(fresh->m_model->visible, 1);
  EXPECT_GT(fresh->m_model->GetAxis(0).Length(), 0.1f);
}

// Icons A, B, C; B leaves; a fourth kind comes: while B still bursts the new
// icon goes after C, once B is gone it takes B's place. The icons that stay
// never move, and no two icons ever share a place.
TEST_F(Hud, BonusPanelNewIconTakesTheFirstFreePlace) {
  struct Case {
    const char* name;
    bool waitForTheLeaver;
    double newX;  // in places from the row's start
  } cases[] = {{"B still bursting", false, 3.0}, {"B gone", true, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GVBonusPanel panel;
    panel.SetPosition(-5.0, -3.0);
    panel.AddIcon(2, 1);
    panel.AddIcon(4, 1);
    panel.AddIcon(6, 1);
    GVBubble* a = panel.icons[0];
    GVBubble* cIcon = panel.icons[2];
    panel.RemoveIcon(4);
    panel.Update(10.0);
    if (c.waitForTheLeaver)
      for (int i = 0; i < 300 && panel.icons.size() > 2; ++i) panel.Update(10.0);
    ASSERT_EQ(panel.icons.size(), c.waitForTheLeaver ? 2u : 3u);
    panel.AddIcon(8, 1);
    GVBubble* d = panel.icons.back();
    EXPECT_EQ(d->m_kind, 8);
    EXPECT_NEAR(d->Position().x, -5.0 + c.newX * 1.47, 1e-5);
    EXPECT_NEAR(a->Position().x, -5.0, 1e-5);
    EXPECT_NEAR(cIcon->Position().x, -5.0 + 2 * 1.47, 1e-5);
    for (size_t i = 0; i < panel.icons.size(); ++i)
      for (size_t j = i + 1; j < panel.icons.size(); ++j)
        EXPECT_GT(std::fabs(panel.icons[i]->Position().x - panel.icons[j]->Position().x), 1.0)
            << "icons " << i << " and " << j;
    // A fifth kind after that takes the next free place.
    panel.AddIcon(9, 1);
    EXPECT_NEAR(panel.icons.back()->Position().x, -5.0 + (c.waitForTheLeaver ? 3.0 : 4.0) * 1.47, 1e-5);
  }
}

// The hint line keeps to the screen: a long hint of two lines moves left
// and up from its spot at (600, 10), a short one stays there.
TEST_F(Hud, BonusPanelHintStaysOnTheScreen) {
  GVBonusPanel panel;
  panel.CreateFont();
  panel.SetPosition(0.0, 0.0);
  for (bool russian : {false, true}) {
    gRussianTexts = russian;
    for (int kind = 0; kind <= 11; ++kind)
      for (int colour : {3, 13, 14, -1}) {
        panel.ShowHint(kind, colour);
        const std::string text = panel.lastHint;
        size_t widest = 0, lines = 0;
        for (size_t start = 0; start < text.size(); ++lines) {
          size_t end = text.find('\n', start);
          if (end == std::string::npos) end = text.size();
          widest = std::max(widest, end - start);
          start = end + 1;
        }
        const OVector3 at = panel.hint.GetPosition();
        const float advance = panel.hint.charWidth * (1.0f + panel.hint.spacingX);
        const float step = panel.hint.charHeight * (1.0f + panel.hint.spacingY);
        SCOPED_TRACE(text);
        EXPECT_GE(at.x, 0.0f);
        EXPECT_LE(at.x + advance * widest, 1024.0f);
        EXPECT_GE(at.y - step * (lines ? lines - 1 : 0), 0.0f);
        EXPECT_LE(at.y + panel.hint.charHeight, 768.0f);
        EXPECT_LE(at.x + advance * widest, 890.0f) << "over the menu button";
        if (lines == 1 && 600.0f + advance * widest <= 890.0f) {
          EXPECT_EQ(at, OVector3(600.0f, 10.0f, 0.0f));
        }
      }
  }
  gRussianTexts = false;
}

TEST_F(Hud, BonusPanelHint) {
  GVBonusPanel panel;
  panel.CreateFont();
  EXPECT_EQ(panel.HintText(10, 13), "SuperStar. Explodes all bubbles on it way\n");
  EXPECT_EQ(panel.HintText(2, 13),
            "Doubles score you get for some time\nThis can be treated as a bubble of any color");
  EXPECT_EQ(panel.HintText(11, 14), "It is a simple float\nThis is a never dying bubble");
  EXPECT_EQ(panel.HintText(0, -1), "This is the indicator of tries");
  EXPECT_EQ(panel.HintText(42, 3), "");
  panel.ShowHint(0, 3);
  EXPECT_TRUE(panel.IsHintShown());
  for (int i = 0; i < 599; ++i) panel.Update(10.0);
  EXPECT_TRUE(panel.IsHintShown());
  panel.Update(10.0);
  panel.Update(10.0);
  EXPECT_FALSE(panel.IsHintShown());
}

TEST_F(Hud, ProgressBarClampsItsValue) {
  auto* bar = new OGroupModel;
  ORefPtr<OModel> frame(new OModel), inner(new OModel);
  MakeCube(frame.Get());
  MakeCube(inner.Get());
  frame->SetName("frame");
  inner->SetName("indikator");
  inner->SetPosition(OVector3(2.0f, 3.0f, 0.0f));
  inner->SetScaleXYZ(2.0f, 1.0f, 1.0f);
  bar->AddChild(frame);
  bar->AddChild(inner);
  CLineIndicator line(bar);
  ASSERT_EQ(line.indicator, inner.Get());
  EXPECT_EQ(inner->GetMaterial(0)->flags & 1, 0);
  struct Case {
    double in;
    float length;
  } cases[] = {{-0.5, 0.0f}, {1.7, 1.0f}, {0.3, 0.3f}, {std::numeric_limits<double>::quiet_NaN(), 0.0f}};
  for (const Case& c : cases) {
    line.SetValue(c.in);
    EXPECT_NEAR(inner->GetAxis(0).Length(), c.length, 1e-6) << c.in;
    EXPECT_EQ(inner->GetPosition(), OVector3(2.0f, 3.0f, 0.0f));
  }
  line.SetValue(0.3);
  line.SetValue(0.6);
  const OMatrix twice = inner->matrix;
  line.SetValue(0.6);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(inner->matrix.m[i], twice.m[i]);
  EXPECT_FALSE(line.shown);
  line.SetShown(true);
  EXPECT_TRUE(line.shown);
}

TEST_F(Hud, HintMarkerWaitsBeforeShowing) {
  CHint hint;
  auto* a = new OModel;
  auto* b = new OModel;
  hint.SetModels(a, b);
  hint.SetPositions(1, 2, 3, 4, 5, 6);
  EXPECT_EQ(b->GetPosition(), OVector3(4.0f, 5.0f, 6.0f));
  for (int i = 0; i < 249; ++i) hint.Update(10.0f);
  EXPECT_FALSE(hint.IsShowing());
  hint.Update(10.0f);
  EXPECT_TRUE(hint.IsShowing());
  hint.Update(10.0f);
  EXPECT_EQ(hint.elapsed, 2500.0f);
}

namespace {

// Runs in a folder of its own with the data files the test writes.
class HintFiles : public VisualTest {
 protected:
  void SetUp() override {
    VisualTest::SetUp();
    ASSERT_NE(getcwd(home, sizeof home), nullptr);
    mkdir("twins_hint", 0755);
    ASSERT_EQ(chdir("twins_hint"), 0);
    mkdir("data", 0755);
    std::remove("data/target.krz");
  }
  void TearDown() override {
    EXPECT_EQ(chdir(home), 0);
    VisualTest::TearDown();
  }
  static void WriteGroup(const char* path, const char* childA, const char* childB) {
    OGroupModel g;
    for (const char* name : {childA, childB}) {
      ORefPtr<OModel> c(new OModel);
      MakeCube(c.Get());
      c->SetName(name);
      g.AddChild(c);
    }
    OChunkWriter w;
    g.Save(&w, "group");
    ASSERT_TRUE(w.SaveToFile(path));
  }
  char home[4096] = {};
};

}  // namespace

TEST_F(HintFiles, ModelsLoadScaledAndPlaced) {
  WriteGroup("data/hint1.krz", "arrow", "base");
  CHint hint;
  hint.m_model_pos[0] = 1.0f;
  hint.m_target_pos[1] = 2.0f;
  EXPECT_FALSE(LoadHintModels(&hint, "data/hint1.krz"));  // no target marker yet
  EXPECT_EQ(hint.modelA, nullptr);
  WriteGroup("data/target.krz", "target_glow", "target_0");
  EXPECT_FALSE(LoadHintModels(&hint, "data/missing.krz"));
  ASSERT_TRUE(LoadHintModels(&hint, "data/hint1.krz"));
  ASSERT_NE(hint.modelA, nullptr);
  ASSERT_NE(hint.modelB, nullptr);
  EXPECT_EQ(hint.modelA->GetPosition(), OVector3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(hint.modelB->GetPosition(), OVector3(0.0f, 2.0f, 0.0f));
  EXPECT_NEAR(hint.modelA->GetAxis(0).Length(), 30.0f, 1e-4);
  auto* marker = static_cast<OGroupModel*>(hint.modelB);
  EXPECT_NEAR(marker->FindModel("target_glow")->GetPosition().y, -0.1f, 1e-6);
  EXPECT_NEAR(marker->FindModel("target_0")->GetPosition().y, 0.1f, 1e-6);
  // Drawn, the target keeps its load scale and faces the viewer squarely,
  // upright as the viewer sees it (the viewer's axes), wherever each stands:
  // the screen's camera looking straight down, or one turned and tilted.
  hint.elapsed = hint.delay;
  for (int turned = 0; turned < 2; ++turned) {
    O3D viewer;
    viewer.SetPosition(OVector3(0.0f, -50.0f, 40.0f));
    if (turned) {
      viewer.RotateX(0.7f);
      viewer.RotateZ(0.4f);
    }
    hint.Draw(&viewer);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(hint.modelB->GetAxis(axis).Length(), 30.0f, 1e-3) << axis;
      const OVector3 d = hint.modelB->GetAxis(axis) / 30.0f - viewer.GetAxis(axis);
      EXPECT_LT(d.Length(), 1e-4f) << "axis " << axis << (turned ? " of the turned viewer" : "");
    }
  }
}

// Without its file the progress bar ends the game as every missing data
// file does: the message, then exit code 255.
TEST_F(HintFiles, AMissingProgressBarEndsWith255) {
  struct Exit {
    int code;
  };
  platform::SetExitHandler([](int code) { throw Exit{code}; });
  testing::internal::CaptureStderr();
  int code = -1;
  try {
    CLineIndicator bar;
  } catch (const Exit& e) {
    code = e.code;
  }
  const std::string told = testing::internal::GetCapturedStderr();
  platform::SetExitHandler(nullptr);
  EXPECT_EQ(code, 255);
  EXPECT_NE(told.find("Some files are corrupted!"), std::string::npos) << told;
}

TEST_F(Hud, RussianEdition) {
  gResources.textures.push_back(ORefPtr<OTexture>(new OTexture));  // the Cyrillic letters
  gRussianTexts = true;
  GVTryLeft t;
  t.CreateFont(3);
  t.SetValue(13);
  // "Оставшиеся выстрелы: 3" in Windows-1251.
  EXPECT_STREQ(t.text.GetText(), "\xCE\xF1\xF2\xE0\xE2\xF8\xE8\xE5\xF1\xFF \xE2\xFB\xF1\xF2\xF0\xE5\xEB\xFB: 3");
  EXPECT_EQ(t.font->glyphs[0xC0].texture.Get(), gResources.GetTexture(16).Get());  // А
  EXPECT_EQ(t.font->glyphs[0xB8].texture.Get(), gResources.GetTexture(16).Get());  // ё
  GVBonusPanel panel;
  EXPECT_EQ(panel.HintText(0, 14), "\xC1\xE5\xF1\xF1\xEC\xE5\xF0\xF2\xED\xE0\xFF \xF2\xEE\xF0\xE2\xE0");
  gRussianTexts = false;
}

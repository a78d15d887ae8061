// Whole games as a player meets them, through the main window: the real
// rules, the real shell with its screens and files, the headless visuals
// (no scene: the test fires the shots the scene's click would fire). Each
// scenario gets a game folder of its own whose level set the test writes;
// the program starts at the logo, runs the intro's load, and plays on to
// the screens and files the scenario looks at.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/omidiperformance.h"
#include "foundation/oencryptedfile.h"
#include "foundation/ofilekeys.h"
#include "foundation/opropertyset.h"
#include "game/rules/ggame.h"
#include "game/rules/ggrid.h"
#include "game/rules/ggun.h"
#include "game/rules/glevelconfig.h"
#include "game/shell/gglobals.h"
#include "game/shell/ghiscoretable.h"
#include "game/shell/goptions.h"
#include "game/shell/gscreens.h"
#include "game/shell/omainwindow.h"
#include "gui/o3dedit.h"
#include "gui/ointerface.h"
#include "platform/oplatform.h"
#include "platform/sdl/osdlevents.h"
#include "rules/game_fixture.h"
#include "shell/shell_folder.h"

namespace {

using game_test::Level;
using game_test::PlainLevel;

constexpr int kVkEnter = 0x0D;
constexpr int kVkSpace = 0x20;

// ---- the fixture levels ------------------------------------------------------

// Bonus weights that the save does not carry; with ".bonus_coeff" 0 the gun
// never gets a bonus, so they only show in what the grid keeps.
Level Weighted(Level l) {
  l["timer_bomb_coeff"] = "111";
  l["destroy_color_bonus_coeff"] = "222";
  l["explode_bombs_bonus_coeff"] = "333";
  return l;
}
// One row of colour 0 and only colour-0 shots: the first shot up wins.
Level WinLevel() { return PlainLevel({"aaaaaaaa"}, "[0 0 0 0]"); }
// Strategy: the shot misses, no try is left and 20 lines do not fit.
Level LoseByMiss() {
  Level l = PlainLevel({"abcbcbcb"}, "[0 0 0 0]");
  l["try_left"] = "[0 0 0]";
  l["num_add_lines"] = "[20]";
  return l;
}
// Arcade: the field is full; the level is lost before the first shot.
Level LoseFull() { return PlainLevel(std::vector<std::string>(game_test::kH, "abcbcbcb")); }
// A field to stand at, and one for the demo to play on.
Level Field() {
  Level l = PlainLevel({"aabbccaa", "bbccaabb", "ccaabbcc", "abcabcab"});
  l.erase("shoot_order_color");
  return l;
}

enum class Ending { kLost, kWon, kClosedThenContinued, kMenuOverDemo };

struct Scenario {
  const char* name;
  int kind;
  Ending ending;
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// The levels of game kind `kind` for the ending; both kinds get a set.
std::vector<Level> LevelsFor(Ending ending, int kind) {
  switch (ending) {
    case Ending::kLost: return {WinLevel(), kind == 0 ? LoseByMiss() : LoseFull()};
    case Ending::kWon: return {WinLevel()};
    case Ending::kClosedThenContinued: return {WinLevel(), Weighted(Field())};
    case Ending::kMenuOverDemo: return {Field()};
  }
  return {};
}

class WholeGame : public ::testing::TestWithParam<Scenario> {
 protected:
  void SetUp() override {
    const std::string name = "shell-whole-" + std::to_string(counter_++);
    folder_ = std::make_unique<ShellFolder>(name.c_str(), "bubbles.cfg");
    ASSERT_TRUE(folder_->ok());
    gOptions.SetDefaults();
    // Without the General MIDI sound font the game plays without music, as
    // on a machine that has none; reading the font would take most of the
    // time of each start.
    SetSoundFont("/nonexistent/font.sf2");
    gMainWindow.width = 1024;
    gMainWindow.height = 768;
    const Ending e = GetParam().ending;
    const std::string text = game_test::ConfigText(LevelsFor(e, 0), LevelsFor(e, 1));
    ASSERT_TRUE(SaveEncryptedFile("DATA/bubbles.cfg", text, kLevelConfigKey, kFileKeyLength));
  }
  void TearDown() override {
    gMainWindow.OnClose();
    gOptions.SetDefaults();
    SetSoundFont(nullptr);
    folder_.reset();
  }

  GGame* Game() const { return gMainWindow.m_game; }

  // One pass of the main loop: the screen's update, then the frame.
  void Frame() {
    if (OInterface* root = gMainWindow.GetInterface()) root->Update(100.0f);
    gMainWindow.OnFrame(100.0);
  }
  bool RunUntil(const std::function<bool()>& done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  // The open screen once it is a T and shown; null when none comes.
  template <class T>
  T* Shown() {
    RunUntil([] {
      auto* s = dynamic_cast<T*>(gCurrentScreen);
      return s && s->GetScreenState() == 2;
    });
    auto* s = dynamic_cast<T*>(gCurrentScreen);
    return s && s->GetScreenState() == 2 ? s : nullptr;
  }
  static void Click(GInterface* screen, OControl* control) {
    bool handled = true;
    screen->OnChildClick(control, 1, &handled);
  }
  // Events as the window's event source delivers them.
  static void Send(platform::EventKind kind, int vk, int ch = 0) {
    platform::Event e;
    e.kind = kind;
    e.vk = vk;
    e.ch = ch;
    gMainWindow.HandleEvent(e);
  }
  static void Press(int vk) {
    Send(platform::EventKind::KeyDown, vk);
    Send(platform::EventKind::KeyUp, vk);
  }
  static void Type(const std::string& text) {
    for (char c : text) {
      Send(platform::EventKind::KeyDown, c);
      Send(platform::EventKind::Char, 0, c);
      Send(platform::EventKind::KeyUp, c);
    }
  }

  // Logo, intro with the once-only load, the start-up game turned demo
  // under the main menu. The options are read and the rules connected as the
  // window's creation does.
  void StartProgram() {
    LoadOptionsAtStart();
    gMainWindow.ConnectRules();
    gLevelConfig = new GLevelConfig;
    gAssetsLoaded = false;
    ASSERT_TRUE(gMainWindow.ShowScreen(25));
    ASSERT_NE(Shown<GMenuWnd>(), nullptr);
    ASSERT_TRUE(gAssetsLoaded);
  }
  // Main menu -> play -> the kind -> (continue: yes) or the history and the
  // tutorial -> a player's game without a screen.
  void PickGame(int kind, bool continueSaved = false) {
    GMenuWnd* menu = Shown<GMenuWnd>();
    ASSERT_NE(menu, nullptr);
    Click(menu, menu->playButton);
    GPickGameWnd* pick = Shown<GPickGameWnd>();
    ASSERT_NE(pick, nullptr);
    Click(pick, kind == 0 ? pick->strategyButton : pick->arcadeButton);
    if (continueSaved) {
      GContinueWnd* yes = Shown<GContinueWnd>();
      ASSERT_NE(yes, nullptr);
      Click(yes, yes->yesButton);
    }
    ASSERT_TRUE(RunUntil([&] {
      if (dynamic_cast<GHistoryWnd*>(gCurrentScreen) || dynamic_cast<GTutorialWnd*>(gCurrentScreen))
        if (gCurrentScreen->GetScreenState() == 2) Press(kVkEnter);
      return !gMainWindow.IsScreenOpen() && Game() && Game()->GetIState() == GGame::kPlay;
    }));
    ASSERT_EQ(Game()->GetKind(), kind);
  }
  // Waits for the gun and fires straight up, as the scene's click does.
  void ShootUp() {
    ASSERT_TRUE(RunUntil([&] {
      return !gMainWindow.IsScreenOpen() && Game()->GameState == GGame::kAim && Game()->gun->IsReady();
    }));
    Game()->Shoot(Game()->gun->position.x, -20.0, true);
    ASSERT_EQ(Game()->GameState, GGame::kFlight);
  }
  // The first level won, on to the second (the arcade kind's map first).
  void WinFirstLevel(int kind) {
    ShootUp();
    if (kind == 1) {
      ASSERT_NE(Shown<GMapWnd>(), nullptr);
      Press(kVkEnter);
    }
    ASSERT_TRUE(RunUntil([&] { return Game()->LevelNumber == 1 && !gMainWindow.IsScreenOpen(); }));
  }
  static std::string LayoutName(GInterface* screen) {
    const char* n = screen->scene.GetName();
    return n ? n : "";
  }
  static std::string Text(O3DEdit* field) {
    const char* t = field && field->caption ? field->caption->GetText() : nullptr;
    return t ? t : "";
  }
  std::vector<int> Colours() const {
    std::vector<int> out;
    for (GBubble* b : Game()->grid->cells) out.push_back(b ? b->GetColor() : -1);
    return out;
  }
  std::vector<int> Weights() const {
    const GGrid& g = *Game()->grid;
    return {g.coeff_timer_bomb, g.coeff_destroy_color, g.coeff_explode_bombs};
  }

  void LoseThenEnterAName(int kind);
  void WinTheLastLevel(int kind);
  void CloseThenContinue(int kind);
  void WatchTheDemo();

  std::unique_ptr<ShellFolder> folder_;
  static int counter_;
};

int WholeGame::counter_ = 0;

// (a), (c): the lost page, the name entry with the game's score, the name
// in "top.dat" and in the top ten.
void WholeGame::LoseThenEnterAName(int kind) {
  PickGame(kind);
  WinFirstLevel(kind);
  const int score = Game()->GetScore();
  ASSERT_GT(score, 0);
  if (kind == 0) ShootUp();
  ASSERT_TRUE(RunUntil([&] { return Game()->GameState == GGame::kGameOver; }));
  Press(kVkSpace);  // the player's key ends the game-over caption

  GFinalOkWnd* final = Shown<GFinalOkWnd>();
  ASSERT_NE(final, nullptr);
  EXPECT_FALSE(gOptions.iFinalVariant);
  EXPECT_EQ(LayoutName(final), kind == 0 ? "final2" : "final1");
  EXPECT_EQ(gOptions.iScore, score);
  Press(kVkEnter);

  GHiScoreWnd* entry = Shown<GHiScoreWnd>();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(Text(entry->scoreField), std::to_string(score));
  Type("Tess");
  Press(kVkEnter);

  GTop10Wnd* top = Shown<GTop10Wnd>();
  ASSERT_NE(top, nullptr);
  const int row = top->highlightedRow;
  ASSERT_EQ(row, 0);
  EXPECT_EQ(Text(top->nameFields[row]), "Tess");
  EXPECT_EQ(Text(top->scoreFields[row]), std::to_string(score) + " ");
  GHiScoreTable file;
  ASSERT_TRUE(file.Load(kind));
  EXPECT_STREQ(file.name[0], "Tess");
  EXPECT_EQ(file.score[0], score);
  EXPECT_EQ(file.score[1], 0);
}

// (b), (c): the only level won: the completed page.
void WholeGame::WinTheLastLevel(int kind) {
  PickGame(kind);
  ShootUp();
  GFinalOkWnd* final = Shown<GFinalOkWnd>();
  ASSERT_NE(final, nullptr);
  EXPECT_TRUE(gOptions.iFinalVariant);
  EXPECT_EQ(LayoutName(final), "final");
  EXPECT_GT(gOptions.iScore, 0);
  EXPECT_EQ(gOptions.iScore, Game()->GetScore());
}

// (d): closed in play on the second level; started again, continued.
void WholeGame::CloseThenContinue(int kind) {
  PickGame(kind);
  WinFirstLevel(kind);
  ASSERT_TRUE(RunUntil([&] { return Game()->GameState == GGame::kAim && Game()->gun->IsReady(); }));
  const int score = Game()->GetScore();
  const std::vector<int> field = Colours();
  ASSERT_GT(score, 0);
  ASSERT_EQ(Weights(), (std::vector<int>{111, 222, 333}));

  gMainWindow.OnClose();
  const std::string slot = GGame::saveFolder + "game" + std::to_string(kind) + ".sav";
  EXPECT_TRUE(platform::FileExists(slot));
  EXPECT_FALSE(platform::FileExists(GGame::saveFolder + "tmp.sav"));
  std::string text;
  ASSERT_TRUE(LoadEncryptedFile(kOptionsFileName, &text, kOptionsKey, kFileKeyLength));
  OPropertySet options;
  options.Parse(text.c_str());
  EXPECT_EQ(options.GetInt("iScore", -1), score);

  gOptions.SetDefaults();
  StartProgram();
  PickGame(kind, true);
  EXPECT_EQ(Game()->LevelNumber, 1);
  EXPECT_EQ(Game()->GetScore(), score);
  EXPECT_EQ(gOptions.iScore, score);
  EXPECT_EQ(Colours(), field);
  EXPECT_EQ(Weights(), (std::vector<int>{111, 222, 333}));
}

// (e): the demo plays on under the main menu.
void WholeGame::WatchTheDemo() {
  GMenuWnd* menu = Shown<GMenuWnd>();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(Game()->GetIState(), GGame::kDemo);
  const std::vector<int> before = Colours();
  int shots = 0;
  bool changed = false;  // (a demo that ends starts its level afresh)
  for (int i = 0; i < 400; ++i) {
    const int state = Game()->GameState;
    Frame();
    shots += state != GGame::kFlight && Game()->GameState == GGame::kFlight;
    changed = changed || Colours() != before;
  }
  EXPECT_EQ(gCurrentScreen, menu);
  EXPECT_GE(shots, 5);
  EXPECT_TRUE(changed);
}

TEST_P(WholeGame, PlaysThrough) {
  const Scenario& s = GetParam();
  StartProgram();
  switch (s.ending) {
    case Ending::kLost: LoseThenEnterAName(s.kind); break;
    case Ending::kWon: WinTheLastLevel(s.kind); break;
    case Ending::kClosedThenContinued: CloseThenContinue(s.kind); break;
    case Ending::kMenuOverDemo: WatchTheDemo(); break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shell, WholeGame,
    ::testing::Values(Scenario{"strategy lost, name in the top ten", 0, Ending::kLost},
                      Scenario{"arcade lost, name in the top ten", 1, Ending::kLost},
                      Scenario{"strategy last level won", 0, Ending::kWon},
                      Scenario{"arcade last level won", 1, Ending::kWon},
                      Scenario{"strategy closed in play, continued", 0, Ending::kClosedThenContinued},
                      Scenario{"arcade closed in play, continued", 1, Ending::kClosedThenContinued},
                      Scenario{"menu over the demo", 1, Ending::kMenuOverDemo}));

}  // namespace

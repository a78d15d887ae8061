// Every screen the shell opens, a game in play of both kinds and a level
// with a hint, drawn by the real main window on an X display at 1024 x 768
// and read back: no screen is black, every field caption lies in its box and
// in the window, the parts that must show (the intro's version line, the
// scores of the top ten, the logo's ring behind the title, the HUD texts and
// the bonus hint line) put ink where they belong, and the hint marker stands
// where its shot is taken. A part is looked for by drawing the frame with
// and without it. Skipped without a display.
//
// FRL_SCREEN_SHOTS=FOLDER also writes every frame looked at as a numbered
// PPM file there (tools/screens.sh lays them out as a contact sheet).
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/rules/ggame.h"
#include "game/rules/ggrid.h"
#include "game/rules/glevelconfig.h"
#include "game/shell/gglobals.h"
#include "game/shell/gscreens.h"
#include "game/shell/gshelllinks.h"
#include "game/shell/omainwindow.h"
#include "game/visuals/chint.h"
#include "game/visuals/gvbonuspanel.h"
#include "game/visuals/gvisualspace.h"
#include "game/visuals/gvscore.h"
#include "gui/ointerface.h"
#include "platform/oplatform.h"
#include "platform/sdl/osdlplatform.h"
#include "platform/sdl/osdlwindow.h"
#include "scene/log_watch.h"
#include "shell/caption_bounds.h"
#include "shell/shell_folder.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Window pixels, rows from the bottom as OpenGL reads them (the screen
// units of the 1024 x 768 screen camera).
struct Rect {
  int x0, y0, x1, y1;
};

struct Shot {
  std::vector<unsigned char> rgb;
  const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * kWidth + x) * 3]; }
  unsigned char* At(int x, int y) { return &rgb[(static_cast<size_t>(y) * kWidth + x) * 3]; }
  bool Lit(int x, int y) const {
    const unsigned char* p = At(x, y);
    return p[0] > 24 || p[1] > 24 || p[2] > 24;
  }
};

// Share of the pixels of r that are not black.
double LitShare(const Shot& s, Rect r) {
  int lit = 0, all = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x, ++all) lit += s.Lit(x, y) ? 1 : 0;
  return all ? static_cast<double>(lit) / all : 0.0;
}

// Pixels of r that differ clearly between the two frames.
int Changed(const Shot& a, const Shot& b, Rect r) {
  int n = 0;
  for (int y = std::max(r.y0, 0); y < std::min(r.y1, kHeight); ++y)
    for (int x = std::max(r.x0, 0); x < std::min(r.x1, kWidth); ++x) {
      const unsigned char* p = a.At(x, y);
      const unsigned char* q = b.At(x, y);
      if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60) ++n;
    }
  return n;
}

// The box of the pixels of r that differ clearly between the two frames
// (x0 > x1 when none does).
Rect ChangedBox(const Shot& a, const Shot& b, Rect r) {
  Rect box{kWidth, kHeight, -1, -1};
  for (int y = std::max(r.y0, 0); y < std::min(r.y1, kHeight); ++y)
    for (int x = std::max(r.x0, 0); x < std::min(r.x1, kWidth); ++x)
      if (Changed(a, b, Rect{x, y, x + 1, y + 1})) {
        box = Rect{std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1), std::max(box.y1, y + 1)};
      }
  return box;
}

// The extent of a screen-camera text in screen units (character cells).
Rect TextExtent(OText& t) {
  std::vector<OTextQuad> quads;
  t.Layout(&quads);
  const OVector3 at = t.GetPosition();
  const float scale = t.GetAxis(0).Length();
  Rect r{kWidth * 4, kHeight * 4, -kWidth * 4, -kHeight * 4};
  for (const OTextQuad& q : quads) {
    if (q.code == ' ' || q.code == '\n') continue;
    r.x0 = std::min(r.x0, static_cast<int>(at.x + q.x * scale));
    r.y0 = std::min(r.y0, static_cast<int>(at.y + q.y * scale));
    r.x1 = std::max(r.x1, static_cast<int>(at.x + (q.x + t.charWidth) * scale + 1));
    r.y1 = std::max(r.y1, static_cast<int>(at.y + (q.y + t.charHeight) * scale + 1));
  }
  return r;
}

// Every character of a drawn text has a glyph of its own (a drawn
// character without one takes the question mark's).
void ExpectOwnGlyphs(const OText& t) {
  ASSERT_TRUE(t.font && t.GetText());
  const OGlyph& question = t.font->glyphs[static_cast<unsigned char>('?')];
  for (const char* c = t.GetText(); *c; ++c) {
    const OGlyph& g = t.font->glyphs[static_cast<unsigned char>(*c)];
    EXPECT_TRUE(g.texture && !(g.texture.Get() == question.texture.Get() && g.texCoords[0].u == question.texCoords[0].u &&
                               g.texCoords[0].v == question.texCoords[0].v))
        << "no glyph for \\x" << std::hex << (static_cast<unsigned>(*c) & 0xFF) << " in \"" << t.GetText() << "\"";
  }
}

bool InsideWindow(Rect r) { return r.x0 >= 0 && r.y0 >= 0 && r.x1 <= kWidth && r.y1 <= kHeight && r.x0 < r.x1; }

// Each edition has its own data set (layouts with its captions, its level
// titles): the test folder's DATA link points at the one of the edition shown.
void UseEditionData(bool russian) {
  const std::string data = std::string(FRL_BINARY_DIR) + (russian ? "/game-ru/DATA" : "/game/DATA");
  unlink("DATA");
  ASSERT_EQ(symlink(data.c_str(), "DATA"), 0) << data;
}

// The window box of a model of the 1024 x 768 screen camera's scene.
Rect ModelBox(OModel& model) {
  OVector3 lo, hi;
  model.ComputeBoundingBox(&lo, &hi);
  OMatrix world;
  model.GetWorldMatrix(&world);
  const OVector3 a = ProjectToWindow(gGuiCamera.GetScreenMatrix(), world * lo);
  const OVector3 b = ProjectToWindow(gGuiCamera.GetScreenMatrix(), world * hi);
  return Rect{static_cast<int>(std::min(a.x, b.x)), static_cast<int>(std::min(a.y, b.y)),
              static_cast<int>(std::max(a.x, b.x)), static_cast<int>(std::max(a.y, b.y))};
}

// A show(bool) for Without(): hides the models, then gives each back the
// visibility it had.
std::function<void(bool)> HideModels(const std::vector<ORefPtr<OModel>>& models) {
  std::vector<int> was;
  for (const ORefPtr<OModel>& m : models) was.push_back(m->visible);
  return [models, was](bool shown) {
    for (size_t i = 0; i < models.size(); ++i) models[i]->visible = shown ? was[i] : 0;
  };
}

// The score service's library (the build's stand-in for it) lies beside this
// program while the object lives, where the top ten looks for it first.
class LibraryBeside {
 public:
  LibraryBeside() : path_(platform::ExecutableFolder() + "/publish_dll.dll") {
    unlink(path_.c_str());
    ok_ = symlink(FRL_BINARY_DIR "/publish-run/publish_dll.dll", path_.c_str()) == 0;
  }
  ~LibraryBeside() { unlink(path_.c_str()); }
  LibraryBeside(const LibraryBeside&) = delete;
  LibraryBeside& operator=(const LibraryBeside&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string path_;
  bool ok_ = false;
};

class ScreensOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) GTEST_SKIP() << "no DISPLAY: test needs an X server";
    folder_ = std::make_unique<ShellFolder>("shell-display");
    ASSERT_TRUE(folder_->ok());
    SaveWindowedOptions();
    gAssetsLoaded = false;
    ASSERT_TRUE(platform::InitVideo());
    ASSERT_TRUE(gMainWindow.Create("Frelloon Voyage", "Frelloon Voyage", kWidth, kHeight, 1));
    ASSERT_EQ(gMainWindow.width, kWidth);
    ASSERT_EQ(gMainWindow.height, kHeight);
    shots_ = std::getenv("FRL_SCREEN_SHOTS");
  }
  void TearDown() override {
    if (gMainWindow.native) {
      gMainWindow.OnClose();
      gMainWindow.DestroyNativeWindow();
    }
    gRussianEdition = gRussianTexts = false;
    gOptions.SetDefaults();
    folder_.reset();
  }

  // A frame as the main loop runs it.
  static void Frame(double ms) {
    if (OInterface* root = gMainWindow.GetInterface()) root->Update(static_cast<float>(ms));
    gMainWindow.OnFrame(ms);
  }
  // The presented frame, read back (and written out when asked and kept).
  Shot Grab(const std::string& name, bool keep = true) {
    Shot s;
    s.rgb.resize(static_cast<size_t>(kWidth) * kHeight * 3);
    // The software renderer's swap copies the back buffer to the window and
    // keeps it: what was presented is still there.
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, s.rgb.data());
    if (shots_ && keep) {
      char number[16];
      std::snprintf(number, sizeof number, "%02d-", shotCount_++);
      if (FILE* f = std::fopen((std::string(shots_) + "/" + number + name + ".ppm").c_str(), "wb")) {
        std::fprintf(f, "P6 %d %d 255\n", kWidth, kHeight);
        for (int y = kHeight - 1; y >= 0; --y) std::fwrite(s.At(0, y), 1, kWidth * 3, f);
        std::fclose(f);
      }
    }
    return s;
  }
  // Opens screen id and runs frames until its zoom-in is over. The
  // once-only load runs under the first intro only.
  GInterface* Open(int id) {
    gMainWindow.ShowScreen(id);
    if (gAssetsLoaded) gLoadAssetsPending = false;
    GInterface* screen = gCurrentScreen;
    for (int i = 0; i < 20 && screen && screen->GetScreenState() < 2; ++i) Frame(250.0);
    // The game scene shows no screen while its fog still shows.
    for (int i = 0; i < 100 && gVisualSpace && gVisualSpace->IsFogShown(); ++i) Frame(100.0);
    EXPECT_NE(screen, nullptr) << "screen " << id;
    if (screen) {
      EXPECT_EQ(screen->GetScreenState(), 2) << "screen " << id;
    }
    Frame(0.0);
    return screen;
  }
  // The same frame drawn again with a part hidden: the pixels of the part.
  Shot Without(const std::function<void(bool)>& show, const std::string& name) {
    show(false);
    Frame(0.0);
    Shot s = Grab(name + "-without", false);
    show(true);
    Frame(0.0);
    return s;
  }
  // Without(), for a scene that can change on its own even in a frame of
  // no time (in a level in play a dragonfly eats the bubble it sits on): a
  // pixel that differs between `with` and the frame with the part drawn
  // once more after is not the part's, and keeps its `with` value.
  Shot WithoutInPlay(const Shot& with, const std::function<void(bool)>& show, const std::string& name) {
    Shot without = Without(show, name);
    const Shot again = Grab(name + "-again", false);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (Changed(with, again, Rect{x, y, x + 1, y + 1})) std::copy_n(with.At(x, y), 3, without.At(x, y));
    return without;
  }
  // Hidden, the part takes away ink inside `where` (and at least `least` pixels).
  void ExpectInk(const Shot& with, const std::function<void(bool)>& show, Rect where, int least,
                 const std::string& name) {
    const Shot without = WithoutInPlay(with, show, name);
    EXPECT_GE(Changed(with, without, where), least) << name;
  }

  void ExpectHintMarkerWhereTheShotIsTaken();

  std::unique_ptr<ShellFolder> folder_;
  const char* shots_ = nullptr;
  static int shotCount_;
};

int ScreensOnDisplay::shotCount_ = 0;

const Rect kWhole{0, 0, kWidth, kHeight};

TEST_F(ScreensOnDisplay, EveryScreenShowsWhatItMust) {
  // The logo: the ring of bubbles shows through the see-through parts of the
  // title and the line in front of it.
  auto* logo = dynamic_cast<GLogoWnd*>(gCurrentScreen);
  ASSERT_NE(logo, nullptr);
  Frame(0.0);
  const Shot logoShot = Grab("logo");
  EXPECT_GT(LitShare(logoShot, kWhole), 0.05);
  {
    const char* const quads[] = {"logo_title", "logo_line"};
    auto titles = [&](bool shown) {
      for (const char* name : quads)
        if (ORefPtr<OModel> m = logo->scene.FindModel(name)) m->visible = shown ? 1 : 0;
    };
    const Shot ringOnly = Without(titles, "logo");
    // The ring's pixels inside the boxes of the title and the line, where
    // those quads lie in front of it, stay lit.
    int cut = 0, ring = 0;
    for (const char* name : quads) {
      ORefPtr<OModel> quad = logo->scene.FindModel(name);
      ASSERT_TRUE(quad) << name;
      OVector3 lo, hi;
      quad->ComputeBoundingBox(&lo, &hi);
      OMatrix world;
      quad->GetWorldMatrix(&world);
      const OVector3 a = ProjectToWindow(gGuiCamera.GetScreenMatrix(), world * lo);
      const OVector3 b = ProjectToWindow(gGuiCamera.GetScreenMatrix(), world * hi);
      for (int y = std::max(0, static_cast<int>(std::min(a.y, b.y))); y < std::min(kHeight, static_cast<int>(std::max(a.y, b.y))); ++y)
        for (int x = std::max(0, static_cast<int>(std::min(a.x, b.x))); x < std::min(kWidth, static_cast<int>(std::max(a.x, b.x))); ++x) {
          if (!ringOnly.Lit(x, y)) continue;
          ++ring;
          if (!logoShot.Lit(x, y)) ++cut;
        }
    }
    EXPECT_GT(ring, 300);
    EXPECT_LT(cut, ring / 20) << "the title cuts boxes out of the ring";
  }

  // The intro in both editions: its picture and the version line, at the
  // bottom left. The once-only load under the first one loads the letters
  // of both editions (the Russian program loads its own from the start).
  gRussianTexts = true;
  for (bool russian : {false, true}) {
    gRussianEdition = russian;
    UseEditionData(russian);
    auto* intro = dynamic_cast<GIntroWnd*>(Open(kShowIntro));
    ASSERT_NE(intro, nullptr);
    ASSERT_TRUE(gAssetsLoaded);
    const std::string name = russian ? "intro-ru" : "intro";
    const Shot shot = Grab(name);
    EXPECT_GT(LitShare(shot, kWhole), 0.9) << name;
    const Rect line = TextExtent(intro->versionLine);
    EXPECT_TRUE(InsideWindow(line)) << name;
    ExpectInk(shot, [&](bool s) { intro->versionLine.visible = s ? 1 : 0; }, line, 150, name + "-version");
  }
  gRussianEdition = gRussianTexts = false;
  UseEditionData(false);
  gMainWindow.ShowScreen(kShowIntroEnd);
  ASSERT_NE(gMainWindow.m_game, nullptr);

  // Scores in the table of the kind shown.
  GHiScoreTable& table = gHiScoreTables[0];
  table.Clear();
  const int scores[] = {98765, 54321, 12000, 9000, 4321, 1200, 800, 640, 150, 20};
  for (int i = 0; i < GHiScoreTable::kRows; ++i) {
    char who[24];
    std::snprintf(who, sizeof who, "Player %d", i + 1);
    table.Insert(who, scores[i], 1);
  }
  table.Save(0);

  // Every screen in both editions, each from its own data set.
  struct Row {
    const char* name;
    int id;
    std::function<void()> before;
    bool russian = false;
  };
  std::vector<Row> rows = {
      {"main-menu", kShowMainMenu, nullptr},
      {"options", kShowOptions, nullptr},
      {"game-kind", kShowPickGame, nullptr},
      {"help", kShowHelp, nullptr},
      {"history", kShowHistory, [] { gOptions.GameKind = 1; }},
      {"tips", kShowTutorial, nullptr},
      {"continue", kShowContinue, nullptr},
      {"quit", kShowQuitQuestion, nullptr},
      {"bonus-hint", kShowNextBonusInfo,
       [] {
         gOptions.iBonusInfoList = "bonus_superstar.krz";
         gOptions.iBonusInfoIndex = 0;
       }},
      {"level-map", kShowMap, [] { gOptions.GameKind = 1; }},
      {"hi-score-entry", kShowHiScoreEntry, [] { gOptions.iScore = 77777; }},
      {"top-ten", kShowTopTen, nullptr},
      {"top-ten-highlighted", kShowTopTenHighlighted, [] { gOptions.iLastHiScoreRow = 2; }},
      {"final-won", kShowFinal, [] { gOptions.iFinalVariant = true; }},
      {"final-voyage", kShowFinal,
       [] {
         gOptions.iFinalVariant = false;
         gOptions.GameKind = 1;
       }},
      {"final-casual", kShowFinal,
       [] {
         gOptions.iFinalVariant = false;
         gOptions.GameKind = 0;
       }},
  };
  const size_t english = rows.size();
  for (size_t i = 0; i < english; ++i) {
    Row ru = rows[i];
    ru.russian = true;
    rows.push_back(ru);
  }
  for (const Row& row : rows) {
    const std::string name = std::string(row.name) + (row.russian ? "-ru" : "");
    SCOPED_TRACE(name);
    gRussianEdition = gRussianTexts = row.russian;
    UseEditionData(row.russian);
    gOptions.GameKind = 0;
    if (row.before) row.before();
    GInterface* screen = Open(row.id);
    ASSERT_NE(screen, nullptr);
    const Shot shot = Grab(name);
    EXPECT_GT(LitShare(shot, kWhole), 0.5);
    if (row.id == kShowHiScoreEntry || row.id == kShowTopTen || row.id == kShowTopTenHighlighted)
      ExpectCaptionsInsideTheirBoxes(screen, kWidth, kHeight, name.c_str());
    if (auto* top = dynamic_cast<GTop10Wnd*>(screen)) {
      // Every score of the table has ink in its own box.
      auto scoresShown = [&](bool s) {
        for (O3DEdit* f : top->scoreFields) f->caption->visible = s ? 1 : 0;
      };
      const Shot without = Without(scoresShown, name);
      for (O3DEdit* f : top->scoreFields) {
        // Hit areas are window points, rows from the bottom as read back.
        const Rect box{static_cast<int>(f->x0), static_cast<int>(f->y0), static_cast<int>(f->x1),
                       static_cast<int>(f->y1)};
        EXPECT_GE(Changed(shot, without, box), 40) << name << " score " << f->caption->GetText();
      }
    }
    if (auto* help = dynamic_cast<GHelpWnd*>(screen)) {
      // Each page shows.
      for (int click = 0; click < 2; ++click) {
        bool handled = true;
        help->OnChildClick(help->bonusesButton, 1, &handled);
        Frame(0.0);
        EXPECT_GT(LitShare(Grab(name + "-page" + std::to_string(help->page)), kWhole), 0.5);
      }
    }
  }

  // The top ten's buttons, with an empty and a filled table, with and
  // without the score service's library, in both editions: a button that is
  // made shows its one look where it stands; one that is not made (clear and
  // publish on an empty table, publish without the library or in the Russian
  // edition) leaves no ink there. Opening the screen logs no error.
  GHiScoreTable filledTable = table;  // the screen reloads `table` from the file
  for (bool russian : {false, true}) {
    for (bool filled : {false, true}) {
      for (bool withLibrary : {false, true}) {
        const std::string name = std::string("top-ten-") + (filled ? "filled" : "empty") +
                                 (withLibrary ? "-library" : "") + (russian ? "-ru" : "");
        SCOPED_TRACE(name);
        gRussianEdition = gRussianTexts = russian;
        UseEditionData(russian);
        gOptions.GameKind = 0;
        platform::RemoveFile("top.dat");
        if (filled) filledTable.Save(0);
        std::optional<LibraryBeside> library;
        if (withLibrary) {
          library.emplace();
          ASSERT_TRUE(library->ok());
        }
        LogWatch log;
        auto* top = dynamic_cast<GTop10Wnd*>(Open(kShowTopTen));
        ASSERT_NE(top, nullptr);
        // A button the layout does not hold is no error: the log stays clean.
        EXPECT_FALSE(log.Saw("Error:")) << log.NewText();
        const Shot shot = Grab(name);
        struct Button {
          const char* base;
          O3DButton* made;
          bool expected;
        } buttons[] = {
            {"btn_ok", top->okButton, true},
            {"btn_clear", top->clearButton, filled},
            {"btn_publish", top->publishButton, filled && withLibrary && !russian},
        };
        for (const Button& b : buttons) {
          SCOPED_TRACE(b.base);
          EXPECT_EQ(b.made != nullptr, b.expected);
          std::vector<ORefPtr<OModel>> looks, others;
          for (const char* look : {"_normal", "_active", "_pressed"}) {
            ORefPtr<OModel> m = top->scene.FindOptionalModel((std::string(b.base) + look).c_str());
            if (!m) continue;
            looks.push_back(m);
            if (!b.made || m.Get() != b.made->shownModel.Get()) others.push_back(m);
          }
          // The Russian layout has no publish button at all.
          if (russian && std::string(b.base) == "btn_publish") {
            EXPECT_TRUE(looks.empty());
            continue;
          }
          ASSERT_EQ(looks.size(), 3u);
          Rect box = ModelBox(*looks[0]);
          ASSERT_TRUE(InsideWindow(box));
          const Shot noLooks = Without(HideModels(looks), name + "-" + b.base);
          if (b.made) {
            // Its look has ink in its place, and the other two draw nothing.
            EXPECT_GE(Changed(shot, noLooks, box), (box.x1 - box.x0) * (box.y1 - box.y0) / 4);
            const Shot onlyShown = Without(HideModels(others), name + "-" + b.base + "-others");
            EXPECT_LE(Changed(shot, onlyShown, box), 20);
          } else {
            EXPECT_LE(Changed(shot, noLooks, box), 20) << "a button that is not made shows";
          }
        }
      }
    }
  }
  gRussianEdition = gRussianTexts = false;
  UseEditionData(false);

  // A game in play of each kind, in both editions: the HUD's texts and the
  // bonus hint line are on the screen and have ink where they are.
  for (bool russian : {false, true}) {
    for (int kind : {0, 1}) {
      const std::string name = std::string(kind ? "play-voyage" : "play-casual") + (russian ? "-ru" : "");
      SCOPED_TRACE(name);
      gRussianEdition = gRussianTexts = russian;
      UseEditionData(russian);
      // The level set (its titles) of the edition shown.
      if (gLevelConfig) gLevelConfig->Load();
      gMainWindow.SetInterface(nullptr);
      DeleteModalRoot();
      gCurrentScreen = nullptr;
      gOptions.GameKind = kind;
      gOptions.iLevel = 0;
      gMainWindow.ShowScreen(kShowNewGame);
      GGame* game = gMainWindow.m_game;
      ASSERT_NE(game, nullptr);
      ASSERT_NE(gVisualSpace, nullptr);
      for (int i = 0; i < 100 && gVisualSpace->IsFogShown(); ++i) Frame(100.0);
      ASSERT_FALSE(gVisualSpace->IsFogShown());
      // The level fills its field a batch of cells at a time: the frame shows
      // the game once it waits for the first shot, with its field. A first
      // game of a kind opens its story and its tips first: a player reads on.
      // The arcade kind pauses while its window has no input focus, as after
      // a click elsewhere: the window is given the focus a player's click gives.
      if (SDL_Window* w = platform::SdlWindowOf(gMainWindow.NativeWindow())) {
        SDL_RaiseWindow(w);
        SDL_SetWindowInputFocus(w);
        for (int i = 0; i < 40 && !gMainWindow.IsForeground(); ++i) {
          SDL_PumpEvents();
          SDL_Delay(25);
        }
      }
      if (game->GetIState() == GGame::kPaused) game->Resume();
      for (int i = 0; i < 400 && !(gMainWindow.m_game && gMainWindow.m_game->GetGameState() == GGame::kAim &&
                                   !gMainWindow.IsScreenOpen());
           ++i) {
        if ((dynamic_cast<GHistoryWnd*>(gCurrentScreen) || dynamic_cast<GTutorialWnd*>(gCurrentScreen)) &&
            gCurrentScreen->GetScreenState() == 2) {
          platform::Event e;
          e.vk = 0x0D;  // Enter
          for (platform::EventKind k : {platform::EventKind::KeyDown, platform::EventKind::KeyUp}) {
            e.kind = k;
            gMainWindow.HandleEvent(e);
          }
        }
        Frame(50.0);
      }
      game = gMainWindow.m_game;
      ASSERT_NE(game, nullptr);
      EXPECT_EQ(game->GetGameState(), GGame::kAim);
      EXPECT_FALSE(game->GetGrid()->IsEmpty()) << "the field is empty";
      gVisualSpace->ShowBonusHint(2, 13);  // a long hint of two lines
      Frame(0.0);
      const Shot shot = Grab(name);
      EXPECT_GT(LitShare(shot, kWhole), 0.5);

      GVBonusPanel& panel = *gVisualSpace->m_bonus_panel;
      ASSERT_TRUE(panel.IsHintShown());
      const Rect hint = TextExtent(panel.hint);
      EXPECT_TRUE(InsideWindow(hint)) << "hint " << hint.x0 << ".." << hint.x1 << ", " << hint.y0 << ".." << hint.y1;
      const Shot noHint = WithoutInPlay(shot, [&](bool s) { panel.hint.visible = s ? 1 : 0; }, name + "-hint");
      // Both lines have ink.
      const int mid = (hint.y0 + hint.y1) / 2;
      EXPECT_GE(Changed(shot, noHint, Rect{hint.x0, mid, hint.x1, hint.y1}), 200) << "first line";
      EXPECT_GE(Changed(shot, noHint, Rect{hint.x0, hint.y0, hint.x1, mid}), 200) << "second line";

      for (OText* text : gVisualSpace->m_overlay_texts) {
        if (!text->visible || !text->GetText()) continue;
        const Rect r = TextExtent(*text);
        EXPECT_TRUE(InsideWindow(r)) << "\"" << text->GetText() << "\"";
        ExpectInk(shot, [&](bool s) { text->visible = s ? 1 : 0; }, r, 100, name + "-overlay");
      }
      GVTryLeft* tries = gVisualSpace->m_try_left;
      if (tries && tries->visible && tries->text.visible && tries->text.GetText()) {
        const Rect r = TextExtent(tries->text);
        EXPECT_TRUE(InsideWindow(r)) << "shots remaining";
        // Most of the text's cells show (not hidden under the bar).
        const Shot noTries = WithoutInPlay(shot, [&](bool s) { tries->text.visible = s ? 1 : 0; }, name + "-tries");
        const int cells = static_cast<int>(std::string(tries->text.GetText()).size());
        EXPECT_GE(Changed(shot, noTries, r), cells * 40) << "shots remaining";
        // Its ink lies inside the window and wholly above the menu bar's top
        // edge (the highest row that the bar's background darkens over most
        // of the text's width): the bar is drawn over the texts.
        const Rect ink = ChangedBox(shot, noTries, r);
        ASSERT_LT(ink.x0, ink.x1) << "shots remaining has no ink";
        EXPECT_TRUE(InsideWindow(ink)) << "shots remaining ink " << ink.x0 << ".." << ink.x1;
        ORefPtr<OModel> bar = gVisualSpace->m_menu_bar.FindModel("menu_bar_background");
        ASSERT_TRUE(bar);
        const Shot noBar = WithoutInPlay(shot, [&](bool s) { bar->visible = s ? 1 : 0; }, name + "-bar");
        int barTop = -1;
        for (int y = 0; y < kHeight / 2; ++y) {
          if (Changed(shot, noBar, Rect{r.x0, y, r.x1, y + 1}) * 2 > r.x1 - r.x0) barTop = y;
        }
        ASSERT_GE(barTop, 0) << "no menu bar under the text";
        EXPECT_GT(ink.y0, barTop) << "shots remaining reaches down to row " << ink.y0 << ", the bar up to " << barTop;
      }
      gVisualSpace->m_bonus_panel->HideHint();

      // A timed level's remaining time: every character has its own glyph
      // (none falls back to the question mark), and the text reads as one
      // word, its letters set close, not one per wide cell.
      // The game shows it on every frame of a bonus level once the field
      // is filled and the player aims (looked at in the casual game).
      if (kind != 0) continue;
      OText& time = gVisualSpace->m_time_text;
      game->is_bonus_level = true;
      game->level_time = 100000;
      for (int i = 0; i < 40 && !time.visible; ++i) Frame(250.0);
      game->level_time = 89500;
      Frame(0.0);
      ASSERT_TRUE(time.visible && time.font) << "no time shown";
      const std::string timeText = time.GetText();
      ExpectOwnGlyphs(time);
      const Shot timed = Grab(name + "-time");
      const Rect timeCells = TextExtent(time);
      EXPECT_TRUE(InsideWindow(timeCells)) << "time";
      const Shot noTime = WithoutInPlay(timed, [&](bool s) { game->is_bonus_level = s; }, name + "-time");
      const Rect timeInk = ChangedBox(timed, noTime, timeCells);
      ASSERT_LT(timeInk.x0, timeInk.x1) << "the time has no ink";
      const double perCharacter = static_cast<double>(timeInk.x1 - timeInk.x0) / timeText.size();
      EXPECT_LE(perCharacter, 0.7 * time.charWidth) << "\"" << timeText << "\" spread over " << timeInk.x0 << ".." << timeInk.x1;
      EXPECT_GE(perCharacter, 0.35 * time.charWidth) << "\"" << timeText << "\" squeezed into " << timeInk.x0 << ".." << timeInk.x1;
      game->is_bonus_level = false;
      Frame(0.0);
    }
  }

  // A level with a hint.
  ExpectHintMarkerWhereTheShotIsTaken();
}


// The level set kept with the tests whose first strategy level shows a hint
// (make_levels.py --hints): the marker stands, at screen size and animated,
// on the spot of the screen that takes the prescribed shot. Run last by the
// test of every screen, with the assets it loaded.
void ScreensOnDisplay::ExpectHintMarkerWhereTheShotIsTaken() {
  gRussianEdition = gRussianTexts = false;
  UseEditionData(false);
  std::vector<unsigned char> text;
  ASSERT_TRUE(platform::ReadWholeFile(FRL_SOURCE_DIR "/tests/shell/hint_levels.cfg.txt", &text));
  delete gLevelConfig;
  gLevelConfig = new GLevelConfig;
  ASSERT_TRUE(gLevelConfig->LoadFromText(std::string(text.begin(), text.end())));
  gMainWindow.SetInterface(nullptr);
  DeleteModalRoot();
  gCurrentScreen = nullptr;
  gOptions.GameKind = 0;
  gOptions.iLevel = 0;
  gMainWindow.ShowScreen(kShowNewGame);
  ASSERT_NE(gVisualSpace, nullptr);
  for (int i = 0; i < 100 && gVisualSpace->IsFogShown(); ++i) Frame(100.0);
  GGrid* grid = gVisualSpace->m_grid;
  ASSERT_NE(grid, nullptr);
  // The level fills its field (and takes its hints) once the fog is gone.
  for (int i = 0; i < 20 && !grid->HasShootOrder(); ++i) Frame(250.0);
  ASSERT_TRUE(grid->HasShootOrder());
  auto* hint = dynamic_cast<CHint*>(grid->GetShootOrder());
  ASSERT_NE(hint, nullptr);
  ASSERT_NE(hint->modelB, nullptr);
  for (int i = 0; i < 40 && (gVisualSpace->IsCaptionShown() || !hint->IsShowing()); ++i) Frame(250.0);
  ASSERT_TRUE(hint->IsShowing());
  ASSERT_FALSE(gVisualSpace->IsCaptionShown());

  // The marker's place on the screen is where the game's camera shows the
  // centre of the rectangle that takes the click.
  const OVector3 aim = ProjectToWindow(gVisualSpace->m_camera.GetScreenMatrix(),
                                       OVector3(static_cast<float>(hint->m_pos_x), static_cast<float>(hint->m_pos_y), 0.0f));
  const OVector3 target = hint->modelB->GetPosition();
  EXPECT_NEAR(target.x, aim.x, 12.0f);
  EXPECT_NEAR(target.y, aim.y, 12.0f);
  Frame(0.0);
  const Shot shot = Grab("hint-marker");
  const Shot noMarker = WithoutInPlay(shot, [&](bool s) { hint->modelB->visible = s ? 1 : 0; }, "hint-marker");
  // Its ring (2.6 units across at 30 times) lies square to the screen
  // around that place: about 80 pixels across both ways, not a sliver.
  const int tx = static_cast<int>(target.x), ty = static_cast<int>(target.y);
  const Rect around{tx - 100, ty - 100, tx + 100, ty + 100};
  const Rect ink = ChangedBox(shot, noMarker, around);
  ASSERT_LT(ink.x0, ink.x1) << "no marker at " << tx << ", " << ty;
  EXPECT_GE(ink.x1 - ink.x0, 60) << "marker ink " << ink.x0 << ".." << ink.x1 << ", " << ink.y0 << ".." << ink.y1;
  EXPECT_GE(ink.y1 - ink.y0, 60) << "marker ink " << ink.x0 << ".." << ink.x1 << ", " << ink.y0 << ".." << ink.y1;
  EXPECT_LE(ink.x1 - ink.x0, 160);
  EXPECT_NEAR((ink.x0 + ink.x1) / 2.0, tx, 15.0);
  EXPECT_NEAR((ink.y0 + ink.y1) / 2.0, ty, 25.0);
  EXPECT_LE(Changed(shot, noMarker, kWhole) - Changed(shot, noMarker, around), 20) << "marker ink away from its place";
  EXPECT_GE(Changed(shot, noMarker, around), 1500);
  // It moves: a moment later it covers other pixels.
  Frame(350.0);
  const Shot later = Grab("hint-marker-later", false);
  const Shot laterNoMarker =
      WithoutInPlay(later, [&](bool s) { hint->modelB->visible = s ? 1 : 0; }, "hint-marker-later");
  int moved = 0;
  for (int y = around.y0; y < around.y1; ++y)
    for (int x = around.x0; x < around.x1; ++x) {
      const Rect p{x, y, x + 1, y + 1};
      if ((Changed(shot, noMarker, p) > 0) != (Changed(later, laterNoMarker, p) > 0)) ++moved;
    }
  EXPECT_GE(moved, 150) << "the marker stands still";

  // Drawn unlit, the marker's arrow and the pointer above it show their own
  // bright gold, not a dim shade of it: their pixels average well up.
  auto brightness = [&](const Shot& with, const Shot& without) {
    double sum = 0.0;
    int n = 0;
    for (int y = around.y0; y < around.y1; ++y)
      for (int x = around.x0; x < around.x1; ++x)
        if (Changed(with, without, Rect{x, y, x + 1, y + 1})) {
          const unsigned char* p = with.At(x, y);
          sum += std::max(p[0], p[1]);
          ++n;
        }
    return n ? sum / n : 0.0;
  };
  ASSERT_NE(hint->modelA, nullptr);
  const Shot noPointer = WithoutInPlay(later, [&](bool s) { hint->modelA->visible = s ? 1 : 0; }, "hint-pointer");
  EXPECT_GE(brightness(later, noPointer), 180.0) << "pointer";
  ORefPtr<OModel> arrow = static_cast<OGroupModel*>(hint->modelB)->FindModel("target_0");
  ASSERT_TRUE(arrow);
  const Shot noArrow = WithoutInPlay(later, [&](bool s) { arrow->visible = s ? 1 : 0; }, "hint-arrow");
  EXPECT_GE(brightness(later, noArrow), 180.0) << "marker's arrow";
}

}  // namespace

/*
 * Drives the game's single window through its whole life. OnCreate reads the options, builds the
 * scene, sets the display mode, connects the rules through ShellHooks and opens the logo screen.
 * The level set, resources and audio load once, while the intro screen is up. Each frame either
 * updates and draws the game or renders a full-window screen. A screen that reports it has
 * finished is closed on the next frame, and its result picks the next screen through ShowScreen.
 * That switch handles every screen id and game action. Input goes to the open screen if there is
 * one, otherwise to the game. The right button also lets the player type a level number.
 */
#include "game/shell/omainwindow.h"

#include <malloc.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "foundation/olog.h"
#include "foundation/orandom.h"
#include "game/rules/ggame.h"
#include "game/rules/ggamearcade.h"
#include "game/rules/ggun.h"
#include "game/rules/glevelconfig.h"
#include "game/rules/gseams.h"
#include "game/rules/gsounds.h"
#include "game/shell/gframestats.h"
#include "game/shell/gglobals.h"
#include "game/shell/gshelllinks.h"
#include "platform/oplatform.h"
#include "platform/sdl/osdlplatform.h"

namespace {

constexpr char kTitle[] = "Frelloon Voyage";
constexpr char kVersion[] = "1.2";
constexpr char kBuildCode[] = "C404.D352.L161";
constexpr char kMissingFiles[] = "Error: some files cannot be loaded! Please reinstall.";
constexpr char kNoVideoMode[] =
    "Your current video driver does not support 1024x768 and 800x600 screen resolutions.\n"
    "Please install the latest OpenGL driver to continue.";

constexpr int kVkEscape = 0x1B;
constexpr int kVkF1 = 0x70;

// Game states and i_state values the window looks at.
constexpr int kStateLevelEnd = 2;
constexpr int kStateGameOver = 3;
constexpr int kStateAim = 4;
constexpr int kStateLevelLost = 15;

// Frames per screen for measuring runs (see gframestats.h).
GFrameStats& FrameStats() {
  // Built on first use, so it exists before any frame or load records into it.
  static GFrameStats stats;
  return stats;
}

// The rules reach the window and the options record through this.
class ShellHooks : public GShellHooks {
 public:
  // Forwards the rules' requests to the window and to the global options record.
  // OMainWindow::ConnectRules creates it once.
  explicit ShellHooks(OMainWindow* window) : window_(window) {}
  void ShowScreen(int id) override { window_->ShowScreen(id); }
  bool IsScreenOpen() override { return window_->IsScreenOpen(); }
  void SetFrameInterval(double ms, bool idleWait) override {
    window_->SetFrameInterval(ms, idleWait);
  }
  int GetOption(const char* name) override { return gOptions.GetByName(name); }
  void SetOption(const char* name, int value) override { gOptions.SetByName(name, value); }
  void SetBonusInfo(const std::string& list, int index) override {
    gOptions.iBonusInfoList = list;
    gOptions.iBonusInfoIndex = index;
  }

 private:
  OMainWindow* window_;
};

}  // namespace

OMainWindow gMainWindow;

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

bool LoadOptionsAtStart() {
  if (gOptions.Load()) return true;
  const char* const saves[] = {"game0.sav", "game1.sav", "tmp.sav"};
  // When the options cannot be read, the three save files are removed before the defaults are set.
  // This stops old saves from being paired with fresh options.
  for (const char* file : saves) platform::RemoveFile(GGame::saveFolder + file);
  gOptions.SetDefaults();
  return false;
}

int TypedLevelNumber(const std::string& typed) {
  // Reads leading digits and stops at the first non-digit. For example, "12a" gives 12. The cap is
  // tested before each multiply: "1234567" stops at 123456, because 123456 is already past 100000.
  int n = 0;
  for (char c : typed) {
    if (c < '0' || c > '9') break;
    if (n > 100000) break;  // far past any level set
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string TrimSpaces(const std::string& text) {
  // For example, "  ab " gives first 2 and last 3, so the result is "ab". A string of only spaces,
  // or an empty one, gives an empty string.
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string ListItemAt(const std::string& list, int n) {
  static const std::string kEnding = ".krz";
  // Each item runs from the end of the previous ".krz" through its own ".krz". For " a.krz b.krz"
  // with n = 1, the first match ends at 6 and the second at 12. So substr(6, 6) = " b.krz" is
  // trimmed to "b.krz".
  size_t pos = 0;
  for (int counter = 0;; ++counter) {
    const size_t found = list.find(kEnding, pos);
    if (found == std::string::npos) return std::string();
    const size_t end = found + kEnding.size();
    if (counter == n) return TrimSpaces(list.substr(pos, end - pos));
    pos = end;
  }
}

// ---------------------------------------------------------------------------
// Object, start-up and shutdown
// ---------------------------------------------------------------------------

OMainWindow::OMainWindow() : OWindow(nullptr, 0, 0, -1, -1) { iconFile = "DATA/icon.tga"; }

OMainWindow::~OMainWindow() = default;

bool OMainWindow::SetVideoModeFromOptions() {
  bool ok = true;
  // Resolution 0 asks for 800 x 600 and 1 asks for 1024 x 768. Any other value sets no mode and
  // counts as success.
  if (gOptions.iResolution == 0)
    ok = SceneSetScreenMode(this, 32, 800, 600, 0, gOptions.iFullscreen);
  else if (gOptions.iResolution == 1)
    ok = SceneSetScreenMode(this, 32, 1024, 768, 0, gOptions.iFullscreen);
  if (ok) return true;
  // Whichever mode failed, the fallback is full screen at 1024 x 768. If that works it is written
  // back into the options, so the next start asks for it directly.
  if (!SceneSetScreenMode(this, 32, 1024, 768, 0, true)) {
    ErrorBox("%s", kNoVideoMode);
    return false;
  }
  gOptions.iFullscreen = true;
  gOptions.iResolution = 1;
  return true;
}

bool OMainWindow::OnCreate() {
  // The seed mixes wall-clock seconds with milliseconds since start, so two runs in the same
  // second still differ.
  OSeedRandom(static_cast<uint32_t>(std::time(nullptr)) ^ platform::MillisecondsSinceStart());
  m_closingScreen = nullptr;
  LoadOptionsAtStart();
  // The scene is created before the display mode is set. The report below needs the mode, and
  // OnResize needs the scene.
  if (!SceneCreate(this)) return false;
  if (!SetVideoModeFromOptions()) return false;
  // The display and the OpenGL context exist now: the video card and the
  // screen resolution complete the log's report.
  WriteDisplayReport(gLog.Get());
  OnResize();
  m_game = nullptr;
  m_fullScreen = nullptr;
  gLog.Write("%s %s.%s", kTitle, kVersion, kBuildCode);
  Show();
  gLevelConfig = new GLevelConfig;
  SetFrameInterval(5.0, false);
  gAssetsLoaded = false;
  // The rules must have their hooks before the first screen opens, since screens and rules may
  // call back through gShellHooks.
  ConnectRules();
  ShowScreen(kShowLogo);
  return true;
}

void OMainWindow::ConnectRules() {
  if (!hooks_) hooks_ = std::make_unique<ShellHooks>(this);
  gShellHooks = hooks_.get();
}

void OMainWindow::LoadAssets() {
  const double start = platform::HighResMilliseconds();
  gLevelConfig->Load();
  // A missing resource ends the process here, before audio is touched.
  if (!SceneLoadResources()) EndWithMissingFiles();
  const double audio = platform::HighResMilliseconds();
  AudioLoad(this);
  PlayGameMusic(1);
  // The load's passing buffers leave free pages all through the heap: they
  // go back to the system now (4 MB of the menu's memory).
  malloc_trim(0);
  // Clearing the pending flag lets OnFrame close screens again and stops it calling this a second
  // time.
  gAssetsLoaded = true;
  gLoadAssetsPending = false;
  const double end = platform::HighResMilliseconds();
  FrameStats().Note("asset-load", end - start);
  FrameStats().Note("asset-load-audio", end - audio);
}

void OMainWindow::ApplyVideoMode() {
  // Nothing is done while the options still match the mode last applied. ShowModal records the
  // current options as applied, so only changes made while a screen is open switch the mode.
  if (gOptions.iResolution == m_appliedResolution && gOptions.iFullscreen == m_appliedFullscreen)
    return;
  if (!SetVideoModeFromOptions()) return;
  m_appliedResolution = gOptions.iResolution;
  m_appliedFullscreen = gOptions.iFullscreen;
}

void OMainWindow::OnClose() {
  // An open screen is detached from the window before its root is deleted.
  if (GetInterface()) {
    SetInterface(nullptr);
    DeleteModalRoot();
    gCurrentScreen = nullptr;
  }
  gOptions.iFirstStart = false;
  gOptions.iFirstUse = false;
  gOptions.Save();
  // A demo or a finished game is never saved over the slot.
  if (m_game && m_game->GetIState() != GGame::kDemo && m_game->GetIState() != GGame::kFinishedGame)
    m_game->SaveToSlot();
  DeleteModalRoot();
  // The rules lose their way to the window before the game goes.
  if (gShellHooks == hooks_.get()) gShellHooks = nullptr;
  delete m_game;
  m_game = nullptr;
  m_previousGame = nullptr;
  AudioRelease();
  delete gLevelConfig;
  gLevelConfig = nullptr;
  SceneDestroy();
  m_fullScreen = m_menuScreen = m_closingScreen = nullptr;
  // The temporary save is removed last, after the game has been saved to its slot.
  platform::RemoveFile(GGame::saveFolder + "tmp.sav");
}

void OMainWindow::EndWithMissingFiles() {
  ErrorBox("%s", kMissingFiles);
  SceneDestroy();
  // Shows the message and frees the scene, then ends the process with code 255.
  platform::ExitProcess(255);
}

// ---------------------------------------------------------------------------
// Frames and screens
// ---------------------------------------------------------------------------

void OMainWindow::OnFrame(double elapsedMs) {
  const double raw = elapsedMs;
  // A long stall is capped for the simulation but passed through raw as well. For example, a 250
  // ms gap gives dt 100 and raw 250.
  const double dt = elapsedMs > 100.0 ? 100.0 : elapsedMs;

  // Only a native window can lose the foreground; a main window driven
  // without one (no display) plays on.
  if (NativeWindow() && !IsForeground() && !IsScreenOpen() && m_game) m_game->Pause();

  // A finished screen is not closed while the asset load is still pending. Closing the intro early
  // would skip the load that OnFrame starts below.
  if (m_closingScreen && !gLoadAssetsPending) {
    CloseScreen();
    return;
  }
  if (!IsScreenOpen() && m_game) m_game->Update(dt, raw);
  // Behind the main menu the demo keeps running, because the update above is skipped whenever a
  // screen is open.
  if (m_menuScreen && m_game && m_game->GetIState() == GGame::kDemo) m_game->Update(dt, raw);
  if (!m_fullScreen) SceneUpdate(dt);
  if (!m_fullScreen) {
    SceneDraw();
  } else {
    RenderScreen(m_fullScreen);
    ScenePresent();
  }
  // The load starts once the full-window screen reports state 2, after that screen has been
  // rendered and presented this frame.
  if (m_fullScreen && gLoadAssetsPending && ScreenState(m_fullScreen) == 2) LoadAssets();
  if (FrameStats().Enabled()) {
    const bool demo = m_game && m_game->GetIState() == GGame::kDemo;
    FrameStats().Frame(IsScreenOpen() ? FrameStatsScreenName(m_openScreenId) : demo ? "demo" : "play");
  }
  // On the first aiming frame with the menu music (track 1) still playing, the level's music
  // replaces it. Bonus levels get track 2, game kind 1 gets track 4, and other kinds get track 5.
  if (!IsScreenOpen() && m_game && m_game->GetIState() != GGame::kDemo &&
      m_game->GameState == kStateAim && gCurrentMusic == 1) {
    if (m_game->is_bonus_level)
      PlayGameMusic(2);
    else
      PlayGameMusic(m_game->GetKind() == 1 ? 4 : 5);
  }
}

void OMainWindow::CloseScreen() {
  // The pointer is copied because ShowScreen below may open a new screen and change
  // m_closingScreen.
  GInterface* closing = m_closingScreen;
  UnhostScreen(this, closing);
  DeleteModalRoot();
  gCurrentScreen = nullptr;
  const GScreenResult result = ScreenResult(closing);
  // Only flag 0 triggers the successor. The successor is opened while the closing screen object
  // still exists, and it is deleted afterwards.
  if (result.flag == 0) ShowScreen(result.next);
  const bool wasBonusInfo = IsBonusInfoScreen(closing);
  DeleteScreen(closing);
  // A full-window screen that closes without a successor leaves no
  // pointer behind.
  if (m_fullScreen == closing) m_fullScreen = nullptr;
  if (m_closingScreen == closing) m_closingScreen = nullptr;
  // Bonus-info screens chain: if another item is left in the list it opens and nothing else is
  // done. If the list is exhausted, ShowScreen returns false and the game view is restored below.
  if (wasBonusInfo && ShowScreen(kShowNextBonusInfo)) return;
  if (m_game && m_game->GameState == kStateAim && m_game->gun) m_game->gun->SetVisible(true);
  if (m_game) SceneDraw();
  // The intro's successor runs kShowIntroEnd and opens the menu through ShowModal. The full-window
  // pointer is cleared again here so the scene is drawn from the next frame.
  if (result.flag == 0 && result.next == kShowIntroEnd) m_fullScreen = nullptr;
}

void OMainWindow::ShowModal(GInterface* screen) {
  // At most one screen is open: one that is still up goes with its root.
  if (gModalRoot) {
    GInterface* old = gCurrentScreen;
    gLog.Write("A new screen replaces the open one");
    SetInterface(nullptr);
    DeleteModalRoot();
    if (m_closingScreen == old) m_closingScreen = nullptr;
    if (m_fullScreen == old) m_fullScreen = nullptr;
    gCurrentScreen = nullptr;
  }
  HostScreen(this, screen);
  gCurrentScreen = screen;
  // A game paused by losing focus is resumed when a screen opens.
  if (m_game && m_game->GetIState() == GGame::kPaused) m_game->Resume();
  SceneFadeCaption();
  m_appliedResolution = gOptions.iResolution;
  m_appliedFullscreen = gOptions.iFullscreen;
}

void OMainWindow::ShowMenu() {
  if (IsScreenOpen() || !m_game || m_game->GetIState() == GGame::kFinishedGame) return;
  const int s = m_game->GameState;
  // No menu while a level is lost or ended, or the game is over. The game's own screens for those
  // states take priority.
  if (s == kStateLevelLost || s == kStateLevelEnd || s == kStateGameOver) return;
  ShowScreen(kShowMainMenu);
}

bool OMainWindow::OpenScreen(int id, GScreenResult result, int extra, const std::string& layout) {
  GInterface* screen = NewScreen(id);
  if (!screen) {
    gLog.Write("Screen %d is not part of this build", id);
    return false;
  }
  ShowModal(screen);
  m_openScreenId = id;
  // The screen is hosted before its set-up runs. A layout that cannot load ends the process.
  if (!InitScreen(screen, this, result, extra, layout.c_str())) EndWithMissingFiles();
  if (id == kShowHiScoreEntry || id == kShowTopTen || id == kShowTopTenHighlighted)
    AddScreenAgain(screen);
  // The logo and intro are the full-window screens that OnFrame renders in place of the scene.
  if (id == kShowLogo || id == kShowIntro) m_fullScreen = screen;
  if (id == kShowMainMenu || id == kShowMenuQuiet) m_menuScreen = screen;
  return true;
}

void OMainWindow::CreateGame() {
  m_menuScreen = nullptr;
  gOptions.iLastHiScoreRow = -1;
  // The old game is kept until the new one is initialized, then deleted. If the game kind is
  // unknown, the old game stays as m_game.
  m_previousGame = m_game;
  // The level resets to 0 unless a screen such as the map, history or continue screen asked to
  // keep it.
  if (!gOptions.iKeepLevel) gOptions.iLevel = 0;
  GGame* game = nullptr;
  if (gOptions.GameKind == 0)
    game = new GGame;
  else if (gOptions.GameKind == 1)
    game = new GGameArcade;
  if (game) {
    m_game = game;
    game->Init(gLevelConfig);
    delete m_previousGame;
    m_previousGame = nullptr;
    SceneSetGrid(game->GetGrid());
    game->NewGame(gOptions.iLevel, gOptions.iGameMode == 1);
    game->AttachToScene();
  } else {
    gLog.Error("Game kind %d is unknown: no game is made", gOptions.GameKind);
    m_previousGame = nullptr;
  }
  // Set to 1 for every new game. The intro-end path saves the old value and puts it back.
  gOptions.iUseCounter = 1;
  if (gOptions.iLoadSavedGame && m_game) m_game->LoadFromSlot();
  gOptions.iLoadSavedGame = false;
  gOptions.iKeepLevel = false;
}

void OMainWindow::OpenMainMenu(bool withMusic) {
  // A game in progress is saved before the menu can start a demo over it.
  if (m_game && m_game->GetIState() != GGame::kDemo &&
      m_game->GetIState() != GGame::kFinishedGame)
    m_game->SaveToSlot();
  if (withMusic) {
    // A finished game's save is deleted both before and after StartDemo, so no save of the
    // finished game is left behind.
    if (m_game && m_game->GetIState() == GGame::kFinishedGame) {
      m_game->DeleteSave();
      m_game->StartDemo();
      m_game->DeleteSave();
    }
  } else if (m_game && m_game->GetIState() != GGame::kDemo) {
    m_game->StartDemo();
  }
  OpenScreen(withMusic ? kShowMainMenu : kShowMenuQuiet, GScreenResult(), 0,
             "DATA/main_menu.krz");
  if (withMusic) PlayGameMusic(1);
}

// Returns true when the id was handled. It returns false for unknown ids, for the load-saved and
// go-to-level actions, and for a bonus-info list with no item left. CloseScreen relies on the
// false to stop the bonus chain.
bool OMainWindow::ShowScreen(int id) {
  GOptions& o = gOptions;
  const GScreenResult none;
  switch (id) {
    case kShowNone:
      return true;
    case kShowNewGame:
      CreateGame();
      return true;
    case kShowStartDemo:
      if (m_game) m_game->StartDemo();
      return true;
    case kShowQuit:
      Close(0, false);
      return true;
    case kShowQuitQuestion:
      OpenScreen(id, none, 0, "DATA/quit_the_game.krz");
      return true;
    case kShowHiScoreEntry: {
      o.iLevel = 0;
      // Only the two game kinds have a table.
      const bool known = o.GameKind == 0 || o.GameKind == 1;
      // The table is reloaded for the current kind before asking whether this score earns a place.
      if (known) gHiScoreTables[o.GameKind].Load(o.GameKind);
      if (known && gHiScoreTables[o.GameKind].Qualifies(o.iScore, 1))
        OpenScreen(id, none, -1, "DATA/hi_score.krz");
      else
        ShowScreen(kShowMainMenu);
      return true;
    }
    case kShowIntro:
      // Set before the intro opens, so OnFrame starts the load and holds back the intro's closing
      // until the load is done.
      gLoadAssetsPending = true;
      if (!OpenScreen(id, GScreenResult{0, kShowIntroEnd}, 0, "DATA/intro.krz")) {
        // Without the intro screen the load runs at once and the intro ends.
        LoadAssets();
        ShowScreen(kShowIntroEnd);
      }
      return true;
    case kShowIntroEnd: {
      m_fullScreen = nullptr;
      // Creating the game sets the use counter to 1. The saved value is put back once the demo and
      // menu are up.
      const int useCounter = o.iUseCounter;
      ShowScreen(kShowNewGame);
      ShowScreen(kShowStartDemo);
      ShowScreen(kShowMainMenu);
      o.iUseCounter = useCounter;
      return true;
    }
    case kShowMainMenu:
      OpenMainMenu(true);
      return true;
    case kShowOptions:
      OpenScreen(id, none, 0, "DATA/options.krz");
      return true;
    case kShowTopTen:
      OpenScreen(id, none, -1, "DATA/top_10.krz");
      return true;
    case kShowPickGame:
      OpenScreen(id, none, 0, "DATA/pick_game.krz");
      o.iKeepLevel = false;
      return true;
    case kShowHelp:
      OpenScreen(id, none, 0, "DATA/help.krz");
      return true;
    case kShowNextBonusInfo: {
      // The index advances even when no item is found, so each call moves on by one.
      const std::string item = ListItemAt(o.iBonusInfoList, o.iBonusInfoIndex);
      o.iBonusInfoIndex += 1;
      if (item.empty()) return false;
      OpenScreen(id, none, 0, "data/" + item);
      return true;
    }
    case kShowTopTenHighlighted:
      OpenScreen(id, none, o.iLastHiScoreRow, "DATA/top_10.krz");
      return true;
    case kShowEndDemo:
      if (m_game && m_game->GetIState() == GGame::kDemo) m_game->EndDemo();
      return true;
    case kShowLoadSaved:
      if (m_game) m_game->LoadFromSlot();
      return false;
    case kShowHistory:
      if (o.GameKind == 1) {
        OpenScreen(id, none, 0, "DATA/history.krz");
        o.iKeepLevel = true;
      } else {
        o.iKeepLevel = false;
        ShowScreen(o.iFirstUse ? kShowTutorial : kShowNewGame);
      }
      return true;
    case kShowTutorial:
      OpenScreen(id, none, 0, "DATA/tutorial.krz");
      o.iKeepLevel = false;
      return true;
    case kShowMap:
      if (o.GameKind == 1) {
        // Flag 1 means CloseScreen does not act on the map's result itself. The target is
        // kShowGoToLevel when a level was kept, otherwise kShowNewGame.
        OpenScreen(id, GScreenResult{1, o.iLevel != 0 ? kShowGoToLevel : kShowNewGame},
                   o.iLevel, "DATA/map.krz");
        o.iKeepLevel = true;
      } else {
        o.iKeepLevel = false;
        if (m_game && m_game->GetIState() == GGame::kDemo) m_game->EndDemo();
        ShowScreen(kShowGoToLevel);
      }
      return true;
    case kShowContinue:
      OpenScreen(id, none, 0, "DATA/continue.krz");
      o.iKeepLevel = true;
      return true;
    case kShowGoToLevel:
      // An existing game of the chosen kind just switches level. Otherwise a new game starts at
      // iLevel.
      if (m_game && m_game->GetKind() == o.GameKind) {
        m_game->StartLevel(o.iLevel);
      } else {
        o.iKeepLevel = false;
        ShowScreen(kShowNewGame);
      }
      return false;
    case kShowMenuQuiet:
      OpenMainMenu(false);
      return true;
    case kShowFinal:
      OpenScreen(id, none, 0, "");
      return true;
    case kShowLogo:
      // Without a logo screen in the build, the intro opens directly.
      if (!OpenScreen(id, none, 0, "DATA/logos.krz")) ShowScreen(kShowIntro);
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

void OMainWindow::OnKeyDown(int vk, int modifiers) {
  if (IsScreenOpen()) {
    if (gCurrentScreen) ScreenKeyDown(gCurrentScreen, vk);
    return;
  }
  if (!m_game) return;
  // Any key during the demo opens the main menu instead of reaching the game.
  if (m_game->GetIState() == GGame::kDemo)
    ShowScreen(kShowMainMenu);
  else
    m_game->OnKeyDown(vk, modifiers);
}

void OMainWindow::OnKeyUp(int vk, int) {
  // While the right button is held, key-ups are collected as typed characters and nothing else
  // happens.
  if (gTypingLevel) {
    gTypedLevel.push_back(static_cast<char>(vk));
    return;
  }
  // F1 opens help first. The same key-up then goes to the help screen, because a screen is now
  // open.
  if (vk == kVkF1 && !IsScreenOpen()) ShowScreen(kShowHelp);
  if (IsScreenOpen()) {
    if (gCurrentScreen) ScreenKeyUp(gCurrentScreen, vk);
    return;
  }
  if (vk == kVkEscape) ShowMenu();
}

void OMainWindow::OnLMouseDown(int x, int y) {
  if (IsScreenOpen() || !m_game) return;
  if (m_game->GetIState() == GGame::kDemo) {
    ShowScreen(kShowMainMenu);
    return;
  }
  m_game->OnMouseDown(x, y);
  if (SceneExists()) SceneLButtonDown(x, y);
}

void OMainWindow::OnLMouseUp(int x, int y) {
  if (IsScreenOpen() || !m_game) return;
  if (m_game->GetIState() == GGame::kDemo) {
    ShowScreen(kShowMainMenu);
    return;
  }
  m_game->OnMouseUp(x, y);
}

void OMainWindow::OnMouseMove(int x, int y) {
  if (!IsScreenOpen() && SceneExists()) SceneMouseMove(x, y);
}

void OMainWindow::OnRMouseDown(int x, int y) {
  if (!IsScreenOpen() && SceneExists()) SceneRButtonDown(x, y);
  // Pressing the right button during play starts collecting typed characters until the button is
  // released.
  if (m_game && m_game->GetIState() != GGame::kDemo) gTypingLevel = true;
}

void OMainWindow::OnRMouseUp(int, int) {
  if (m_game && m_game->GetLevelConfig() && gTypingLevel) {
    const int n = TypedLevelNumber(gTypedLevel);
    gTypedLevel.clear();
    const int* best = gOptions.MaxLevelOfKind(m_game->GetKind());
    // The level must be between 1 and the level count, and at most one past the best reached for
    // this kind. For example, typing "7" with best 6 sets iLevel 6 and jumps there.
    if (n > 0 && n <= m_game->GetLevelConfig()->GetNumLevels() && best && n - 1 <= *best) {
      gOptions.iLevel = n - 1;
      ShowScreen(kShowGoToLevel);
    }
  }
  // The typed text and the typing mode are cleared on every release, whether or not a level was
  // accepted.
  gTypedLevel.clear();
  gTypingLevel = false;
}

void OMainWindow::OnResize() {
  if (SceneExists()) SceneResize(width, height);
}

// ---------------------------------------------------------------------------
// Entry
// ---------------------------------------------------------------------------

int RunGame(platform::EventSource& events) {
  if (!platform::InitVideo()) {
    gLog.Error("No display can be opened");
    platform::ShowMessageBox("No display can be opened.", kTitle);
    return 1;
  }
  int rc = 0;
  // Run only starts if the window was created. In both cases the native window is destroyed
  // afterwards.
  if (gMainWindow.Create(kTitle, kTitle, 1024, 768, 1))
    gMainWindow.Run(events);
  else
    rc = 1;
  gMainWindow.DestroyNativeWindow();
  // The display connection and the system's GL driver stay loaded until the
  // process ends (the display mode was put back when the renderer closed).
  return rc;
}

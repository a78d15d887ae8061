// The main menu and the screens it opens for a choice: game kind, continue, quit, tips.
#include "game/shell/gscreens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/ochunk.h"
#include "foundation/oformat.h"
#include "foundation/olog.h"
#include "foundation/orandom.h"
#include "foundation/orefptr.h"
#include "game/rules/glevelconfig.h"
#include "audio/omusicplayer.h"
#include "audio/osoundbank.h"
#include "audio/osoundmanager.h"
#include "game/rules/ggame.h"
#include "game/rules/gsounds.h"
#include "game/shell/gglobals.h"
#include "game/shell/omainwindow.h"
#include "gui/ointerface.h"
#include "platform/oplatform.h"
#include "game/shell/gshelllinks.h"
#include "scene/oblend.h"
#include "scene/olight.h"
#include "scene/oteststates.h"
#include "scene/otexture.h"
#include "game/shell/gscreens_parts.h"

using namespace screenparts;

// ---------------------------------------------------------------------------
// Main menu
// ---------------------------------------------------------------------------

bool GMenuWnd::Setup(OMainWindow* window, int flag, int next, int, const char*) {
  // With no running game the menu acts as in demo. Demo or finished game loads main_menu.krz;
  // every other state loads main_menu_2.krz.
  GGame* game = RunningGame(window);
  const int iState = game ? game->GetIState() : GGame::kDemo;
  const bool demoOrDone = iState == GGame::kDemo || iState == GGame::kFinishedGame;
  if (!LoadLayout(demoOrDone ? "DATA/main_menu.krz" : "DATA/main_menu_2.krz")) return false;
  playButton = AddLayoutButton("btn_play");
  playButton->SetName("new game");
  // The continue button is added only outside demo; OnChildClick skips any choice whose button is
  // null.
  if (iState != GGame::kDemo) {
    continueButton = AddLayoutButton("btn_back");
    continueButton->SetName("continue");
  }
  optionsButton = AddLayoutButton("btn_options");
  optionsButton->SetName("options");
  helpButton = AddLayoutButton("btn_help");
  helpButton->SetName("help");
  topTenButton = AddLayoutButton("btn_high");
  topTenButton->SetName("top 10");
  exitButton = AddLayoutButton("btn_exit");
  exitButton->SetName("exit");
  // Setup succeeds only if both the layout load and Init succeed.
  return Init(window, flag, next);
}

// Esc leaves for kShowEndDemo only while a non-demo game runs; in demo it is ignored, and keys are
// not passed to the base class.
void GMenuWnd::OnDown(int key, bool* handled) {
  if (screenState != 2) return;
  GGame* game = RunningGame(owner);
  if (key == kKeyEsc && game && game->GetIState() != GGame::kDemo) {
    result = GScreenResult{0, kShowEndDemo};
    SetScreenState(3);
  }
}

void GMenuWnd::OnChildClick(OControl* child, int key, bool* handled) {
  if (screenState != 2) return;
  GInterface::OnChildClick(child, key, handled);
  if (!child) return;
  // Maps each menu button to the screen it opens; the first matching button sets flag 0 and that
  // screen.
  struct Choice {
    O3DButton* button;
    int next;
  };
  const Choice choices[] = {{playButton, kShowPickGame},  {continueButton, kShowEndDemo},
                            {optionsButton, kShowOptions}, {helpButton, kShowHelp},
                            {topTenButton, kShowTopTen},   {exitButton, kShowQuitQuestion}};
  for (const Choice& c : choices) {
    // The null check matters for continueButton, which has no button in demo.
    if (c.button && child == c.button) {
      result = GScreenResult{0, c.next};
      SetScreenState(3);
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Game kind
// ---------------------------------------------------------------------------

bool GPickGameWnd::Setup(OMainWindow* window, int flag, int next, int, const char* layout) {
  if (!LoadLayout(layout)) return false;
  SetName("wndPickGame");
  arcadeButton = AddLayoutButton("btn_voyage");
  arcadeButton->SetName("btArcade");
  strategyButton = AddLayoutButton("btn_casual");
  strategyButton->SetName("btStrategy");
  return Init(window, flag, next);
}

// Keys go straight to OControl's handler, not GInterface's, and only in state 2.
void GPickGameWnd::OnDown(int key, bool* handled) {
  if (screenState != 2) return;
  OControl::OnDown(key, handled);
  // Esc chooses nothing here.
}

namespace {

// A saved game of the kind is offered only when its file can be read: a
// folder or an unreadable file by that name would only start a new game.
bool SavedGameReadable(const char* file) {
  // The file name is appended directly to saveFolder, so saveFolder must already end with a path
  // separator.
  const std::string path = GGame::saveFolder + file;
  if (platform::CanReadFile(path)) return true;
  // An existing but unreadable file is logged; a missing file returns false without a log line.
  if (platform::FileExists(path)) gLog.Write("%s can not be read: no saved game is offered", file);
  return false;
}

}  // namespace

void GPickGameWnd::OnChildClick(OControl* child, int key, bool* handled) {
  if (screenState != 2) return;
  GInterface::OnChildClick(child, key, handled);
  if (!child) return;
  // Strategy (kind 0) offers continue when its save is readable and otherwise shows the history;
  // it never goes straight to the map.
  if (child == strategyButton) {
    gOptions.GameKind = 0;
    result = GScreenResult{0, SavedGameReadable("game0.sav") ? kShowContinue : kShowHistory};
    SetScreenState(3);
  } else if (child == arcadeButton) {
    gOptions.GameKind = 1;
    int nextId = kShowHistory;
    // Arcade (kind 1) prefers a readable save, then the map once the arcade best level is at least
    // 1, and otherwise the history.
    if (SavedGameReadable("game1.sav"))
      nextId = kShowContinue;
    else if (gOptions.iMaxLevelArcade >= 1)
      nextId = kShowMap;
    result = GScreenResult{0, nextId};
    SetScreenState(3);
  }
}

// ---------------------------------------------------------------------------
// Continue and quit
// ---------------------------------------------------------------------------

bool GContinueWnd::Setup(OMainWindow* window, int flag, int next, int, const char* layout) {
  if (!LoadLayout(layout)) return false;
  yesButton = AddLayoutButton("btn_yes");
  noButton = AddLayoutButton("btn_no");
  return Init(window, flag, next);
}

// Esc answers no and Enter answers yes, both passed to OnChildClick with key 1.
void GContinueWnd::OnDown(int key, bool* handled) {
  if (screenState != 2) return;
  if (key == kKeyEsc)
    OnChildClick(noButton, 1, handled);
  else if (key == kKeyEnter)
    OnChildClick(yesButton, 1, handled);
}

void GContinueWnd::OnChildClick(OControl* child, int key, bool* handled) {
  if (screenState != 2) return;
  GInterface::OnChildClick(child, key, handled);
  if (!child) return;
  GGame* game = RunningGame(owner);
  if (child == yesButton) {
    // Unless a non-demo game of the current kind is running, yes starts a new game flagged to load
    // the saved one; otherwise kShowNone returns to the running game.
    if (!game || game->GetIState() == GGame::kDemo || game->GetKind() != gOptions.GameKind) {
      result = GScreenResult{0, kShowNewGame};
      gOptions.iLoadSavedGame = true;
    } else {
      result = GScreenResult{0, kShowNone};
    }
    SetScreenState(3);
  } else if (child == noButton) {
    // No drops the saved game, resets the level to 0, and opens the map if the best level of this
    // kind is at least 1, else the history; with no stored best it goes to the history.
    const int* best = gOptions.MaxLevelOfKind(gOptions.GameKind);
    result = GScreenResult{0, best && *best >= 1 ? kShowMap : kShowHistory};
    gOptions.iLoadSavedGame = false;
    gOptions.iLevel = 0;
    SetScreenState(3);
  }
}

bool GQuitTheGameWnd::Setup(OMainWindow* window, int flag, int next, int extra,
                            const char* layout) {
  // Uses the same layout loading and yes/no buttons as the continue screen.
  return GContinueWnd::Setup(window, flag, next, extra, layout);
}

void GQuitTheGameWnd::OnChildClick(OControl* child, int key, bool* handled) {
  if (screenState != 2) return;
  GInterface::OnChildClick(child, key, handled);
  if (!child) return;
  if (child == yesButton) {
    // Yes quits; no returns to the main menu with flag 1.
    result = GScreenResult{0, kShowQuit};
    SetScreenState(3);
  } else if (child == noButton) {
    result = GScreenResult{1, kShowMainMenu};
    SetScreenState(3);
  }
}

// ---------------------------------------------------------------------------
// Tutorial
// ---------------------------------------------------------------------------

bool GTutorialWnd::Setup(OMainWindow* window, int flag, int next, int, const char* layout) {
  if (!LoadLayout(layout)) return false;
  okButton = AddLayoutButton("btn_ok");
  return Init(window, flag, next);
}

void GTutorialWnd::OnDown(int key, bool* handled) {
  if (screenState != 2) return;
  // Space, Enter or Esc leave the tutorial for a new game, the same as the OK button.
  if (key == kKeySpaceBar || key == kKeyEnter || key == kKeyEsc) {
    result = GScreenResult{0, kShowNewGame};
    SetScreenState(3);
  }
}

void GTutorialWnd::OnChildClick(OControl* child, int key, bool* handled) {
  if (screenState != 2) return;
  GInterface::OnChildClick(child, key, handled);
  if (child && child == okButton) {
    result = GScreenResult{0, kShowNewGame};
    SetScreenState(3);
  }
}


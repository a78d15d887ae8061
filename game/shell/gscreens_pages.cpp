// Paged screens: help, history, the final pages and the bonus hint.
#include "game/shell/gscreens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/ochunk.h"
#include "foundation/oformat.h"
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
// Help
// ---------------------------------------------------------------------------

bool GHelpWnd::Setup(OMainWindow* window, int flag, int next, int, const char* layout) {
  if (!LoadLayout(layout)) return false;
  bonusesButton = AddLayoutButton("btn_bonuses");
  okButton = AddLayoutButton("btn_ok");
  helpButton = AddLayoutButton("btn_help");
  // Page 0 is the main help, 1 the bonus page and 2 the credits; ShowPage skips any missing model.
  pages[0] = scene.FindModel("help_main_background");
  pages[1] = scene.FindModel("help_bonus_background1");
  pages[2] = scene.FindModel("help_credits_background");
  page = 0;
  ShowPage();
  return Init(window, flag, next);
}

void GHelpWnd::ShowPage() {
  // Only the current page is visible, and OK stays visible on every page.
  for (int i = 0; i < 3; ++i)
    if (pages[i]) pages[i]->visible = i == page ? 1 : 0;
  okButton->SetState(kStateVisible, true);
}

void GHelpWnd::OnDown(int key, bool*) {
  if (screenState != 2) return;
  // Only the low 16 bits of the key are compared. These keys close with flag 1 and next 0, unlike
  // OK, which goes to the main menu with flag 0.
  const int k = key & 0xFFFF;
  if (k == kKeySpaceBar || k == kKeyEnter || k == kKeyEsc) {
    result = GScreenResult{1, 0};
    SetScreenState(3);
  }
}

void GHelpWnd::OnChildClick(OControl* child, int key, bool* handled) {
  if (screenState != 2) return;
  GInterface::OnChildClick(child, key, handled);
  if (!child) return;
  if (child == okButton) {
    result = GScreenResult{0, kShowMainMenu};
    SetScreenState(3);
  } else if (child == bonusesButton) {
    // Bonuses goes from pages 0 or 1 to the credits and from the credits back to the bonus page;
    // help goes from page 0 to the bonus page and from any other page to page 0.
    page = page == 2 ? 1 : 2;
    ShowPage();
  } else if (child == helpButton) {
    page = page == 0 ? 1 : 0;
    ShowPage();
  }
}

// ---------------------------------------------------------------------------
// History
// ---------------------------------------------------------------------------

bool GHistoryWnd::Setup(OMainWindow* window, int flag, int next, int, const char* layout) {
  if (!LoadLayout(layout)) return false;
  skipButton = AddLayoutButton("btn_skip");
  startButton = AddLayoutButton("btn_start");
  nextButton = AddLayoutButton("btn_next");
  pages[0] = scene.FindModel("history_bkgnd_01");
  pages[1] = scene.FindModel("history_bkgnd_02");
  page = 0;
  ShowPage();
  // Start stays hidden until the last page is reached.
  startButton->SetState(kStateVisible, false);
  return Init(window, flag, next);
}

void GHistoryWnd::ShowPage() {
  for (int i = 0; i < 2; ++i)
    if (pages[i]) pages[i]->visible = i == page ? 1 : 0;
}

void GHistoryWnd::OnDown(int key, bool*) {
  if (screenState != 2) return;
  const int k = key & 0xFFFF;
  // Any of these keys skips the rest of the history and goes to the tutorial.
  if (k == kKeySpaceBar || k == kKeyEnter || k == kKeyEsc) {
    result = GScreenResult{0, kShowTutorial};
    SetScreenState(3);
  }
}

void GHistoryWnd::OnChildClick(OControl* child, int key, bool* handled) {
  if (screenState != 2) return;
  GInterface::OnChildClick(child, key, handled);
  if (!child) return;
  if (child == skipButton || child == startButton) {
    result = GScreenResult{0, kShowTutorial};
    SetScreenState(3);
  } else if (child == nextButton && page < 1) {
    ++page;
    ShowPage();
    nextButton->SetState(kStateVisible, false);
    skipButton->SetState(kStateVisible, false);
    startButton->SetState(kStateVisible, true);
  }
}

// ---------------------------------------------------------------------------
// Final
// ---------------------------------------------------------------------------

bool GFinalOkWnd::Setup(OMainWindow* window, int flag, int next, int, const char*) {
  // With iFinalVariant set, final.krz is used for any kind; otherwise kind 1 gets final1.krz and
  // every other kind final2.krz.
  const char* layout = gOptions.iFinalVariant ? "DATA/final.krz"
                       : gOptions.GameKind == 1 ? "DATA/final1.krz"
                                                : "DATA/final2.krz";
  if (!LoadLayout(layout)) return false;
  menuButton = AddLayoutButton("btn_main_menu");
  tryAgainButton = AddLayoutButton("btn_try_again");
  return Init(window, flag, next);
}

void GFinalOkWnd::OnDown(int key, bool*) {
  if (screenState != 2) return;
  const int k = key & 0xFFFF;
  // Keys go to the high-score entry without changing the game state; the menu button also marks
  // the game finished.
  if (k == kKeySpaceBar || k == kKeyEnter || k == kKeyEsc) {
    result = GScreenResult{0, kShowHiScoreEntry};
    SetScreenState(3);
  }
}

void GFinalOkWnd::OnChildClick(OControl* child, int key, bool* handled) {
  if (screenState != 2) return;
  GInterface::OnChildClick(child, key, handled);
  if (!child) return;
  GGame* game = RunningGame(owner);
  if (child == menuButton) {
    result = GScreenResult{0, kShowHiScoreEntry};
    if (game) game->SetIState(GGame::kFinishedGame);
    SetScreenState(3);
  } else if (child == tryAgainButton) {
    result = GScreenResult{0, kShowNewGame};
    // Try again starts a new game that keeps the current level and puts a running game back into
    // play.
    gOptions.iKeepLevel = true;
    if (game) game->SetIState(GGame::kPlay);
    SetScreenState(3);
  }
}

// ---------------------------------------------------------------------------
// Bonus hint
// ---------------------------------------------------------------------------

bool GBonusInfoWnd::Setup(OMainWindow* window, int flag, int next, int, const char* layout) {
  if (!LoadLayout(layout)) return false;
  checkbox = new O3DCheckbox(&scene, "checkbox_empty_normal", "checkbox_empty_active",
                             "checkbox_empty_pressed", "checkbox_normal", "checkbox_active",
                             "checkbox_pressed");
  checkbox->drawn = false;
  // The box is ticked (1) when hints are off.
  checkbox->Select(gOptions.iShowBonusInfo ? 0 : 1);
  AddChild(checkbox);
  okButton = AddLayoutButton("btn_ok");
  return Init(window, flag, next);
}

void GBonusInfoWnd::OnDown(int, bool*) {
  if (screenState != 2) return;
  // Any key closes with flag 1, keeping the next value the result already holds, and the checkbox
  // is not saved.
  result.flag = 1;
  SetScreenState(3);
}

void GBonusInfoWnd::OnChildClick(OControl* child, int key, bool* handled) {
  if (screenState != 2) return;
  GInterface::OnChildClick(child, key, handled);
  if (child && child == okButton) {
    result = GScreenResult{0, 0};
    // OK saves the box: ticked turns bonus hints off.
    gOptions.iShowBonusInfo = checkbox->GetSelected() == 0;
    SetScreenState(3);
  }
}


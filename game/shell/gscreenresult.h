// The result a screen reports when it closes: flag 0 means that screen
// `next` is shown afterwards; any other flag that nothing opens.
#pragma once

struct GScreenResult {
  int flag = 1;
  int next = 0;
};

// Screen ids of the main window's screen switch.
enum GScreenId {
  kShowNone = 0,
  kShowNewGame = 1,
  kShowStartDemo = 2,
  kShowQuit = 3,
  kShowQuitQuestion = 4,
  kShowHiScoreEntry = 5,
  kShowNothing = 6,
  kShowIntro = 7,
  kShowIntroEnd = 8,
  kShowMainMenu = 9,
  kShowOptions = 10,
  kShowTopTen = 11,
  kShowPickGame = 12,
  kShowHelp = 13,
  kShowNextBonusInfo = 14,
  kShowTopTenHighlighted = 15,
  kShowEndDemo = 16,
  kShowLoadSaved = 17,
  kShowHistory = 18,
  kShowTutorial = 19,
  kShowMap = 20,
  kShowContinue = 21,
  kShowGoToLevel = 22,
  kShowMenuQuiet = 23,
  kShowFinal = 24,
  kShowLogo = 25,
};

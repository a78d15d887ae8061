// The screens of the shell: logo and intro (the start of a run), the main
// menu, and the small choice screens (game kind, continue, quit, tutorial).
#pragma once

#include "OText/otext.h"
#include "game/shell/ginterface.h"
#include "game/shell/gglobals.h"
#include "game/shell/ghiscoretable.h"
#include "gui/o3dcheckbox.h"
#include "gui/o3dedit.h"
#include "gui/o3dslider.h"
#include "scene/olight.h"

// Plays the logos for a fixed time, fades them out, names the intro next.
class GLogoWnd : public GInterface {
 public:
  bool Setup(OMainWindow* window, int flag, int next, int extra, const char* layout) override;
  void Update(float dtMs) override;
  void Render() override;

  void SetLogoAlpha(float alpha);

  float logoTimer = 0.0f;
  float logoAlpha = 1.0f;
};

// The title with the version line; the once-only load runs while it is
// shown, then its start button appears and it closes by itself 5 s later.
class GIntroWnd : public GInterface {
 public:
  bool Setup(OMainWindow* window, int flag, int next, int extra, const char* layout) override;
  void Update(float dtMs) override;
  void Render() override;
  void OnChildClick(OControl* child, int key, bool* handled) override;

  float introAlpha = 1.0f;
  O3DButton* startButton = nullptr;
  float afterLoadTimer = 0.0f;
  OText versionLine;
};

class GMenuWnd : public GInterface {
 public:
  bool Setup(OMainWindow* window, int flag, int next, int extra, const char* layout) override;
  void OnDown(int key, bool* handled) override;
  void OnChildClick(OControl* child, int key, bool* handled) override;

  O3DButton* playButton = nullptr;
  O3DButton* continueButton = nullptr;
  O3DButton* optionsButton = nullptr;
  O3DButton* helpButton = nullptr;
  O3DButton* topTenButton = nullptr;
  O3DButton* exitButton = nullptr;
};

class GPickGameWnd : public GInterface {
 public:
  bool Setup(OMainWindow* window, int flag, int next, int extra, const char* layout) override;
  void OnDown(int key, bool* handled) override;
  void OnChildClick(OControl* child, int key, bool* handled) override;

  O3DButton* strategyButton = nullptr;
  O3DButton* arcadeButton = nullptr;
};

class GContinueWnd : public GInterface {
 public:
  bool Setup(OMainWindow* window, int flag, int next, int extra, const char* layout) override;
  void OnDown(int key, bool* handled) override;
  void OnChildClick(OControl* child, int key, bool* handled) override;

  O3DButton* yesButton = nullptr;
  O3DButton* noButton = nullptr;
};

class GQuitTheGameWnd : public GContinueWnd {
 public:
  bool Setup(OMainWindow* window, int flag, int next, int extra, const char* layout) override;
  void OnChildClick(OControl* child, int key, bool* handled) override;
};

class GTutorialWnd : public GInterface {
 public:
  bool Setup(OMainWindow* window, int flag, int next, int extra, const char* layout) override;
  void OnDown(int key, bool* handled) override;
  void OnChildClick(OControl* child, int key, bool* handled) override;

  O3DButton* okButton = nullptr;
};

// Three help pages: the main page, the bonuses and the credits.
class GHelpWnd : public GInterface {
 public:
  bool Setup(OMainWindow* window, int flag, int next, int extra, const char* layout) override;
  void OnDown(int key, bool* handled) override;
  void OnChildClick(OControl* child, int key, bool* handled) override;
  void ShowPage();

  O3DButton* okButton = nullptr;
  O3DButton* bonusesButton = nullptr;
  O3DButton* helpButton = nullptr;
  ORefPtr<OModel> pages[3];
  int page = 0;
};

// The two-page story before the first arcade game.
class GHistoryWnd : public GInterface {
 public:
  bool Setup(OMainWindow* window, int flag, int next, int extra, const char* layout) override;
  void OnDown(int key, bool* handled) override;
  void OnChildClick(OControl* child, int key, bool* handled) override;
  void ShowPage();

  O3DButton* skipButton = nullptr;
  O3DButton* nextButton = nullptr;
  O3DButton* startButton = nullptr;
  ORefPtr<OModel> pages[2];
  int page = 0;
};

// The end of a game, won or lost.
class GFinalOkWnd : public GInterface {
 public:
  bool Setup(OMainWindow* window, int flag, int next, int extra, const char* layout) override;
  void OnDown(int key, bool* handled) override;
  void OnChildClick(OControl* child, int key, bool* handled) override;

  O3DButton* menuButton = nullptr;
  O3DButton* tryAgainButton = nullptr;
};

// A hint page about a bonus, with a check box that switches these off.
class GBonusInfoWnd : public GInterface {
 public:
  bool Setup(OMainWindow* window, int flag, int next, int extra, const char* layout) override;
  void OnDown(int key, bool* handled) override;
  void OnChildClick(OControl* child, int key, bool* handled) override;

  O3DButton* okButton = nullptr;
  O3DCheckbox* checkbox = nullptr;
};

// The name entry for a result that enters the hi-score table.
class GHiScoreWnd : public GInterface {
 public:
  bool Setup(OMainWindow* window, int flag, int next, int extra, const char* layout) override;
  void OnDown(int key, bool* handled) override;
  void OnChildDown(OControl* child, int key, bool* handled) override;
  // A character typed into the untouched name field replaces the old name,
  // whether a key press came before it or not (compose keys, input
  // methods and on-screen keyboards send text alone).
  void OnChildChar(OControl* child, int ch, bool* handled) override;
  void OnChildClick(OControl* child, int key, bool* handled) override;

  O3DButton* okButton = nullptr;
  O3DButton* cancelButton = nullptr;
  O3DEdit* scoreField = nullptr;
  O3DEdit* nameField = nullptr;
  GHiScoreTable* table = nullptr;
  bool nameUntouched = true;
  int row = -1;
  ORefPtr<OFont> font;
};

// Music, sound, resolution, full screen and bonus hints.
class GOptionsWnd : public GInterface {
 public:
  bool Setup(OMainWindow* window, int flag, int next, int extra, const char* layout) override;
  void Update(float dtMs) override;
  void OnDown(int key, bool* handled) override;
  void OnChildClick(OControl* child, int key, bool* handled) override;

  O3DCheckbox* musicBox = nullptr;
  O3DSlider* musicSlider = nullptr;
  O3DCheckbox* soundBox = nullptr;
  O3DSlider* soundSlider = nullptr;
  O3DCheckbox* smallBox = nullptr;  // 800 x 600
  O3DCheckbox* largeBox = nullptr;  // 1024 x 768
  O3DCheckbox* hintsBox = nullptr;
  O3DCheckbox* fullScreenBox = nullptr;
  O3DButton* okButton = nullptr;
  O3DButton* backButton = nullptr;
  int savedSoundVolume = 0;
  int savedMusicVolume = 0;
  bool savedMusic = false;
  bool savedSound = false;
  bool savedFullscreen = false;
  int pendingResolution = 0;
};

// The ten best results of the game kind, with the score service's
// publishing where its library is present.
class GTop10Wnd : public GInterface {
 public:
  ~GTop10Wnd() override;
  bool Setup(OMainWindow* window, int flag, int next, int extra, const char* layout) override;
  void OnDown(int key, bool* handled) override;
  void OnChildDown(OControl* child, int key, bool* handled) override;
  void OnChildClick(OControl* child, int key, bool* handled) override;
  void Publish();
  int GetPublishKind() const { return gOptions.GameKind + 1; }

  void* library = nullptr;
  int highlightedRow = -1;
  GHiScoreTable* table = nullptr;
  O3DEdit* nameFields[GHiScoreTable::kRows] = {};
  O3DEdit* scoreFields[GHiScoreTable::kRows] = {};
  O3DButton* okButton = nullptr;
  O3DButton* clearButton = nullptr;
  O3DButton* publishButton = nullptr;
  ORefPtr<OFont> font;
};

// The arcade level map: a marker per level, a button per reached level, a
// checkpoint box on every fifth, and the turtle swimming to the chosen one.
class GMapWnd : public GInterface {
 public:
  enum { kMaxLevels = 300 };

  GMapWnd();
  ~GMapWnd() override;
  bool Setup(OMainWindow* window, int flag, int next, int extra, const char* layout) override;
  void Update(float dtMs) override;
  void Render() override;
  void OnDown(int key, bool* handled) override;
  void OnChildClick(OControl* child, int key, bool* handled) override;
  void SetSwimState(int s);
  int LevelCount() const;
  bool IsReached(int level) const;
  // The map point of marker "btn_pnc%02d" n; false when there is none.
  bool MarkerPoint(int n, OVector3* out);

  O3DButton* startButton = nullptr;
  O3DButton* cancelButton = nullptr;
  O3DCheckbox* checkpoints[kMaxLevels] = {};
  O3DButton* levelButtons[kMaxLevels] = {};
  OGroupModel* turtle = nullptr;
  int shownLevel = 0;
  OVector3 startPoint, endPoint, step;
  OLight light{0};
  int swimState = 0;
  double swimTimer = 0.0, stillTime = 0.0, swimTime = 0.0;
};

// Fills the screen font (the intro's version line and the hi-score entry).
void FillScreenFont(OFont& font);

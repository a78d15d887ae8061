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

namespace {

constexpr int kKeyEsc = 27;
constexpr int kKeyEnter = 13;
constexpr int kKeySpaceBar = 32;
constexpr float kFadeRate = 0.0055f;

const char kLatinLetters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz|\\:!\"_*(+/.=@-?,)<>~[]' ";
// Windows-1251: capitals with Yo after Ye, then the small letters likewise.
const char kCyrillicLetters[] =
    "\xC0\xC1\xC2\xC3\xC4\xC5\xA8\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
    "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF"
    "\xE0\xE1\xE2\xE3\xE4\xE5\xB8\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
    "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF";

ORefPtr<OTexture> FontTexture(const char* path) { return ORefPtr<OTexture>(LoadTexture(path, 2, true)); }

// The white global ambient light of the full-window screens.
ORefPtr<O3DState> WhiteAmbient() {
  ORefPtr<OLight> light(new OLight(0));
  light->SetPosition(gGuiCamera.GetPosition());
  light->Enable();
  light->positional = false;
  light->index = -1;
  light->SetAmbient(1.0f, 1.0f, 1.0f, 1.0f);
  light->SetDiffuse(1.0f, 1.0f, 1.0f, 1.0f);
  light->SetSpecular(1.0f, 1.0f, 1.0f, 1.0f);
  return ORefPtr<O3DState>(light);
}

ORefPtr<O3DState> EnabledBlend() {
  ORefPtr<OBlend> blend(new OBlend);
  blend->Enable();
  return ORefPtr<O3DState>(blend);
}

ORefPtr<O3DState> EnabledDepthTest() {
  ORefPtr<ODepthTest> depth(new ODepthTest(1, false));
  depth->Enable();
  return ORefPtr<O3DState>(depth);
}

void WholeWindowHitArea(OControl* c, const OMainWindow* w) {
  c->shape = 1;
  c->x0 = -w->width / 2.0f;
  c->y0 = -w->height / 2.0f;
  c->x1 = w->width / 2.0f;
  c->y1 = w->height / 2.0f;
}

void SetChildAlpha(OGroupModel& scene, unsigned index, float alpha) {
  ORefPtr<OModel> child = scene.GetChild(index);
  if (child) SetModelAlpha(child.get(), alpha);
}

GGame* RunningGame(OMainWindow* w) { return w ? w->Game() : nullptr; }

}  // namespace

void FillScreenFont(OFont& font) {
  if (gRussianEdition)
    font.SetFont(FontTexture("DATA/abc_rus.tga"), 11, 8, kCyrillicLetters, OVector2(0.0f, 0.0f),
                 OVector2(1.0f, 1.0f));
  font.SetFont(FontTexture("DATA/abc.tga"), 10, 8, kLatinLetters, OVector2(0.0f, 0.0f),
               OVector2(0.9765625f, 1.0f));
  font.SetFont(FontTexture("DATA/numbers.tga"), 10, 1, "1234567890", OVector2(0.0f, 0.0f),
               OVector2(0.9765625f, 1.0f));
}

// ---------------------------------------------------------------------------
// Logo
// ---------------------------------------------------------------------------

void GLogoWnd::SetLogoAlpha(float alpha) {
  SetChildAlpha(scene, 0, alpha);
  SetChildAlpha(scene, 1, alpha);
  SetChildAlpha(scene, 2, alpha);
  if (scene.GetChild(4)) SetChildAlpha(scene, 3, alpha);
}

bool GLogoWnd::Setup(OMainWindow* window, int flag, int next, int, const char* layout) {
  owner = window;
  result = GScreenResult{flag, next};
  gGuiCamera.SetPosition(OVector3(0.0f, 0.0f, 700.0f));
  gGuiCamera.LookAt(0.0f, 0.0f, 0.0f);
  gGuiCamera.SetViewport(0, 0, window->width, window->height);
  gGuiCamera.SetPerspective(60.0f, 1.3333334f, 1.0f, 2000.0f, true);
  gGuiCamera.SetClearFlags(14);
  ORefPtr<O3DState> blend = EnabledBlend();
  if (!LoadLayout(layout)) return false;
  scene.AddState(blend);
  scene.PlayAnimations(0.0f, 0.9f, -1.0f);
  scene.AddState(EnabledDepthTest());
  scene.AddState(WhiteAmbient());
  // The logos keep the depths the layout gives them.
  SetLogoAlpha(1.0f);
  logoTimer = 3000.0f;
  logoAlpha = 1.0f;
  Refresh();
  SetScreenState(2);
  WholeWindowHitArea(this, window);
  return true;
}

void GLogoWnd::Update(float dtMs) {
  OGroupControl::Update(dtMs);
  scene.Update(dtMs);
  logoTimer += dtMs;
  if (logoTimer > 10000.0f) {
    result = GScreenResult{0, kShowIntro};
    SetScreenState(3);
  }
  if (screenState == 3) {
    logoAlpha -= kFadeRate * dtMs;
    if (logoAlpha <= 0.005f) {
      logoAlpha = 0.0f;
      SetScreenState(4);
      SetLogoAlpha(0.0f);
    } else {
      SetLogoAlpha(logoAlpha);
    }
  }
  if (screenState == 4 && owner) owner->SetClosingScreen(this);
}

void GLogoWnd::Render() {
  gGuiCamera.SetClearFlags(14);
  GInterface::Render();
}

// ---------------------------------------------------------------------------
// Intro
// ---------------------------------------------------------------------------

bool GIntroWnd::Setup(OMainWindow* window, int flag, int next, int, const char* layout) {
  owner = window;
  result = GScreenResult{flag, next};
  OVector3 p = gGuiCamera.GetPosition();
  p.z = 80.0f;
  gGuiCamera.SetPosition(p);
  gGuiCamera.LookAt(0.0f, 0.0f, 0.0f);
  gGuiCamera.SetViewport(0, 0, window->width, window->height);
  gGuiCamera.SetFrustum(1024.0f, 768.0f, 0.1f, 1000.0f, false);
  gGuiCamera.SetClearFlags(14);
  ORefPtr<O3DState> blend = EnabledBlend();
  if (!LoadLayout(layout)) return false;
  scene.AddState(blend);
  scene.AddState(WhiteAmbient());
  introAlpha = 1.0f;

  startButton = new O3DButton(&scene, "btn_start_normal", "btn_start_active", "btn_start_pressed",
                              nullptr);
  startButton->shape = 1;
  startButton->drawn = false;
  startButton->SetState(kStateVisible, false);
  AddChild(startButton);

  Refresh();
  screenState = 1;
  introAlpha = 0.0f;
  SetChildAlpha(scene, 0, 0.0f);
  scene.AddState(EnabledDepthTest());
  WholeWindowHitArea(this, window);
  afterLoadTimer = 0.0f;

  ORefPtr<OFont> font(new OFont);
  FillScreenFont(*font);
  versionLine.font = font;
  versionLine.SetVisibleLength(0, 0);
  versionLine.SetCharSize(25.0f, 25.0f, -0.5f, 0.0f);
  versionLine.SetPosition(OVector3(5.0f, 20.0f, 0.0f));
  versionLine.visible = 1;
  // "Version" in Windows-1251 in the Russian edition.
  versionLine.SetTextF(gRussianEdition ? "\xC2\xE5\xF0\xF1\xE8\xFF %s" : "Version %s", "1.2");
  return true;
}

void GIntroWnd::Update(float dtMs) {
  OGroupControl::Update(dtMs);
  scene.Update(dtMs * 0.5f);
  if (screenState == 1) {
    introAlpha += kFadeRate * dtMs;
    if (introAlpha >= 0.95f) {
      introAlpha = 1.0f;
      ShowSystemCursor(true);
      SetScreenState(2);
      SetChildAlpha(scene, 0, 1.0f);
    } else {
      SetChildAlpha(scene, 0, introAlpha);
    }
  }
  if (gAssetsLoaded) {
    if (startButton) startButton->SetState(kStateVisible, true);
    afterLoadTimer += dtMs > 1000.0f ? 100.0f : dtMs;
  }
  if (screenState == 3 || afterLoadTimer > 5000.0f) {
    ORefPtr<OModel> start = scene.FindModel("btn_start");
    if (start) start->visible = 0;
    introAlpha -= kFadeRate * dtMs;
    if (introAlpha <= 0.005f) {
      introAlpha = 0.0f;
      ShowSystemCursor(false);
      SetScreenState(4);
      SetChildAlpha(scene, 0, 0.0f);
    } else {
      SetChildAlpha(scene, 0, introAlpha);
    }
  }
  if (screenState == 4 && owner) owner->SetClosingScreen(this);
}

void GIntroWnd::OnChildClick(OControl* child, int key, bool* handled) {
  if (screenState != 2) return;
  GInterface::OnChildClick(child, key, handled);
  if (child && child == startButton) {
    SetScreenState(3);
    ORefPtr<OModel> start = scene.FindModel("btn_start");
    if (start) start->visible = 0;
  }
}

void GIntroWnd::Render() {
  gGuiCamera.SetClearFlags(14);
  GInterface::Render();
  versionLine.Render();
}

// ---------------------------------------------------------------------------
// Main menu
// ---------------------------------------------------------------------------

bool GMenuWnd::Setup(OMainWindow* window, int flag, int next, int, const char*) {
  GGame* game = RunningGame(window);
  const int iState = game ? game->GetIState() : GGame::kDemo;
  const bool demoOrDone = iState == GGame::kDemo || iState == GGame::kFinishedGame;
  if (!LoadLayout(demoOrDone ? "DATA/main_menu.krz" : "DATA/main_menu_2.krz")) return false;
  playButton = AddLayoutButton("btn_play");
  playButton->SetName("new game");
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
  return Init(window, flag, next);
}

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
  struct Choice {
    O3DButton* button;
    int next;
  };
  const Choice choices[] = {{playButton, kShowPickGame},  {continueButton, kShowEndDemo},
                            {optionsButton, kShowOptions}, {helpButton, kShowHelp},
                            {topTenButton, kShowTopTen},   {exitButton, kShowQuitQuestion}};
  for (const Choice& c : choices) {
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

void GPickGameWnd::OnDown(int key, bool* handled) {
  if (screenState != 2) return;
  OControl::OnDown(key, handled);
  // Esc chooses nothing here.
}

void GPickGameWnd::OnChildClick(OControl* child, int key, bool* handled) {
  if (screenState != 2) return;
  GInterface::OnChildClick(child, key, handled);
  if (!child) return;
  if (child == strategyButton) {
    gOptions.GameKind = 0;
    result = GScreenResult{0, platform::FileExists(GGame::saveFolder + "game0.sav")
                                  ? kShowContinue
                                  : kShowHistory};
    SetScreenState(3);
  } else if (child == arcadeButton) {
    gOptions.GameKind = 1;
    int nextId = kShowHistory;
    if (platform::FileExists(GGame::saveFolder + "game1.sav"))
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
    if (!game || game->GetIState() == GGame::kDemo || game->GetKind() != gOptions.GameKind) {
      result = GScreenResult{0, kShowNewGame};
      gOptions.iLoadSavedGame = true;
    } else {
      result = GScreenResult{0, kShowNone};
    }
    SetScreenState(3);
  } else if (child == noButton) {
    const int* best = gOptions.MaxLevelOfKind(gOptions.GameKind);
    result = GScreenResult{0, best && *best >= 1 ? kShowMap : kShowHistory};
    gOptions.iLoadSavedGame = false;
    gOptions.iLevel = 0;
    SetScreenState(3);
  }
}

bool GQuitTheGameWnd::Setup(OMainWindow* window, int flag, int next, int extra,
                            const char* layout) {
  return GContinueWnd::Setup(window, flag, next, extra, layout);
}

void GQuitTheGameWnd::OnChildClick(OControl* child, int key, bool* handled) {
  if (screenState != 2) return;
  GInterface::OnChildClick(child, key, handled);
  if (!child) return;
  if (child == yesButton) {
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

// ---------------------------------------------------------------------------
// Help
// ---------------------------------------------------------------------------

bool GHelpWnd::Setup(OMainWindow* window, int flag, int next, int, const char* layout) {
  if (!LoadLayout(layout)) return false;
  bonusesButton = AddLayoutButton("btn_bonuses");
  okButton = AddLayoutButton("btn_ok");
  helpButton = AddLayoutButton("btn_help");
  pages[0] = scene.FindModel("help_main_background");
  pages[1] = scene.FindModel("help_bonus_background1");
  pages[2] = scene.FindModel("help_credits_background");
  page = 0;
  ShowPage();
  return Init(window, flag, next);
}

void GHelpWnd::ShowPage() {
  for (int i = 0; i < 3; ++i)
    if (pages[i]) pages[i]->visible = i == page ? 1 : 0;
  okButton->SetState(kStateVisible, true);
}

void GHelpWnd::OnDown(int key, bool*) {
  if (screenState != 2) return;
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
  checkbox->Select(gOptions.iShowBonusInfo ? 0 : 1);
  AddChild(checkbox);
  okButton = AddLayoutButton("btn_ok");
  return Init(window, flag, next);
}

void GBonusInfoWnd::OnDown(int, bool*) {
  if (screenState != 2) return;
  result.flag = 1;
  SetScreenState(3);
}

void GBonusInfoWnd::OnChildClick(OControl* child, int key, bool* handled) {
  if (screenState != 2) return;
  GInterface::OnChildClick(child, key, handled);
  if (child && child == okButton) {
    result = GScreenResult{0, 0};
    gOptions.iShowBonusInfo = checkbox->GetSelected() == 0;
    SetScreenState(3);
  }
}

// ---------------------------------------------------------------------------
// Hi-score entry
// ---------------------------------------------------------------------------

namespace {

// A text field of the entry screen with its caption set up.
// The glyph colour of a caption, alpha kept.
void SetCaptionColour(O3DEdit* field, float r, float g, float b) {
  OMaterial& m = field->caption->textMaterial;
  m.ambient.Set(r, g, b, m.ambient.a);
}

O3DEdit* MakeField(OGroupModel* scene, const char* model, const char* always,
                   const ORefPtr<OFont>& font, unsigned visibleLength, int alignment,
                   const char* text, float spacingY = 0.0f) {
  auto* field = new O3DEdit(scene, model, model, model, always);
  field->drawn = false;
  OText* caption = field->caption.get();
  caption->font = font;
  caption->SetVisibleLength(visibleLength, 0);
  caption->SetCharSize(20.0f, 25.0f, -0.35f, spacingY);
  caption->SetCaretRect(0.0f, 2.0f, 2.0f, 20.0f);
  caption->textMaterial.ambient.Set(0.0f, 0.3f, 1.0f, 0.7f);
  caption->textMaterial.diffuse.a = 0.7f;
  caption->visible = 1;
  caption->useScreenCamera = false;
  caption->alignment = alignment;
  field->SetText(text);
  return field;
}

}  // namespace

bool GHiScoreWnd::Setup(OMainWindow* window, int flag, int next, int extra, const char* layout) {
  if (!LoadLayout(layout)) return false;
  row = extra;
  font = ORefPtr<OFont>(new OFont);
  FillScreenFont(*font);
  const int kind = gOptions.GameKind == 0 ? 0 : 1;
  if (row < 0) gHiScoreTables[kind].Load(kind);
  table = &gHiScoreTables[kind];
  nameUntouched = true;

  char score[16];
  std::snprintf(score, sizeof score, "%d", gOptions.iScore);
  scoreField = MakeField(&scene, "edit_score", "score_text", font, 9, 1, score);
  scoreField->SetState(0x8, false);
  scoreField->SetState(kStateEditable, false);
  scoreField->LockState(kStateActive, true);
  AddChild(scoreField);

  char name[GHiScoreTable::kNameSize];
  std::snprintf(name, sizeof name, "%s", gOptions.iPlayerName);
  nameField = MakeField(&scene, "edit_name", "name_text", font, 18, 0, name);
  nameField->SetState(0x8, true);
  AddChild(nameField);

  okButton = AddLayoutButton("btn_ok");
  cancelButton = AddLayoutButton("btn_cancel");
  Init(window, flag, next);
  nameField->SetState(kStateActive, true);
  return true;
}

void GHiScoreWnd::OnDown(int key, bool* handled) {
  if (key == kKeyEnter)
    OnChildClick(okButton, 1, handled);
  else if (key == kKeyEsc)
    OnChildClick(cancelButton, 1, handled);
  OControl::OnDown(key, handled);
}

void GHiScoreWnd::OnChildDown(OControl* child, int key, bool* handled) {
  if (nameUntouched && child && child == nameField) {
    nameUntouched = false;
    nameField->SetText("");
    nameField->OnDown(key, handled);
  }
  OGroupControl::OnChildDown(child, key, handled);
}

void GHiScoreWnd::OnChildClick(OControl* child, int key, bool* handled) {
  GInterface::OnChildClick(child, key, handled);
  if (nameUntouched && child && child == nameField) {
    nameUntouched = false;
    nameField->SetText("");
  }
  if (screenState != 2 || !child) return;
  if (child == okButton) {
    const char* prompt = gRussianEdition
                             ? "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 \xF1\xE2\xEE\xB8 \xE8\xEC\xFF"
                             : "Enter your name here";
    const char* anonymous = gRussianEdition ? "\xC0\xED\xEE\xED\xE8\xEC" : "Anonymous";
    const char* typed = nameField->caption ? nameField->caption->GetText() : nullptr;
    std::string name = typed ? typed : "";
    const bool isName = name.find_first_not_of(' ') != std::string::npos && name != prompt;
    if (!isName) name = anonymous;
    char buffer[GHiScoreTable::kNameSize];
    std::snprintf(buffer, sizeof buffer, "%s", name.c_str());
    gOptions.iLastHiScoreRow = table->Insert(buffer, gOptions.iScore, 1);
    std::snprintf(gOptions.iPlayerName, sizeof gOptions.iPlayerName, "%s", buffer);
    table->Save(gOptions.GameKind == 0 ? 0 : 1);
    result = GScreenResult{0, kShowTopTenHighlighted};
    SetScreenState(3);
  } else if (child == cancelButton) {
    result = GScreenResult{0, kShowMainMenu};
    gOptions.iLastHiScoreRow = -1;
    SetScreenState(3);
  }
}

// ---------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------

namespace {

O3DCheckbox* MakeBox(OGroupModel* scene, const char* suffix, bool ticked, const char* name) {
  const std::string s(suffix);
  auto* box = new O3DCheckbox(
      scene, ("chkbox_empty_normal" + s).c_str(), ("chkbox_empty_active" + s).c_str(),
      ("chkbox_empty_active" + s).c_str(), ("chkbox_normal" + s).c_str(),
      ("chkbox_active" + s).c_str(), ("chkbox_active" + s).c_str());
  box->drawn = false;
  box->Select(ticked ? 1 : 0);
  if (name) box->SetName(name);
  return box;
}

O3DSlider* MakeSlider(OGroupModel* scene, const char* which, float value, const char* name) {
  const std::string w(which);
  auto* slider = new O3DSlider(scene, nullptr, nullptr, nullptr, ("slider_normal_" + w).c_str(),
                               ("slider_active_" + w).c_str(), ("slider_pressed_" + w).c_str());
  slider->drawn = false;
  slider->SetValue(value);
  slider->SetName(name);
  return slider;
}

void ApplyVolumes() {
  if (gSoundBank) gSoundBank->SetVolume(gOptions.iSoundVolume);
  if (gMusicPlayer) gMusicPlayer->SetVolume(gOptions.iMusicVolume);
}

void ApplyMusicSwitch() {
  if (!gOptions.iMusic) {
    if (gMusicPlayer) gMusicPlayer->Stop();
  } else {
    PlayGameMusic(7);
  }
}

}  // namespace

bool GOptionsWnd::Setup(OMainWindow* window, int flag, int next, int, const char* layout) {
  if (!LoadLayout(layout)) return false;
  GOptions& o = gOptions;
  ORefPtr<OModel> musicModel = scene.FindModel("checkbox_music");
  auto* musicGroup = dynamic_cast<OGroupModel*>(musicModel.get());
  musicBox = MakeBox(musicGroup ? musicGroup : &scene, "", o.iMusic, "cbMusic");
  AddChild(musicBox);
  musicSlider = MakeSlider(&scene, "music", o.iMusicVolume / 10000.0f, "slMusic");
  AddChild(musicSlider);
  soundBox = MakeBox(&scene, "01", o.iSound, "cbSound");
  AddChild(soundBox);
  soundSlider = MakeSlider(&scene, "sound", o.iSoundVolume / 10000.0f, "slSound");
  AddChild(soundSlider);
  smallBox = MakeBox(&scene, "02", o.iResolution == 0, nullptr);
  AddChild(smallBox);
  largeBox = MakeBox(&scene, "03", o.iResolution == 1, nullptr);
  AddChild(largeBox);
  hintsBox = MakeBox(&scene, "04", o.iShowBonusInfo, "cbShowHints");
  AddChild(hintsBox);
  fullScreenBox = MakeBox(&scene, "05", o.iFullscreen, "cbFullScreen");
  AddChild(fullScreenBox);
  okButton = AddLayoutButton("btn_ok");
  backButton = AddLayoutButton("btn_back");
  savedSoundVolume = o.iSoundVolume;
  savedMusicVolume = o.iMusicVolume;
  savedMusic = o.iMusic;
  savedSound = o.iSound;
  savedFullscreen = o.iFullscreen;
  pendingResolution = o.iResolution;
  return Init(window, flag, next);
}

void GOptionsWnd::Update(float dtMs) {
  GInterface::Update(dtMs);
  if (screenState != 2) return;
  gOptions.iSoundVolume = static_cast<int>(soundSlider->GetValue() * 10000.0f);
  gOptions.iMusicVolume = static_cast<int>(musicSlider->GetValue() * 10000.0f);
  ApplyVolumes();
  largeBox->Select(pendingResolution == 1 ? 1 : 0);
  smallBox->Select(pendingResolution == 1 ? 0 : 1);
}

void GOptionsWnd::OnDown(int key, bool* handled) {
  if (screenState != 2) return;
  if (key == kKeyEsc)
    OnChildClick(backButton, 1, handled);
  else if (key == kKeyEnter)
    OnChildClick(okButton, 1, handled);
}

void GOptionsWnd::OnChildClick(OControl* child, int key, bool* handled) {
  if (screenState != 2) return;
  GInterface::OnChildClick(child, key, handled);
  if (!child) return;
  GOptions& o = gOptions;
  if (child == musicBox) {
    o.iMusic = musicBox->GetSelected() == 0;
    ApplyMusicSwitch();
  } else if (child == soundBox) {
    o.iSound = soundBox->GetSelected() == 0;
    if (gSoundBank) gSoundBank->SetEnabled(o.iSound);
  } else if (child == largeBox) {
    pendingResolution = 1;
  } else if (child == smallBox) {
    pendingResolution = 0;
  } else if (child == okButton) {
    result = GScreenResult{0, kShowMainMenu};
    const int previous = o.iResolution;
    o.iResolution = pendingResolution;
    o.iFullscreen = fullScreenBox->GetSelected() == 1;
    if ((o.iResolution != previous || o.iFullscreen != savedFullscreen) && owner)
      owner->ApplyVideoMode();
    o.iShowBonusInfo = hintsBox->GetSelected() == 1;
    SetScreenState(3);
  } else if (child == backButton) {
    o.iSound = savedSound;
    o.iSoundVolume = savedSoundVolume;
    o.iMusicVolume = savedMusicVolume;
    ApplyVolumes();
    if (gSoundBank) gSoundBank->SetEnabled(o.iSound);
    if (o.iMusic != savedMusic) {
      o.iMusic = savedMusic;
      ApplyMusicSwitch();
    }
    result = GScreenResult{0, kShowMainMenu};
    SetScreenState(3);
  }
}

// ---------------------------------------------------------------------------
// Top ten
// ---------------------------------------------------------------------------

namespace {

// The export of the score service's library: score, kind + 1, game id,
// first-place name, publishing key, base address, address to open (out).
using PublishUrlFunction = void (*)(std::string*, int, std::string*, std::string*, std::string*,
                                    std::string*, std::string*);

}  // namespace

GTop10Wnd::~GTop10Wnd() {
  if (library) platform::FreeSharedLibrary(library);
}

bool GTop10Wnd::Setup(OMainWindow* window, int flag, int next, int extra, const char* layout) {
  if (!gRussianEdition) library = platform::LoadSharedLibrary("publish_dll.dll");
  if (!LoadLayout(layout)) return false;
  highlightedRow = extra;
  font = ORefPtr<OFont>(new OFont);
  FillScreenFont(*font);
  const int kind = gOptions.GameKind == 0 ? 0 : 1;
  if (highlightedRow < 0) gHiScoreTables[kind].Load(kind);
  table = &gHiScoreTables[kind];

  for (int i = 0; i < GHiScoreTable::kRows; ++i) {
    char model[32], always[32], score[32];
    std::snprintf(model, sizeof model, "edit_name%02d", i + 1);
    std::snprintf(always, sizeof always, "name_text%02d", i + 1);
    nameFields[i] = MakeField(&scene, model, always, font, 21, 0, table->name[i], -0.1f);
    std::snprintf(model, sizeof model, "edit_score%02d", i + 1);
    std::snprintf(always, sizeof always, "score_text%02d", i + 1);
    std::snprintf(score, 12, "%d ", table->score[i]);
    scoreFields[i] = MakeField(&scene, model, always, font, 9, 2, score, -0.1f);
    for (O3DEdit* field : {nameFields[i], scoreFields[i]}) {
      field->SetState(kStateEditable, false);
      field->LockState(kStateActive, true);
      field->SetState(0x8, false);
      field->caption->depthTest.Disable();
      field->caption->blend.Enable();
      AddChild(field);
    }
  }
  if (table->score[0] != 0) {
    if (library) {
      publishButton = AddLayoutButton("btn_publish");
    } else if (ORefPtr<OModel> publish = scene.FindModel("btn_publish")) {
      if (!gRussianEdition) publish->visible = 0;
    }
    clearButton = AddLayoutButton("btn_clear");
  }
  okButton = AddLayoutButton("btn_ok");
  Init(window, flag, next);
  if (highlightedRow >= 0 && highlightedRow < GHiScoreTable::kRows) {
    SetCaptionColour(nameFields[highlightedRow], 1.0f, 0.4f, 0.4f);
    SetCaptionColour(scoreFields[highlightedRow], 1.0f, 0.4f, 0.4f);
  } else if (highlightedRow < 0) {
    SetCaptionColour(nameFields[0], 0.9f, 0.4f, 1.0f);
    SetCaptionColour(scoreFields[0], 0.9f, 0.4f, 1.0f);
  }
  return true;
}

void GTop10Wnd::OnDown(int key, bool* handled) {
  if (key == kKeyEnter || key == kKeyEsc) OnChildClick(okButton, 1, handled);
}

void GTop10Wnd::OnChildDown(OControl* child, int key, bool* handled) {
  // A field's or button's key press goes no further up.
  if (gRussianEdition) GInterface::OnChildDown(child, key, handled);
}

void GTop10Wnd::OnChildClick(OControl* child, int key, bool* handled) {
  GInterface::OnChildClick(child, key, handled);
  if (!child) return;
  if (child == okButton) {
    if (gRussianEdition)
      result = GScreenResult{0, kShowMainMenu};
    else
      result = GScreenResult{0, highlightedRow >= 0 ? kShowNewGame : kShowNone};
    gOptions.iLastHiScoreRow = -1;
    SetScreenState(3);
  } else if (publishButton && child == publishButton) {
    Publish();
  }
}

void GTop10Wnd::Publish() {
  if (!library) return;
  auto publish =
      reinterpret_cast<PublishUrlFunction>(platform::FindLibrarySymbol(library, "GetPublishURL"));
  if (!publish) {
    platform::FreeSharedLibrary(library);
    library = nullptr;
    return;
  }
  std::string score = std::to_string(table->score[0]);
  std::string id = gPublishGameId;
  std::string name = table->name[0];
  std::string key = gPublishKey;
  std::string base = gPublishBaseAddress;
  std::string address;
  publish(&score, GetPublishKind(), &id, &name, &key, &base, &address);
  ShellOpen(address.c_str());
}

// ---------------------------------------------------------------------------
// Level map
// ---------------------------------------------------------------------------

namespace {

std::string MapModel(const char* look, int number) {
  return OFormat("btn_pnc_%s%02d", look, number);
}

float Length(const OVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

GMapWnd::GMapWnd() = default;

GMapWnd::~GMapWnd() { delete turtle; }

int GMapWnd::LevelCount() const {
  GGame* game = RunningGame(owner);
  GLevelConfig* config = game ? game->GetLevelConfig() : gLevelConfig;
  return config ? config->NumLevelsOf(gOptions.GameKind) : 0;
}

bool GMapWnd::IsReached(int level) const {
  const int* best = gOptions.MaxLevelOfKind(gOptions.GameKind);
  return best && level <= *best;
}

bool GMapWnd::MarkerPoint(int n, OVector3* out) {
  char name[32];
  std::snprintf(name, sizeof name, "btn_pnc%02d", n);
  ORefPtr<OModel> marker = scene.FindModel(name);
  if (!marker) {
    *out = OVector3(0.0f, 0.0f, 0.0f);
    return false;
  }
  const OVector3 p = marker->GetPosition();
  *out = OVector3(p.x, -p.z, p.y);
  return true;
}

bool GMapWnd::Setup(OMainWindow* window, int flag, int next, int extra, const char* layout) {
  owner = window;
  swimState = 0;
  swimTimer = stillTime = swimTime = 0.0;
  if (!LoadLayout(layout)) return false;
  startButton = AddLayoutButton("btn_start");
  cancelButton = AddLayoutButton("btn_cancel");
  shownLevel = extra;
  startButton->SetState(kStateVisible, true);

  const int count = std::min(LevelCount(), static_cast<int>(kMaxLevels));
  for (int i = 0; i < count; ++i) {
    const int nn = i + 1;
    const bool reached = IsReached(i);
    if (i % 5 == 0) {
      auto* box = new O3DCheckbox(&scene, MapModel("empty_normal", nn).c_str(),
                                  MapModel("empty_active", nn).c_str(),
                                  MapModel("empty_active", nn).c_str(), MapModel("normal", nn).c_str(),
                                  MapModel("active", nn).c_str(), MapModel("active", nn).c_str());
      box->drawn = false;
      box->Select(reached ? 1 : 0);
      if (!reached) box->SetState(0x8, false);
      box->SetNameF("btn_pnc_%02d", nn);
      AddChild(box);
      checkpoints[i] = box;
    } else {
      auto* button = new O3DButton(&scene, MapModel("normal", nn).c_str(),
                                   MapModel("active", nn).c_str(), MapModel("active", nn).c_str(),
                                   nullptr);
      button->shape = 1;
      button->drawn = false;
      button->SetState(kStateVisible, reached);
      AddChild(button);
      levelButtons[i] = button;
    }
  }

  turtle = new OGroupModel;
  {
    OChunkReader reader;
    if (reader.Open("DATA/turtle_swiming_on_the_map.krz") == 0 || !turtle->Load(&reader, 0))
      return false;
  }
  Init(window, flag, next);

  GGame* game = RunningGame(window);
  int from = 1;
  if (game && game->GetKind() == gOptions.GameKind && game->GetIState() != GGame::kDemo)
    from = std::clamp(game->LevelNumber, 0, static_cast<int>(kMaxLevels)) + 1;
  // The stored level comes from the options file: the walk back to a marker
  // below stays within the markers there can be.
  int to = std::clamp(gOptions.iLevel, 0, static_cast<int>(kMaxLevels)) + 1;
  if (to < from) to = from;
  OVector3 fromPoint, toPoint;
  bool haveFrom = MarkerPoint(from, &fromPoint);
  bool haveTo = MarkerPoint(to, &toPoint);
  while ((!haveFrom || !haveTo) && from > 0 && to > 0) {
    if (!haveFrom) haveFrom = MarkerPoint(--from, &fromPoint);
    if (!haveTo) haveTo = MarkerPoint(--to, &toPoint);
  }
  startPoint = fromPoint;
  if (to == 1) startPoint = startPoint + OVector3(-40.0f, 15.0f, 0.0f);
  endPoint = toPoint;
  turtle->SetPosition(startPoint);
  step = (endPoint - startPoint) * 0.025f;
  if (to > 0) {
    gOptions.iLevel = to - 1;
    shownLevel = gOptions.iLevel;
  }

  light.index = 4;
  light.positional = false;
  light.SetPosition(gGuiCamera.GetPosition());
  const OVector3 t = turtle->GetPosition();
  light.LookAt(t.x, t.y, t.z);
  light.SetAmbient(1.0f, 1.0f, 1.0f, 1.0f);
  light.SetDiffuse(1.0f, 1.0f, 1.0f, 1.0f);
  light.SetSpecular(0.2f, 0.2f, 0.2f, 1.0f);
  light.spotCutoff = 90;
  light.Disable();
  return true;
}

void GMapWnd::SetSwimState(int s) {
  if (s == swimState) return;
  swimState = s;
  swimTimer = 0.0;
  if (s == 0)
    stillTime = CosmeticRandomInRange(0, 2) * 1000.0 + 3000.0;
  else
    swimTime = CosmeticRandomInRange(0, 9) * 200.0 + 2000.0;
}

void GMapWnd::Update(float dtMs) {
  if (turtle) {
    turtle->visible = screenState == 2 ? 1 : 0;
    if (screenState == 2 && Length(endPoint - turtle->GetPosition()) > 0.1f)
      turtle->SetPosition(turtle->GetPosition() + step);
  }
  GInterface::Update(dtMs);
  swimTimer += dtMs;
  if (swimState == 0) {
    if (swimTimer > stillTime) SetSwimState(1);
  } else {
    if (turtle) turtle->Update(dtMs);
    if (swimTimer > swimTime) SetSwimState(0);
  }
}

void GMapWnd::Render() {
  ODepthTest depth(1, false);
  depth.Disable();
  GInterface::Render();
  if (!turtle) return;
  depth.Enable();
  const OVector3 shift(-10.0f, 10.0f, 0.0f);
  const OVector3 home = turtle->GetPosition();
  turtle->SetPosition(home + shift);
  light.index = CosmeticRandomInRange(0, 5);
  light.positional = true;
  light.SetPosition(gGuiCamera.GetPosition());
  OVector3 t = turtle->GetPosition();
  light.LookAt(t.x, t.y, t.z);
  light.SetPosition(t + OVector3(50.0f, 50.0f, 50.0f));
  if (Length(step) > 0.1f) {
    const OVector3 at = turtle->GetPosition();
    turtle->matrix.SetIdentity();
    if (step.x <= 0.0f) {
      turtle->RotateParentY(2.3038347f);
      turtle->RotateParentX(1.5707964f);
    }
    turtle->SetPosition(at);
    t = turtle->GetPosition();
    light.LookAt(t.x, t.y, t.z);
  }
  light.Enable();
  turtle->Render();
  light.Disable();
  turtle->SetPosition(home);
  depth.Disable();
}

void GMapWnd::OnDown(int key, bool* handled) {
  if (screenState != 2) return;
  if (key == kKeySpaceBar || key == kKeyEnter)
    OnChildClick(startButton, 13, handled);
  else if (key == kKeyEsc)
    OnChildClick(cancelButton, 13, handled);
}

void GMapWnd::OnChildClick(OControl* child, int key, bool* handled) {
  if (screenState != 2) return;
  GInterface::OnChildClick(child, key, handled);
  if (!child) return;
  const int count = std::min(LevelCount(), static_cast<int>(kMaxLevels));
  for (int i = 0; i < count; ++i) {
    if (child != checkpoints[i] && child != levelButtons[i]) continue;
    OVector3 here, next;
    if (MarkerPoint(i + 1, &here)) {
      gOptions.iLevel = i;
      startPoint = endPoint = here;
      if (turtle) turtle->SetPosition(here);
      if (MarkerPoint(i + 2, &next)) step = (next - startPoint) * 0.025f;
      // The box's own click turns it over afterwards: keep its look.
      if (checkpoints[i]) checkpoints[i]->Select(IsReached(i) ? 0 : 1);
    }
    return;
  }
  if (child == startButton) {
    result.flag = 0;
    SetScreenState(3);
  } else if (child == cancelButton) {
    result = GScreenResult{0, kShowMenuQuiet};
    gOptions.iLevel = 0;
    SetScreenState(3);
  }
}

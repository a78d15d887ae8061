// The hi-score entry and the top ten.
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
// Hi-score entry
// ---------------------------------------------------------------------------

namespace {

// A text field of the entry screen with its caption set up.
// The glyph colour of a highlighted caption, fully opaque.
void SetCaptionColour(O3DEdit* field, float r, float g, float b) {
  // Only the glyph colour changes; the alpha of 1 replaces the 0.7 that MakeField gives every
  // caption.
  OMaterial& m = field->caption->textMaterial;
  m.ambient.Set(r, g, b, 1.0f);
  m.diffuse.a = 1.0f;
}

// The same model name serves for the normal, active and pressed looks; the field starts undrawn,
// with its caption at 20 x 25 per glyph, a half-transparent blue, and the given alignment and
// visible length.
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

// A negative extra means no fresh row, and the kind's table is then read from disk; otherwise the
// table already held in memory is used as it stands.
bool GHiScoreWnd::Setup(OMainWindow* window, int flag, int next, int extra, const char* layout) {
  if (!LoadLayout(layout)) return false;
  row = extra;
  font = ORefPtr<OFont>(new OFont);
  FillScreenFont(*font);
  // Any kind other than 0 counts as the arcade table 1.
  const int kind = gOptions.GameKind == 0 ? 0 : 1;
  if (row < 0) gHiScoreTables[kind].Load(kind);
  table = &gHiScoreTables[kind];
  nameUntouched = true;

  char score[16];
  std::snprintf(score, sizeof score, "%d", gOptions.iScore);
  // The score is shown and never edited: it cannot be edited and is locked active.
  scoreField = MakeField(&scene, "edit_score", "score_text", font, 9, 1, score);
  scoreField->SetState(0x8, false);
  scoreField->SetState(kStateEditable, false);
  scoreField->LockState(kStateActive, true);
  AddChild(scoreField);

  // A stored name longer than the table's name size is cut to fit here.
  char name[GHiScoreTable::kNameSize];
  std::snprintf(name, sizeof name, "%s", gOptions.iPlayerName);
  nameField = MakeField(&scene, "edit_name", "name_text", font, 18, 0, name);
  nameField->SetState(0x8, true);
  AddChild(nameField);

  okButton = AddLayoutButton("btn_ok");
  cancelButton = AddLayoutButton("btn_cancel");
  Init(window, flag, next);
  // The name field is made active only after Init, so typing goes to it as soon as the screen
  // opens.
  nameField->SetState(kStateActive, true);
  return true;
}

// Enter and Esc act as the two buttons, and the key is then passed on to the base control in every
// case.
void GHiScoreWnd::OnDown(int key, bool* handled) {
  if (key == kKeyEnter)
    OnChildClick(okButton, 1, handled);
  else if (key == kKeyEsc)
    OnChildClick(cancelButton, 1, handled);
  OControl::OnDown(key, handled);
}

// The first key press in the untouched field wipes the stored name and is handed straight to the
// field, so it is the first character of the new name.
void GHiScoreWnd::OnChildDown(OControl* child, int key, bool* handled) {
  if (nameUntouched && child && child == nameField) {
    nameUntouched = false;
    nameField->SetText("");
    nameField->OnDown(key, handled);
  }
  OGroupControl::OnChildDown(child, key, handled);
}

void GHiScoreWnd::OnChildChar(OControl* child, int ch, bool* handled) {
  // The field inserts the character after this returns: the old name goes
  // first, and only once, so nothing typed is lost.
  if (nameUntouched && child && child == nameField) {
    nameUntouched = false;
    nameField->SetText("");
  }
  GInterface::OnChildChar(child, ch, handled);
}

// The base handler runs first; a click on the untouched name field also wipes it, and the buttons
// act only once the screen has reached state 2.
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
    // A field with no caption counts as an empty name.
    const char* typed = nameField->caption ? nameField->caption->GetText() : nullptr;
    std::string name = typed ? typed : "";
    // A name needs at least one non-space character and must differ from the prompt; "   " or the
    // untouched prompt becomes the anonymous name.
    const bool isName = name.find_first_not_of(' ') != std::string::npos && name != prompt;
    if (!isName) name = anonymous;
    char buffer[GHiScoreTable::kNameSize];
    std::snprintf(buffer, sizeof buffer, "%s", name.c_str());
    // Insert gives the row the result took, which the top ten then highlights; the stored player
    // name is the possibly shortened one.
    gOptions.iLastHiScoreRow = table->Insert(buffer, gOptions.iScore, 1);
    std::snprintf(gOptions.iPlayerName, sizeof gOptions.iPlayerName, "%s", buffer);
    // The table is written under the same kind index it was taken from.
    table->Save(gOptions.GameKind == 0 ? 0 : 1);
    result = GScreenResult{0, kShowTopTenHighlighted};
    SetScreenState(3);
  } else if (child == cancelButton) {
    // Cancel inserts nothing and clears the highlighted row.
    result = GScreenResult{0, kShowMainMenu};
    gOptions.iLastHiScoreRow = -1;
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

// Hides the models of a layout button that is not made: its three looks
// and a model of the button's own name (a group holding them). A layout
// need not hold any of them (the Russian one has no publish button).
void HideLayoutButton(OGroupModel& scene, const char* base) {
  // The group model takes the button's bare name; its looks take the three suffixes.
  const std::string b(base);
  for (const std::string& name : {b, b + "_normal", b + "_active", b + "_pressed"})
    if (ORefPtr<OModel> model = scene.FindOptionalModel(name.c_str())) model->visible = 0;
}

}  // namespace

// The library is freed only when this screen loaded it.
GTop10Wnd::~GTop10Wnd() {
  if (library) platform::FreeSharedLibrary(library);
}

bool GTop10Wnd::Setup(OMainWindow* window, int flag, int next, int extra, const char* layout) {
  // The library is loaded before the layout; if the layout then fails, it stays loaded until the
  // destructor runs.
  if (!gRussianEdition) library = platform::LoadSharedLibrary("publish_dll.dll");
  if (!LoadLayout(layout)) return false;
  highlightedRow = extra;
  font = ORefPtr<OFont>(new OFont);
  FillScreenFont(*font);
  const int kind = gOptions.GameKind == 0 ? 0 : 1;
  // As on the entry screen, a highlighted row means that the in-memory table holds the
  // just-inserted result, so it is not read again.
  if (highlightedRow < 0) gHiScoreTables[kind].Load(kind);
  table = &gHiScoreTables[kind];

  for (int i = 0; i < GHiScoreTable::kRows; ++i) {
    char model[32], always[32], score[32];
    std::snprintf(model, sizeof model, "edit_name%02d", i + 1);
    std::snprintf(always, sizeof always, "name_text%02d", i + 1);
    nameFields[i] = MakeField(&scene, model, always, font, 21, 0, table->name[i], -0.1f);
    std::snprintf(model, sizeof model, "edit_score%02d", i + 1);
    std::snprintf(always, sizeof always, "score_text%02d", i + 1);
    // The trailing space holds the right-aligned score off the edge; 1500 becomes "1500 ", and at
    // most 11 characters are kept.
    std::snprintf(score, 12, "%d ", table->score[i]);
    scoreFields[i] = MakeField(&scene, model, always, font, 9, 2, score, -0.1f);
    // Both fields of a row are read-only, locked active, drawn without a depth test and blended
    // over the layout.
    for (O3DEdit* field : {nameFields[i], scoreFields[i]}) {
      field->SetState(kStateEditable, false);
      field->LockState(kStateActive, true);
      field->SetState(0x8, false);
      field->caption->depthTest.Disable();
      field->caption->blend.Enable();
      AddChild(field);
    }
  }
  // An empty table gets neither the clear nor the publish button, and there
  // is no publish button without the library. The layout draws every model
  // it holds: the looks of a button that is not made are hidden, or they
  // would show all three at once and answer no click.
  if (table->score[0] != 0) {
    if (library) publishButton = AddLayoutButton("btn_publish");
    clearButton = AddLayoutButton("btn_clear");
  }
  if (!publishButton) HideLayoutButton(scene, "btn_publish");
  if (!clearButton) HideLayoutButton(scene, "btn_clear");
  okButton = AddLayoutButton("btn_ok");
  Init(window, flag, next);
  // A row from the entry screen is tinted red; with no row, the first place gets a violet tint; a
  // row of kRows or more gets no tint at all.
  if (highlightedRow >= 0 && highlightedRow < GHiScoreTable::kRows) {
    SetCaptionColour(nameFields[highlightedRow], 1.0f, 0.4f, 0.4f);
    SetCaptionColour(scoreFields[highlightedRow], 1.0f, 0.4f, 0.4f);
  } else if (highlightedRow < 0) {
    SetCaptionColour(nameFields[0], 0.9f, 0.4f, 1.0f);
    SetCaptionColour(scoreFields[0], 0.9f, 0.4f, 1.0f);
  }
  return true;
}

// Both keys close through OK, and no key is passed on to the base control.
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
    // In the other editions, a row just entered leads to a new game, and a plain viewing closes
    // with kShowNone.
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

// A library without the export is freed and forgotten, so every later call returns at once; the
// publish button itself stays on the screen.
void GTop10Wnd::Publish() {
  if (!library) return;
  auto publish =
      reinterpret_cast<PublishUrlFunction>(platform::FindLibrarySymbol(library, "GetPublishURL"));
  if (!publish) {
    platform::FreeSharedLibrary(library);
    library = nullptr;
    return;
  }
  // The top place's score and name go out with the service's fixed values; the export fills the
  // address, which is then opened.
  std::string score = std::to_string(table->score[0]);
  std::string id = gPublishGameId;
  std::string name = table->name[0];
  std::string key = gPublishKey;
  std::string base = gPublishBaseAddress;
  std::string address;
  publish(&score, GetPublishKind(), &id, &name, &key, &base, &address);
  ShellOpen(address.c_str());
}


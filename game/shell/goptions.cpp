/*
 * Keeps the game options and stores them in an enciphered property set. kWriteOrder lists the
 * saved keys, each with a member pointer to an int or bool field. kReadOrder lists the keys Load
 * reads back. kRunTimeFields lists fields reachable by name but never saved. FindField searches
 * these tables for Load, GetByName and SetByName alike. Load fills fields from the file and then
 * Bound clamps them. An unreadable file restores the defaults.
 */
#include "game/shell/goptions.h"

#include <climits>
#include <cstring>

#include "foundation/oencryptedfile.h"
#include "foundation/ofilekeys.h"
#include "foundation/olog.h"
#include "foundation/opropertyset.h"

namespace {

// A stored field: its key, and where it lives (exactly one of the two).
struct StoredField {
  const char* key;
  // Member pointers let one entry read or write that field of any GOptions object through this->*.
  int GOptions::*intField;
  bool GOptions::*boolField;
};

// Keys in the order they are written.
const StoredField kWriteOrder[] = {
    {"GameKind", &GOptions::GameKind, nullptr},
    {"iLevel", &GOptions::iLevel, nullptr},
    {"iGameMode", &GOptions::iGameMode, nullptr},
    {"iSound", nullptr, &GOptions::iSound},
    {"iMusic", nullptr, &GOptions::iMusic},
    {"iMusicVolume", &GOptions::iMusicVolume, nullptr},
    {"iSoundVolume", &GOptions::iSoundVolume, nullptr},
    {"iAutosave", nullptr, &GOptions::iAutosave},
    {"iScore", &GOptions::iScore, nullptr},
    {"iPlayerName", nullptr, nullptr},
    {"iFirstUse", nullptr, &GOptions::iFirstUse},
    {"iGameStarted", nullptr, &GOptions::iGameStarted},
    {"iFullscreen", nullptr, &GOptions::iFullscreen},
    {"iControlsShow", nullptr, &GOptions::iControlsShow},
    {"iReklamaShow", nullptr, &GOptions::iReklamaShow},
    {"iSpeed", &GOptions::iSpeed, nullptr},
    {"iResolution", &GOptions::iResolution, nullptr},
    {"iShowBonusInfo", nullptr, &GOptions::iShowBonusInfo},
    {"iFirstStart", nullptr, &GOptions::iFirstStart},
    {"iMaxLevelArcade", &GOptions::iMaxLevelArcade, nullptr},
    {"iMaxLevelStrategy", &GOptions::iMaxLevelStrategy, nullptr},
    {"iUseCounter", &GOptions::iUseCounter, nullptr},
};

// Keys in the order they are read back (the player name is not read).
const char* const kReadOrder[] = {
    "GameKind", "iLevel", "iGameMode", "iSound", "iMusic", "iMusicVolume", "iSoundVolume",
    "iAutosave", "iScore", "iUseCounter", "iFirstUse", "iGameStarted", "iFullscreen",
    "iControlsShow", "iReklamaShow", "iSpeed", "iResolution", "iFirstStart",
    "iMaxLevelStrategy", "iMaxLevelArcade", "iShowBonusInfo"};

// Fields the shell and the rules reach by name without a key in the file.
const StoredField kRunTimeFields[] = {
    {"iLastHiScoreRow", &GOptions::iLastHiScoreRow, nullptr},
    {"iBonusInfoIndex", &GOptions::iBonusInfoIndex, nullptr},
    {"iLoadSavedGame", nullptr, &GOptions::iLoadSavedGame},
    {"iFinalVariant", nullptr, &GOptions::iFinalVariant},
    {"iKeepLevel", nullptr, &GOptions::iKeepLevel},
};

const StoredField* FindField(const char* name) {
  if (!name) return nullptr;
  // iPlayerName carries neither pointer, so finding it in the write table still yields null, as
  // does a name in no table.
  for (const StoredField& f : kWriteOrder)
    if (std::strcmp(f.key, name) == 0) return (f.intField || f.boolField) ? &f : nullptr;
  for (const StoredField& f : kRunTimeFields)
    if (std::strcmp(f.key, name) == 0) return &f;
  return nullptr;
}

}  // namespace

GOptions::GOptions() { SetDefaults(); }

GOptions::~GOptions() = default;

// These are also what an unreadable file leaves. A key missing from a readable file reads as 0
// instead, except iAutosave and iFirstStart.
void GOptions::SetDefaults() {
  GameKind = 1;
  iLevel = 0;
  iGameMode = 0;
  iMaxLevelStrategy = 0;
  iMaxLevelArcade = 0;
  iSound = true;
  iMusic = true;
  iMusicVolume = 10000;
  iSoundVolume = 5000;
  iLastHiScoreRow = -1;
  iAutosave = true;
  iShowBonusInfo = true;
  iBonusInfoList.clear();
  iBonusInfoIndex = 0;
  iScore = 0;
  std::memset(iPlayerName, 0, sizeof iPlayerName);
  iFirstUse = true;
  iGameStarted = false;
  iFullscreen = true;
  iControlsShow = true;
  iReklamaShow = true;
  iResolution = 1;
  iUseCounter = 0;
  iFirstStart = true;
  iLoadSavedGame = false;
  iFinalVariant = false;
  iKeepLevel = false;
  iSpeed = 5000;
}

void GOptions::Save() {
  OPropertySet set;
  for (const StoredField& f : kWriteOrder) {
    if (std::strcmp(f.key, "iPlayerName") == 0) {
      // Only the characters before the first zero: the field may be full.
      set.SetString(f.key, std::string(iPlayerName, strnlen(iPlayerName, sizeof iPlayerName)), "");
    } else if (std::strcmp(f.key, "iFirstStart") == 0) {
      // iFirstStart is saved as 0 whatever it holds, so any Load after a save sees a later start.
      set.SetInt(f.key, 0, "", false);
    } else if (f.intField) {
      set.SetInt(f.key, this->*f.intField, "", false);
    } else {
      set.SetInt(f.key, (this->*f.boolField) ? 1 : 0, "", false);
    }
  }
  std::string text;
  set.Write(&text);
  if (!SaveEncryptedFile(kOptionsFileName, text, kOptionsKey, kFileKeyLength))
    gLog.Error("Can not write %s", kOptionsFileName);
}

bool GOptions::Load() {
  std::string text;
  if (!LoadEncryptedFile(kOptionsFileName, &text, kOptionsKey, kFileKeyLength)) {
    gLog.Write("%s can not be read: the default options apply", kOptionsFileName);
    SetDefaults();
    return false;
  }
  OPropertySet set;
  set.Parse(text.c_str());
  for (const char* key : kReadOrder) {
    const StoredField* f = FindField(key);
    int fallback = 0;
    // iAutosave falls back to the value already held. iFirstStart falls back to 1, so a file
    // without the key counts as a first start.
    if (std::strcmp(key, "iAutosave") == 0) fallback = iAutosave ? 1 : 0;
    if (std::strcmp(key, "iFirstStart") == 0) fallback = 1;
    const int value = set.GetInt(key, fallback);
    // f is found because every key of kReadOrder is listed in kWriteOrder with a pointer. A key
    // added to kReadOrder needs the same.
    if (f->intField)
      this->*f->intField = value;
    else
      this->*f->boolField = value != 0;
  }
  Bound();
  return true;
}

void GOptions::Bound() {
  // A kind without a game would leave nothing to play and no menu.
  if (GameKind != 0 && GameKind != 1) {
    gLog.Error("%s: game kind %d is unknown, the arcade kind is taken", kOptionsFileName, GameKind);
    GameKind = 1;
  }
  // Example: a stored iMusicVolume of 12000 becomes 10000 and -5 becomes 0. Levels only lose
  // negative values.
  auto within = [](int* v, int lo, int hi) { *v = *v < lo ? lo : (*v > hi ? hi : *v); };
  within(&iMusicVolume, 0, 10000);
  within(&iSoundVolume, 0, 10000);
  for (int* level : {&iLevel, &iMaxLevelStrategy, &iMaxLevelArcade}) within(level, 0, INT_MAX);
}

// Unknown names, iPlayerName among them, read as 0; bool fields read as 1 or 0.
int GOptions::GetByName(const char* name) const {
  const StoredField* f = FindField(name);
  if (!f) return 0;
  return f->intField ? this->*f->intField : ((this->*f->boolField) ? 1 : 0);
}

// Any non-zero value turns a bool field on. Int fields take the value as given, without Bound's
// limits.
bool GOptions::SetByName(const char* name, int value) {
  const StoredField* f = FindField(name);
  if (!f) return false;
  if (f->intField)
    this->*f->intField = value;
  else
    this->*f->boolField = value != 0;
  return true;
}

// Kind 0 strategy, 1 arcade. Any other kind gives null, which the caller must check before
// writing.
int* GOptions::MaxLevelOfKind(int kind) {
  if (kind == 0) return &iMaxLevelStrategy;
  if (kind == 1) return &iMaxLevelArcade;
  return nullptr;
}

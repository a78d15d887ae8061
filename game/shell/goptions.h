// GOptions: the player's settings and the little progress that outlives a
// run (best level per game kind, last score, chosen kind and level), plus a
// few values that live only while the program runs.
//
// The one record gOptions is read and written field by field by the shell and
// the screens. It is loaded from "options.dat" (in the working folder) when
// the main window is created and written back when it closes. The file is an
// enciphered property set with one flat key per stored field.
#pragma once

#include <string>

class GOptions {
 public:
  GOptions();
  ~GOptions();

  // Every field with a default gets it; the bonus-info list and the player
  // name become empty.
  void SetDefaults();
  // Writes "options.dat". A failed write is logged and otherwise silent.
  void Save();
  // Reads "options.dat". False (and the defaults) when the file is missing,
  // truncated, damaged or enciphered with another key. Missing keys and
  // unreadable values do not make it fail; values out of range are bounded
  // (see Bound).
  bool Load();
  // An unknown game kind becomes the arcade kind (1), the volumes are kept
  // within 0..10000 and the levels at 0 or above.
  void Bound();

  // The fields by their names in the options file, plus "iFinalVariant",
  // "iKeepLevel", "iLoadSavedGame", "iLastHiScoreRow" and
  // "iBonusInfoIndex". Get returns 0 and Set does nothing for another name.
  int GetByName(const char* name) const;
  bool SetByName(const char* name, int value);

  int GameKind;           // 0 strategy, 1 arcade
  int iLevel;             // level (0-based) of the next game or level change
  int iGameMode;          // 1: every new game is a sniper game
  int iMaxLevelStrategy;  // best level reached in kind 0
  int iMaxLevelArcade;    // best level reached in kind 1
  bool iSound;
  bool iMusic;
  int iMusicVolume;       // 0..10000
  int iSoundVolume;       // 0..10000
  int iLastHiScoreRow;    // not stored: row just entered, -1 none
  bool iAutosave;
  bool iShowBonusInfo;
  std::string iBonusInfoList;  // not stored: the level's hint layouts
  int iBonusInfoIndex;         // not stored: next item of the list
  int iScore;
  char iPlayerName[30];   // written only
  bool iFirstUse;
  bool iGameStarted;
  bool iFullscreen;
  bool iControlsShow;
  bool iReklamaShow;
  int iResolution;        // 0 800x600, 1 1024x768, other: no switch
  int iUseCounter;
  bool iFirstStart;       // always written as 0
  bool iLoadSavedGame;    // not stored
  bool iFinalVariant;     // not stored
  bool iKeepLevel;        // not stored
  int iSpeed;

  // The best level of a game kind (0 or 1); null for another kind.
  int* MaxLevelOfKind(int kind);
};

extern GOptions gOptions;

// The options file, in the working folder.
inline constexpr char kOptionsFileName[] = "options.dat";

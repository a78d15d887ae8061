// Keys of the enciphered data files.
//
// Every level configuration, options file, hi-score table and saved game is
// enciphered under one of these keys, so they are part of the file formats:
// changing one makes every existing file of that kind unreadable. They hide
// the files from casual editing only; anyone holding the program can read them.
#pragma once

// The level configuration "DATA/bubbles.cfg" (read only).
inline constexpr char kLevelConfigKey[] = "7KWARBEL";
// The options "options.dat" and the hi-scores "top.dat".
inline constexpr char kOptionsKey[] = "MOSPLUDE";
// The saved games "game%d.sav" and the temporary save "tmp.sav".
inline constexpr char kSavedGameKey[] = "TRAVOKIN";

inline constexpr int kFileKeyLength = 8;

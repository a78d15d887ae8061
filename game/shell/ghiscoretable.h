// GHiScoreTable: the ten best results of one game kind, and "top.dat", the
// enciphered property set (in the working folder) that holds the tables of
// both kinds. Each table reads and writes only its own kind's keys
// "top%d.name%d" and "top%d.score%d".
#pragma once

class GHiScoreTable {
 public:
  enum { kRows = 10, kNameSize = 30 };

  GHiScoreTable();

  // Every row becomes {"empty", 0}.
  void Clear();
  // Whether the score would enter the table. Mode 1 and above: higher is
  // better; below 1: lower is better. 0 never qualifies.
  bool Qualifies(int score, int mode) const;
  // Puts the result in its row and returns the row, or -1 when it does not
  // enter. A name of 30 or more characters is cut to 29 in place; an empty
  // name is stored as "Anonymous". A result that qualifies but would land
  // below the last row (a tie with it) takes the last row.
  int Insert(char* name, int score, int mode);
  // Writes this table as the given kind into "top.dat", keeping the other
  // kind's rows the file holds (lost when the file cannot be read). A failed
  // write is logged; the table is unchanged.
  void Save(int kind);
  // Fills the table from the kind's keys of "top.dat". False, with the table
  // cleared, when the file cannot be read.
  bool Load(int kind);

  char name[kRows][kNameSize];
  int score[kRows];
};

// One table per game kind (0 strategy, 1 arcade).
extern GHiScoreTable gHiScoreTables[2];

inline constexpr char kHiScoreFileName[] = "top.dat";

// The hi-score file's deciphered text, stored as "top.dat" and read by both
// tables: whatever it holds, each table keeps ten rows of names that end
// within their field, a result is inserted where it belongs, and both tables
// come back as they were after the save.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/ofilekeys.h"
#include "fuzz/player_files.h"
#include "game/shell/ghiscoretable.h"

namespace {

void CheckRows(const GHiScoreTable& t) {
  for (int i = 0; i < GHiScoreTable::kRows; ++i)
    if (strnlen(t.name[i], GHiScoreTable::kNameSize) >= GHiScoreTable::kNameSize) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_player::Prepare();
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!SaveEncryptedFile(kHiScoreFileName, text, kOptionsKey, kFileKeyLength)) return 0;
  GHiScoreTable tables[2];
  for (int kind = 0; kind < 2; ++kind) {
    tables[kind].Load(kind);
    CheckRows(tables[kind]);
  }
  // The entry screen: a result that qualifies gets a row and is there.
  char name[] = "Fuzz";
  const int score = 1 + static_cast<int>(size % 100000);
  GHiScoreTable& t = tables[size & 1];
  const bool qualifies = t.Qualifies(score, 1);
  const int row = t.Insert(name, score, 1);
  if (row < -1 || row >= GHiScoreTable::kRows) std::abort();
  if (qualifies != (row >= 0)) std::abort();
  if (row >= 0 && (t.score[row] != score || std::strcmp(t.name[row], "Fuzz") != 0)) std::abort();
  CheckRows(t);
  t.Save(static_cast<int>(size & 1));

  // Both kinds come back as they were: the saved one as written, the other
  // as it read before.
  GHiScoreTable again[2];
  for (int kind = 0; kind < 2; ++kind) {
    if (!again[kind].Load(kind)) std::abort();
    CheckRows(again[kind]);
    for (int i = 0; i < GHiScoreTable::kRows; ++i)
      if (again[kind].score[i] != tables[kind].score[i] ||
          std::strcmp(again[kind].name[i], tables[kind].name[i]) != 0)
        std::abort();
  }
  return 0;
}

#include "game/shell/ghiscoretable.h"

#include <cstring>
#include <utility>
#include <string>

#include "foundation/oencryptedfile.h"
#include "foundation/ofilekeys.h"
#include "foundation/oformat.h"
#include "foundation/olog.h"
#include "foundation/opropertyset.h"

namespace {

// A free row counts as this in the ascending order.
constexpr int kFreeRowValue = 10000000;

void CopyName(char* to, const char* from) {
  std::strncpy(to, from, GHiScoreTable::kNameSize - 1);
  to[GHiScoreTable::kNameSize - 1] = '\0';
}

std::string Key(const char* field, int kind, int row) {
  return OFormat("top%d.%s%d", kind, field, row);
}

}  // namespace

GHiScoreTable::GHiScoreTable() { Clear(); }

void GHiScoreTable::Clear() {
  std::memset(name, 0, sizeof name);
  for (int i = 0; i < kRows; ++i) {
    CopyName(name[i], "empty");
    score[i] = 0;
  }
}

bool GHiScoreTable::Qualifies(int value, int mode) const {
  if (value == 0) return false;
  const int last = score[kRows - 1];
  if (mode >= 1) return value >= last;
  return !(value > last && last != 0);
}

int GHiScoreTable::Insert(char* who, int value, int mode) {
  if (value == 0) return -1;
  if (who && std::strlen(who) >= kNameSize) who[kNameSize - 1] = '\0';
  if (!Qualifies(value, mode)) return -1;

  int p = 0;
  if (mode >= 1) {
    p = 0;
    for (int i = kRows - 1; i >= 0; --i) {
      if (score[i] >= value) {
        p = i + 1;
        break;
      }
    }
  } else {
    p = kRows;
    for (int i = 0; i < kRows; ++i) {
      const int v = score[i] == 0 ? kFreeRowValue : score[i];
      if (v >= value) {
        p = i;
        break;
      }
    }
  }
  // The table never grows past its rows: a qualifying result without a row
  // of its own takes the last one.
  if (p > kRows - 1) p = kRows - 1;

  for (int i = kRows - 1; i > p; --i) {
    std::memcpy(name[i], name[i - 1], kNameSize);
    score[i] = score[i - 1];
  }
  CopyName(name[p], (who && who[0]) ? who : "Anonymous");
  score[p] = value;
  return p;
}

void GHiScoreTable::Save(int kind) {
  // The file is written anew from the two tables as they read: the other
  // kind's rows are kept, and nothing else a damaged file held can change
  // how the rows read back.
  const int otherKind = kind == 0 ? 1 : 0;
  GHiScoreTable other;
  if (!other.Load(otherKind)) gLog.Write("%s can not be read: it is written anew", kHiScoreFileName);
  OPropertySet set;
  for (const auto& [table, k] : {std::pair<const GHiScoreTable*, int>{&other, otherKind}, {this, kind}}) {
    for (int i = 0; i < kRows; ++i) {
      set.SetString(Key("name", k, i).c_str(),
                    std::string(table->name[i], strnlen(table->name[i], kNameSize)), "");
      set.SetInt(Key("score", k, i).c_str(), table->score[i], "", false);
    }
  }
  std::string text;
  set.Write(&text);
  if (!SaveEncryptedFile(kHiScoreFileName, text, kOptionsKey, kFileKeyLength))
    gLog.Error("Can not write %s", kHiScoreFileName);
}

bool GHiScoreTable::Load(int kind) {
  std::string text;
  if (!LoadEncryptedFile(kHiScoreFileName, &text, kOptionsKey, kFileKeyLength)) {
    Clear();
    return false;
  }
  OPropertySet set;
  set.Parse(text.c_str());
  for (int i = 0; i < kRows; ++i) {
    char* stored = set.GetCString(Key("name", kind, i).c_str(), nullptr);
    std::memset(name[i], 0, kNameSize);
    CopyName(name[i], stored ? stored : "");
    delete[] stored;
    score[i] = set.GetInt(Key("score", kind, i).c_str(), 0);
  }
  return true;
}

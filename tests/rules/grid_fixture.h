// Small fields drawn as text for the grid's tests.
//
// One character per cell, row 0 first; blanks are ignored (indent the rows
// of parity 1 to see the hexagons):
//   .      empty
//   a..m   plain bubble of colour 0..12
//   W      any colour (13)      K  black (14)      #  rock
//   L M F S T D E P U X   bonus kinds 1..10 (remove line, multiply score,
//          finish level, show path, timer bomb, destroy colour, explode
//          bombs, repaint, turtle, superman), colour 0 unless set after
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "game/rules/gbonus.h"
#include "game/rules/gbubble.h"
#include "game/rules/ggrid.h"
#include "game/rules/ggridlevel.h"
#include "game/rules/gpbubble.h"
#include "platform/oplatform.h"
#include "support/rules_fakes.h"

namespace grid_test {

// The level's keys as a plain map.
class FakeLevel : public GGridLevel {
 public:
  int LevelInt(const char* suffix, int def) override {
    auto it = ints.find(suffix);
    return it == ints.end() ? def : it->second;
  }
  float LevelFloat(const char* suffix, float def) override {
    auto it = floats.find(suffix);
    return it == floats.end() ? def : it->second;
  }
  void LevelIntList(const char* suffix, std::vector<int>* out) override {
    out->clear();
    auto it = lists.find(suffix);
    if (it != lists.end()) *out = it->second;
  }
  void ReadRocks(std::vector<GBubble*>* out) override {
    for (const GPoint& p : rocks) {
      auto* r = new GRock;
      r->Init(grid);
      r->SetPosition(p.x, p.y);
      out->push_back(r);
    }
  }
  void ReadHints(std::vector<GHint*>* out) override {
    for (int i = 0; i < hintCount; ++i) out->push_back(new GHint);
  }

  GGrid* grid = nullptr;
  std::map<std::string, int> ints;
  std::map<std::string, float> floats;
  std::map<std::string, std::vector<int>> lists;
  std::vector<GPoint> rocks;
  int hintCount = 0;
};

inline int KindOfLetter(char c) {
  static const std::string kLetters = "LMFSTDEPUX";
  size_t k = kLetters.find(c);
  return k == std::string::npos ? -1 : static_cast<int>(k) + 1;
}

inline char LetterOf(const GBubble* b) {
  const int kind = b->GetKind();
  if (kind == kBubbleRock) return '#';
  if (kind >= 1 && kind <= 10) return "LMFSTDEPUX"[kind - 1];
  const int c = b->GetColor();
  if (c == kColorAny) return 'W';
  if (c == kColorBlack) return 'K';
  if (c >= 0 && c <= 12) return static_cast<char>('a' + c);
  return '?';
}

inline std::string Squeeze(const std::string& row) {
  std::string s;
  for (char c : row)
    if (c != ' ') s += c;
  return s;
}

// A grid with fakes for everything around it.
class GridTest : public ::testing::Test {
 protected:
  // A W x H field, empty.
  void Make(int w, int h) {
    grid.Init(&owner, &colors, w, h, h);
    grid.SetLevel(&level);
    level.grid = &grid;
    owner.grid = &grid;
    owner.effects = &grid;
    ResetGridCounters();
    // As after filling a level: no rows being added or removed.
    grid.Move_Down_Number = -1;
  }

  // A field drawn as rows; the height may add empty rows below.
  void Draw(const std::vector<std::string>& rows, int h = 0) {
    const int w = static_cast<int>(Squeeze(rows.at(0)).size());
    Make(w, std::max(h, static_cast<int>(rows.size())));
    for (size_t r = 0; r < rows.size(); ++r) {
      const std::string row = Squeeze(rows[r]);
      ASSERT_EQ(static_cast<int>(row.size()), w) << "row " << r;
      for (int c = 0; c < w; ++c) Put(static_cast<int>(r) * w + c, row[c]);
    }
  }

  GBubble* Put(int cell, char what) {
    GBubble* b = nullptr;
    if (what == '.') return nullptr;
    if (what == '#') {
      b = grid.MakeBubbleOfKind(kBubbleRock, kColorBlack);
    } else if (what == 'W') {
      b = grid.MakeBubbleOfKind(kBubblePlain, kColorAny);
    } else if (what == 'K') {
      b = grid.MakeBubbleOfKind(kBubblePlain, kColorBlack);
    } else if (what >= 'a' && what <= 'm') {
      b = grid.MakeBubbleOfKind(kBubblePlain, what - 'a');
    } else if (KindOfLetter(what) > 0) {
      b = grid.MakeBubbleOfKind(KindOfLetter(what), 0);
    }
    EXPECT_NE(b, nullptr) << "unknown cell letter " << what;
    if (!b) return nullptr;
    GPoint p = grid.GetCellPosition(cell);
    b->SetPosition(p.x, p.y);
    b->SetState(4);
    b->AddToScene();
    delete grid.cells[cell];
    grid.cells[cell] = b;
    return b;
  }

  // The field as rows of letters (no indent).
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int r = 0; r < grid.Field_H; ++r) {
      std::string row;
      for (int c = 0; c < grid.Field_W; ++c) {
        GBubble* b = grid.cells[r * grid.Field_W + c];
        row += b ? LetterOf(b) : '.';
      }
      rows.push_back(row);
    }
    return rows;
  }

  std::vector<int> Cells(const std::string& which) const {
    std::vector<int> out;
    for (int i = 0; i < grid.GetCellCount(); ++i) {
      GBubble* b = grid.cells[i];
      if (b && which.find(LetterOf(b)) != std::string::npos) out.push_back(i);
    }
    return out;
  }

  static std::vector<int> Sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  std::vector<int> WorkList() const { return {grid.vBornBubbles.begin(), grid.vBornBubbles.end()}; }

  // Frames until the grid rests (idle or finished); -1 when it does not.
  int RunUntilRest(int maxFrames = 400, double dt = 10.0) {
    for (int f = 1; f <= maxFrames; ++f) {
      grid.Update(dt);
      if (grid.GridState == GGrid::kIdle || grid.GridState == GGrid::kFinished) return f;
    }
    return -1;
  }

  rules_fakes::RulesFakes fakes;
  rules_fakes::FakeFieldOwner owner;
  FakeLevel level;
  std::deque<int> colors{0, 1, 2, 3};
  GGrid grid;
};

}  // namespace grid_test

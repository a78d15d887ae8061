/*
 * Checks that GGrid::Save writes a grid's state as text entries under "<prefix>.Grid." in an
 * OPropertySet, and that Load restores it on a second grid. Each test builds or draws a field on
 * the fixture's grid, saves it, makes the second grid with MakeOther, loads, and compares rows,
 * states and fields. The cases cover the exact key set and its text form, a save taken during a
 * fall, every bubble kind, float precision, a running repaint, the colour set and hints, damaged
 * or foreign stores, and long work lists.
 */
#include <climits>
#include <set>

#include "foundation/opropertyset.h"
#include "grid_fixture.h"

namespace grid_test {
namespace {

class GridSave : public GridTest {
 protected:
  // A second grid of the same size, as the game makes one before it loads.
  void MakeOther() {
    // Same width, height and Field_H0 as the saved grid; HostileStores shows that Load refuses a
    // store from a grid of another size.
    other.Init(&owner, &colors, grid.Field_W, grid.Field_H, grid.Field_H0);
    other.SetLevel(&level);
  }
  // Renders the second grid one character per cell, '.' for an empty cell, so it can be compared
  // directly with Rows() of the main grid.
  std::vector<std::string> OtherRows() const {
    std::vector<std::string> rows;
    for (int r = 0; r < other.Field_H; ++r) {
      std::string row;
      for (int c = 0; c < other.Field_W; ++c) {
        GBubble* b = other.cells[r * other.Field_W + c];
        row += b ? LetterOf(b) : '.';
      }
      rows.push_back(row);
    }
    return rows;
  }
  // Gives "<missing>" for an absent key, so a test can tell a key that was never written from one
  // written with an empty value.
  std::string Value(const std::string& key) {
    auto it = store.entries.find(key);
    return it == store.entries.end() ? "<missing>" : it->second.value;
  }

  OPropertySet store;
  GGrid other;
};

TEST_F(GridSave, KeysAndTheirForm) {
  // A field two wide and three high: cell 1 holds a plain bubble of colour 0 and cell 2 a rock;
  // the other cells stay empty.
  Draw({" . a", "# .", " . ."});
  grid.odd_flag = true;
  grid.arcade_pos_y = -2.1;
  grid.coeff_timer_bomb = 9;  // not saved
  grid.vBornBubbles = {1, 2, 2};
  grid.Save(store, "Game");

  std::set<std::string> keys;
  // Per-bubble keys are left out, and substr(10) strips the ten characters of "Game.Grid.",
  // leaving bare field names.
  for (const auto& e : store.entries)
    if (e.first.rfind("Game.Grid.bubbles.", 0) != 0) keys.insert(e.first.substr(10));
  const std::set<std::string> expected = {
      "odd_flag", "is_arcade_mode", "arcade_speed", "arcade_pos_y", "arcade_dtime", "min_speed",
      "max_speed", "turtle_speed", "axesNumber", "Field_W", "Field_H", "Field_H0",
      "NumLinesToRemove", "coeff_black", "coeff_white", "coeff_remove_lines", "coeff_double_score",
      "coeff_finish_level", "coeff_show_path", "coeff_turtle", "GridState", "AppearTime",
      "Born_Number", "Move_Down_Number", "NumDiedBubbles", "NumBangedBubbles", "MoveDown",
      "EndAnimeState", "m_line_count", "m_line_limit", "m_color_set_coef",
      "m_lines_to_change_color_set", "vBornBubbles", "RepaintColor"};
  EXPECT_EQ(keys, expected);
  // Booleans are written as "1", floats with six decimals, and the work list as its values in
  // brackets separated by spaces.
  EXPECT_EQ(Value("Game.Grid.odd_flag"), "1");
  EXPECT_EQ(Value("Game.Grid.MoveDown"), "1");
  EXPECT_EQ(Value("Game.Grid.Field_W"), "2");
  EXPECT_EQ(Value("Game.Grid.Field_H"), "3");
  EXPECT_EQ(Value("Game.Grid.GridState"), "3");
  EXPECT_EQ(Value("Game.Grid.arcade_pos_y"), "-2.100000");
  EXPECT_EQ(Value("Game.Grid.m_color_set_coef"), "-1.000000");
  EXPECT_EQ(Value("Game.Grid.vBornBubbles"), "[1 2 2]");
  // Bubble entries are keyed by cell index: cell 1 is the plain bubble, cell 2 the rock with
  // BonusID 11, and the empty cell 0 writes nothing.
  EXPECT_EQ(Value("Game.Grid.bubbles.Bubble1.BonusID"), "0");
  EXPECT_EQ(Value("Game.Grid.bubbles.Bubble1.Color"), "0");
  EXPECT_EQ(Value("Game.Grid.bubbles.Bubble2.BonusID"), "11");
  EXPECT_EQ(Value("Game.Grid.bubbles.Bubble0.BonusID"), "<missing>");
  // Entries are saved with an empty comment.
  EXPECT_EQ(store.entries["Game.Grid.Field_W"].comment, "");
}

TEST_F(GridSave, MidFallRoundTrip) {
  // Four wide, six high: the two b bubbles touch the top row, while the three d bubbles hang from
  // them, so bursting the b group leaves the d bubbles unsupported.
  Draw({" a a b b", "c . . .", " . . . .", ". . d d", " . . d .", ". . . ."});
  // At the real pace the burst animations are still running after the first update, so
  // removedBubbles holds both b bubbles when the state is saved.
  fakes.factory.pace = rules_fakes::Pace::kReal;
  // The group bursts (its bubbles still play their animation), the fall is
  // under way when the game is saved.
  grid.RemoveGroup(2);
  grid.Update(10);
  ASSERT_EQ(grid.removedBubbles.size(), 2u);
  grid.Update(10);
  ASSERT_EQ(grid.GridState, GGrid::kFall);
  // Displaced bubbles are put back on their cells by the load.
  grid.cells[14]->GetPhysical()->position.x += 0.7f;
  grid.cells[14]->SetPosition(grid.cells[14]->GetPhysical()->position.x, 1.0);
  grid.Save(store, "Game");

  MakeOther();
  ASSERT_TRUE(other.Load(store, "Game"));
  EXPECT_EQ(other.GridState, GGrid::kFall);
  EXPECT_EQ(std::vector<int>(other.vBornBubbles.begin(), other.vBornBubbles.end()), WorkList());
  EXPECT_EQ(other.AppearTime, grid.AppearTime);
  EXPECT_EQ(other.Born_Number, grid.Born_Number);
  // Bubbles that were still bursting are not carried over by the load.
  EXPECT_TRUE(other.removedBubbles.empty());
  EXPECT_EQ(OtherRows(), Rows());
  for (int i = 0; i < other.GetCellCount(); ++i) {
    GBubble* b = other.cells[i];
    if (!b) continue;
    const GPoint p = other.GetCellPosition(i);
    EXPECT_EQ(b->GetState(), 4) << i;
    EXPECT_EQ(b->x, p.x) << i;
    EXPECT_EQ(b->y, p.y) << i;
    EXPECT_FLOAT_EQ(b->GetPhysical()->position.x, static_cast<float>(p.x)) << i;
  }
  // Both continue the fall alike.
  fakes.factory.pace = rules_fakes::Pace::kInstant;
  // At the instant pace both grids finish the fall within these ten frames; they must end with
  // identical rows.
  for (int f = 0; f < 10; ++f) {
    grid.Update(10);
    other.Update(10);
  }
  EXPECT_EQ(OtherRows(), Rows());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"aa..", "c...", "....", "....", "....", "...."}));
  EXPECT_EQ(other.GridState, GGrid::kIdle);
  EXPECT_EQ(other.NumBangedBubbles, 3);
}

TEST_F(GridSave, EveryKindComesBack) {
  // Four by four, one cell per bubble kind: cell 1 is a remove-line bonus, cell 2 a multiply-score
  // bonus, cell 5 a timer bomb and cell 11 a rock.
  Draw({" a L M F", "S T D E", " P U X #", "W K . ."});
  grid.cells[1]->SetColor(2, true);
  static_cast<GTimerBomb*>(grid.cells[5])->radius = 2;
  grid.Save(store, "Game");
  MakeOther();
  ASSERT_TRUE(other.Load(store, "Game"));
  EXPECT_EQ(OtherRows(), Rows());
  EXPECT_EQ(other.cells[1]->GetColor(), 2);
  EXPECT_EQ(static_cast<GTimerBomb*>(other.cells[5])->radius, 2);
  // Each bonus knows its owner again.
  EXPECT_EQ(static_cast<GRemoveLineBonus*>(other.cells[1])->owner, &other);
  // The multiply-score bonus points at the game owner, not at the grid.
  EXPECT_EQ(static_cast<GMultiplyScoreBonus*>(other.cells[2])->owner, &owner);
  EXPECT_EQ(static_cast<GRock*>(other.cells[11])->owner, &other);
}

TEST_F(GridSave, FloatsComeBackWithSixDecimals) {
  Make(4, 3);
  grid.SetArcadeMode(true, 0.00125, 0.0035);
  grid.arcade_pos_y = -1.23456789;
  grid.turtle_speed = 1.0;
  grid.Save(store, "Game");
  MakeOther();
  ASSERT_TRUE(other.Load(store, "Game"));
  // -1.23456789 is written as "-1.234568", so only six decimals survive the round trip.
  EXPECT_NEAR(other.arcade_pos_y, -1.234568, 1e-7);
  EXPECT_NEAR(other.min_speed, 0.00125, 1e-7);
  EXPECT_NEAR(other.max_speed, 0.0035, 1e-7);
  EXPECT_TRUE(other.is_arcade_mode);
  EXPECT_EQ(other.turtle_speed, 1.0);
}

TEST_F(GridSave, RepaintGoesOnWithItsColour) {
  // Cell 1 is the repaint bonus; cells 0, 2 and 5 are the b group it touches.
  Draw({" b P b .", ". b . ."});
  grid.RepaintGroup(1, 3, false);
  grid.Save(store, "Game");
  MakeOther();
  // Set beforehand, so the test proves that Load overwrites it.
  other.RepaintColor = 5;
  ASSERT_TRUE(other.Load(store, "Game"));
  EXPECT_EQ(other.RepaintColor, 3);
  for (int f = 0; f < 5; ++f) other.Update(10);
  for (int c : {0, 2, 5}) EXPECT_EQ(other.cells[c]->GetColor(), 3) << c;
}

TEST_F(GridSave, ColourSetIsBuiltAfreshAndHintsAreDropped) {
  Make(4, 3);
  colors = {0, 1, 2, 3};
  grid.m_color_set_coef = 0.5f;
  grid.m_lines_to_change_color_set = 3;
  grid.Save(store, "Game");
  MakeOther();
  level.hintCount = 2;
  // Hints and a shoot order already present must be cleared by Load.
  other.LoadHints();
  other.shootOrderColors = {1};
  ASSERT_TRUE(other.Load(store, "Game"));
  // Half of the four colours, built again on load, while the line counter of the colour set starts
  // from zero.
  EXPECT_EQ(other.m_colors_add_vec, (std::vector<int>{0, 1}));
  EXPECT_EQ(other.m_color_set_lines, 0);
  EXPECT_TRUE(other.hints.empty());
  EXPECT_TRUE(other.shootOrderColors.empty());
  EXPECT_FALSE(other.HasShootOrder());
}

TEST_F(GridSave, HostileStores) {
  Draw({" a b", "c .", " . ."});
  grid.vBornBubbles = {1};
  grid.Save(store, "Game");

  // Another field size: refused, the field is left as it was.
  other.Init(&owner, &colors, 3, 3, 3);
  // A bubble placed before the refused load, so the test can check that the cell keeps it.
  GBubble* keep = other.MakeBubbleOfKind(kBubblePlain, 1);
  other.cells[0] = keep;
  EXPECT_FALSE(other.Load(store, "Game"));
  EXPECT_EQ(other.cells[0], keep);

  OPropertySet bad = store;
  // Indices outside the six-cell field are dropped: 9999 and -5 go, leaving {1, 2}.
  const int work[] = {1, 9999, -5, 2};
  bad.SetIntArray("Game.Grid.vBornBubbles", work, 4, "");
  bad.SetInt("Game.Grid.GridState", 42, "");
  bad.SetInt("Game.Grid.axesNumber", 1000000, "");
  bad.SetInt("Game.Grid.AppearTime", INT_MIN, "");
  bad.SetInt("Game.Grid.Move_Down_Number", INT_MIN, "");
  bad.SetInt("Game.Grid.m_lines_to_change_color_set", INT_MAX, "");
  bad.SetInt("Game.Grid.m_line_count", INT_MAX, "");
  // Cell 1 gets an unknown kind and cell 2 loses its entries; both cells stay empty after the
  // load.
  bad.SetInt("Game.Grid.bubbles.Bubble1.BonusID", 99, "");
  bad.entries.erase("Game.Grid.bubbles.Bubble2.BonusID");
  for (const char* k : {"state", "Color", "x", "y"})
    bad.entries.erase(std::string("Game.Grid.bubbles.Bubble2.") + k);
  MakeOther();
  ASSERT_TRUE(other.Load(bad, "Game"));
  EXPECT_EQ(std::vector<int>(other.vBornBubbles.begin(), other.vBornBubbles.end()),
            (std::vector<int>{1, 2}));
  EXPECT_EQ(other.GridState, GGrid::kIdle);
  EXPECT_EQ(other.axesNumber, 3);
  EXPECT_EQ(OtherRows(), (std::vector<std::string>{"a.", "..", ".."}));
  // The values at the integer limits get no check of their own; they only have to survive these
  // updates.
  for (int f = 0; f < 20; ++f) other.Update(10);
  // Whatever state a damaged save names, the grid runs on without harm.
  for (int state = 0; state <= 9; ++state) {
    SCOPED_TRACE(state);
    bad.SetInt("Game.Grid.GridState", state, "");
    // A fresh grid for each state, so no run inherits the field of the one before.
    MakeOther();
    ASSERT_TRUE(other.Load(bad, "Game"));
    for (int f = 0; f < 60; ++f) other.Update(10);
  }

  // A store without the grid at all.
  OPropertySet empty;
  MakeOther();
  EXPECT_FALSE(other.Load(empty, "Game"));
}

TEST_F(GridSave, LongWorkListsAreSavedWhole) {
  Make(4, 3);
  // k % 12 keeps every index inside the 4 by 3 field, so none is dropped on load and all 1500 must
  // survive.
  for (int k = 0; k < 1500; ++k) grid.vBornBubbles.push_back(k % 12);
  grid.Save(store, "Game");
  MakeOther();
  ASSERT_TRUE(other.Load(store, "Game"));
  EXPECT_EQ(other.vBornBubbles.size(), 1500u);
}

}  // namespace
}  // namespace grid_test

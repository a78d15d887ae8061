// GGrid: saving the field and its state machine into a saved game and
// restoring them.
#include <algorithm>
#include <string>

#include "foundation/opropertyset.h"
#include "game/rules/ggrid.h"
#include "game/rules/ggrid_links.h"

namespace {

std::string Key(const char* prefix, const char* name) {
  return std::string(prefix) + ".Grid." + name;
}

}  // namespace

void GGrid::Save(OPropertySet& store, const char* prefix) const {
  auto setInt = [&](const char* name, int v) { store.SetInt(Key(prefix, name).c_str(), v, ""); };
  auto setFloat = [&](const char* name, double v) {
    store.SetFloat(Key(prefix, name).c_str(), static_cast<float>(v), "");
  };
  setInt("odd_flag", odd_flag ? 1 : 0);
  setInt("is_arcade_mode", is_arcade_mode ? 1 : 0);
  setFloat("arcade_speed", arcade_speed);
  setFloat("arcade_pos_y", arcade_pos_y);
  setFloat("arcade_dtime", arcade_dtime);
  setFloat("min_speed", min_speed);
  setFloat("max_speed", max_speed);
  setFloat("turtle_speed", turtle_speed);
  setInt("axesNumber", axesNumber);
  setInt("Field_W", Field_W);
  setInt("Field_H", Field_H);
  setInt("Field_H0", Field_H0);
  setInt("NumLinesToRemove", NumLinesToRemove);
  setInt("coeff_black", coeff_black);
  setInt("coeff_white", coeff_white);
  setInt("coeff_remove_lines", coeff_remove_lines);
  setInt("coeff_double_score", coeff_double_score);
  setInt("coeff_finish_level", coeff_finish_level);
  setInt("coeff_show_path", coeff_show_path);
  setInt("coeff_turtle", coeff_turtle);
  setInt("GridState", GridState);
  setInt("AppearTime", AppearTime);
  setInt("Born_Number", Born_Number);
  setInt("Move_Down_Number", Move_Down_Number);
  setInt("NumDiedBubbles", NumDiedBubbles);
  setInt("NumBangedBubbles", NumBangedBubbles);
  setInt("MoveDown", MoveDown ? 1 : 0);
  setInt("EndAnimeState", EndAnimeState ? 1 : 0);
  setInt("m_line_count", m_line_count);
  setInt("m_line_limit", m_line_limit);
  setFloat("m_color_set_coef", m_color_set_coef);
  setInt("m_lines_to_change_color_set", m_lines_to_change_color_set);
  // The work list may be longer than the field (overlapping groups).
  std::vector<int> work(vBornBubbles.begin(), vBornBubbles.end());
  store.SetIntArray(Key(prefix, "vBornBubbles").c_str(), work.data(), static_cast<int>(work.size()),
                    "", ' ');
  // The colour of a running repaint, so that a game saved in the middle of
  // one repaints with the right colour when it is loaded again.
  setInt("RepaintColor", RepaintColor);

  const std::string bubbles = std::string(prefix) + ".Grid.bubbles";
  for (int i = 0; i < GetCellCount(); ++i)
    if (cells[i]) cells[i]->Save(store, bubbles.c_str(), i);
}

bool GGrid::Load(OPropertySet& store, const char* prefix) {
  // Counts from a damaged file are kept far from the ends of int, so that
  // counting on from them stays defined.
  auto getInt = [&](const char* name, int def) {
    const int v = store.GetInt(Key(prefix, name).c_str(), def);
    return std::min(std::max(v, -1000000), 1000000);
  };
  auto getFloat = [&](const char* name, float def) {
    return store.GetFloat(Key(prefix, name).c_str(), def);
  };
  // A game saved with another field size cannot be placed on this one.
  const int w = getInt("Field_W", 0), h = getInt("Field_H", 0);
  if (w != Field_W || h != Field_H) return false;

  odd_flag = getInt("odd_flag", 0) != 0;
  is_arcade_mode = getInt("is_arcade_mode", 0) != 0;
  arcade_speed = getFloat("arcade_speed", 0.0f);
  arcade_pos_y = getFloat("arcade_pos_y", 0.0f);
  arcade_dtime = getFloat("arcade_dtime", 0.0f);
  min_speed = getFloat("min_speed", 0.0f);
  max_speed = getFloat("max_speed", 0.0f);
  turtle_speed = getFloat("turtle_speed", 0.0f);
  axesNumber = getInt("axesNumber", 0);
  if (axesNumber < 1 || axesNumber > 3) axesNumber = 3;
  Field_H0 = getInt("Field_H0", 0);
  NumLinesToRemove = getInt("NumLinesToRemove", 0);
  coeff_black = getInt("coeff_black", 0);
  coeff_white = getInt("coeff_white", 0);
  coeff_remove_lines = getInt("coeff_remove_lines", 0);
  coeff_double_score = getInt("coeff_double_score", 0);
  coeff_finish_level = getInt("coeff_finish_level", 0);
  coeff_show_path = getInt("coeff_show_path", 0);
  coeff_turtle = getInt("coeff_turtle", 0);
  GridState = getInt("GridState", 0);
  // An unknown state would leave the grid stuck: it rests instead.
  if (GridState < kAppear || GridState > kRemoveTopRow) GridState = kIdle;
  AppearTime = getInt("AppearTime", 0);
  Born_Number = getInt("Born_Number", 0);
  Move_Down_Number = getInt("Move_Down_Number", 0);
  NumDiedBubbles = getInt("NumDiedBubbles", 0);
  NumBangedBubbles = getInt("NumBangedBubbles", 0);
  MoveDown = getInt("MoveDown", 0) != 0;
  EndAnimeState = getInt("EndAnimeState", 0) != 0;
  m_line_count = getInt("m_line_count", 0);
  m_line_limit = getInt("m_line_limit", 0);
  m_color_set_coef = getFloat("m_color_set_coef", -1.0f);
  m_lines_to_change_color_set = getInt("m_lines_to_change_color_set", -1);
  m_color_set_lines = m_lines_to_change_color_set + 1;
  RepaintColor = getInt("RepaintColor", RepaintColor);

  vBornBubbles.clear();
  int count = 0;
  int* work = store.GetIntArray(Key(prefix, "vBornBubbles").c_str(), &count, ' ');
  for (int k = 0; work && k < count; ++k)
    if (IsInField(work[k])) vBornBubbles.push_back(work[k]);
  delete[] work;

  // Hints and shoot orders belong to the level that was running here before.
  DeleteHints();
  hintIndex = 0;
  shootOrderColors.clear();
  shootOrderBonuses.clear();

  DeleteFieldBubbles();
  const std::string bubbles = std::string(prefix) + ".Grid.bubbles";
  for (int i = 0; i < GetCellCount(); ++i) {
    const std::string block = bubbles + ".Bubble" + std::to_string(i);
    if (!store.HasBlock(block.c_str())) continue;
    const int kind = store.GetInt((block + ".BonusID").c_str(), 0);
    GBubble* b = kind == 0 ? MakeBubbleOfKind(0, kColorBlack) : MakeBubbleOfKind(kind, 0);
    if (!b) continue;
    b->Load(store, bubbles.c_str(), i);
    b->SetColor(b->GetColor(), true);
    b->AddToScene();
    GPoint p = GetCellPosition(i);
    b->SetPosition(p.x, p.y);
    b->SetState(4);
    cells[i] = b;
  }
  CheckToCreate_m_colors_add_vec();
  return true;
}

// GGrid: saving the field and its state machine into a saved game and
// restoring them.
#include <algorithm>
#include <string>
#include <type_traits>

#include "foundation/opropertyset.h"
#include "game/rules/ggrid.h"
#include "game/rules/ggrid_links.h"

namespace {

std::string Key(const char* prefix, const char* name) {
  return std::string(prefix) + ".Grid." + name;
}

}  // namespace

template <class Self, class Visit>
void GGrid::VisitPlainFields(Self& g, Visit&& visit) {
  visit("odd_flag", g.odd_flag);
  visit("is_arcade_mode", g.is_arcade_mode);
  visit("arcade_speed", g.arcade_speed);
  visit("arcade_pos_y", g.arcade_pos_y);
  visit("arcade_dtime", g.arcade_dtime);
  visit("min_speed", g.min_speed);
  visit("max_speed", g.max_speed);
  visit("turtle_speed", g.turtle_speed);
  visit("Field_H0", g.Field_H0);
  visit("NumLinesToRemove", g.NumLinesToRemove);
  visit("coeff_black", g.coeff_black);
  visit("coeff_white", g.coeff_white);
  visit("coeff_remove_lines", g.coeff_remove_lines);
  visit("coeff_double_score", g.coeff_double_score);
  visit("coeff_finish_level", g.coeff_finish_level);
  visit("coeff_show_path", g.coeff_show_path);
  visit("coeff_turtle", g.coeff_turtle);
  visit("AppearTime", g.AppearTime);
  visit("Born_Number", g.Born_Number);
  visit("Move_Down_Number", g.Move_Down_Number);
  visit("NumDiedBubbles", g.NumDiedBubbles);
  visit("NumBangedBubbles", g.NumBangedBubbles);
  visit("MoveDown", g.MoveDown);
  visit("EndAnimeState", g.EndAnimeState);
  visit("m_line_count", g.m_line_count);
  visit("m_line_limit", g.m_line_limit);
}

void GGrid::Save(OPropertySet& store, const char* prefix) const {
  auto setInt = [&](const char* name, int v) { store.SetInt(Key(prefix, name).c_str(), v, ""); };
  auto setFloat = [&](const char* name, double v) {
    store.SetFloat(Key(prefix, name).c_str(), static_cast<float>(v), "");
  };
  VisitPlainFields(*this, [&](const char* name, const auto& v) {
    using T = std::decay_t<decltype(v)>;
    if constexpr (std::is_same_v<T, double>)
      setFloat(name, v);
    else
      setInt(name, static_cast<int>(v));
  });
  setInt("Field_W", Field_W);
  setInt("Field_H", Field_H);
  setInt("axesNumber", axesNumber);
  setInt("GridState", GridState);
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

  VisitPlainFields(*this, [&](const char* name, auto& v) {
    using T = std::decay_t<decltype(v)>;
    if constexpr (std::is_same_v<T, bool>)
      v = getInt(name, 0) != 0;
    else if constexpr (std::is_same_v<T, double>)
      v = getFloat(name, 0.0f);
    else {
      static_assert(std::is_same_v<T, int>, "a saved field is a bool, an int or a double");
      v = getInt(name, 0);
    }
  });
  axesNumber = getInt("axesNumber", 0);
  if (axesNumber < 1 || axesNumber > 3) axesNumber = 3;
  GridState = getInt("GridState", 0);
  // An unknown state would leave the grid stuck: it rests instead.
  if (GridState < kAppear || GridState > kRemoveTopRow) GridState = kIdle;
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

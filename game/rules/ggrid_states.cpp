// GGrid: the state machine, filling a level, new bubbles, new and removed
// rows and the arcade scroll.
#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/orandom.h"
#include "foundation/olog.h"
#include "game/rules/ggrid.h"
#include "game/rules/ggrid_links.h"
#include "game/rules/ggridlevel.h"
#include "game/rules/gseams.h"

namespace {
// A null level gives the default in each of these helpers.
int LevelInt(GGridLevel* level, const char* suffix, int def) {
  return level ? level->LevelInt(suffix, def) : def;
}
float LevelFloat(GGridLevel* level, const char* suffix, float def) {
  return level ? level->LevelFloat(suffix, def) : def;
}
void LevelIntList(GGridLevel* level, const char* suffix, std::vector<int>* out) {
  out->clear();
  if (level) level->LevelIntList(suffix, out);
}
}  // namespace

// ---- per frame ------------------------------------------------------------------

void GGrid::Update(double dt) {
  arcade_dtime = dt;
  if (!paused) {
    // Animate returns false on every path, so this loop runs it once per frame.
    while (Animate()) {
    }
  }
  for (int i = 0; i < GetCellCount(); ++i) {
    GBubble* b = cells[i];
    if (!b) continue;
    b->Update(dt);
    // The update may have moved things (a bomb asking to explode); look again.
    if (cells[i] != b || b->GetState() != 7) continue;
    b->RemoveFromScene();
    delete b;
    cells[i] = nullptr;
    // Takes the freed cell's index out of the work list, so that a later batch does not use it.
    vBornBubbles.erase(std::remove(vBornBubbles.begin(), vBornBubbles.end(), i), vBornBubbles.end());
  }
  // The index only advances when nothing was erased at it.
  for (size_t k = 0; k < removedBubbles.size();) {
    GBubble* b = removedBubbles[k];
    b->Update(dt);
    if (b->GetState() == 7) {
      b->RemoveFromScene();
      delete b;
      removedBubbles.erase(removedBubbles.begin() + static_cast<long>(k));
    } else {
      ++k;
    }
  }
  arcade_dtime = 0.0;
}

// First runs the tick of the current state. If that tick set EndAnimeState, the second switch
// chooses the next state.
bool GGrid::Animate() {
  switch (GridState) {
    case kAppear: TickAppear(); break;
    case kAddLine: TickAddLine(); break;
    case kClearOut: TickClearOut(); break;
    case kIdle: TickIdle(); break;
    case kMove: TickMove(); break;
    case kRemove:
    case kRemoveTopRow: TickRemove(); break;
    case kRepaint: TickRepaint(); break;
    case kFall: TickFall(); break;
    case kFinished: TickFinished(); break;
    default: break;
  }
  if (!EndAnimeState) return false;
  switch (GridState) {
    case kAppear: EnterIdle(); break;
    case kAddLine:
      // Move_Down_Number counts the rows still to add. Another move down happens only while rows
      // remain and there is room.
      if (Move_Down_Number > 0 && HasFreeRows(1)) {
        EnterMoveDown();
      } else {
        EnterFall();
        Move_Down_Number = -1;
      }
      break;
    case kClearOut: EnterFinished(); break;
    case kMove:
      if (MoveDown) {
        EnterAddLine();
      } else if (Move_Down_Number < 1) {
        EnterFall();
        NumLinesToRemove = -1;
        Move_Down_Number = -1;
        if (gSceneHooks) gSceneHooks->RemoveBonusIcon(1);
      } else {
        EnterRemoveTopRow();
      }
      break;
    case kRemove: EnterFall(); break;
    case kRepaint: EnterIdle(); break;
    case kFall:
      if (NumLinesToRemove >= 0)
        StartRemoveLines(NumLinesToRemove);
      else
        EnterIdle();
      break;
    case kRemoveTopRow: EnterMoveUp(); break;
    default: break;
  }
  return false;
}

// AppearTime is a countdown. For example, with 5, the ticks that see 5, 4, 3, 2 and 1 return
// false, and the sixth releases up to Born_Number entries from the front. Ticks that process a
// bubble set it back to 5, so batches come six ticks apart.
bool GGrid::TakeBatch(std::vector<int>* batch) {
  batch->clear();
  const int t = AppearTime--;
  if (t >= 1) return false;
  for (int k = 0; k < Born_Number && !vBornBubbles.empty(); ++k) {
    batch->push_back(vBornBubbles.front());
    vBornBubbles.pop_front();
  }
  return true;
}

// ---- ticks ------------------------------------------------------------------------

void GGrid::TickAppear() {
  // The end is only flagged on a tick that starts with an empty list, so the state lasts one tick
  // past its last batch.
  if (vBornBubbles.empty()) EndAnimeState = true;
  std::vector<int> batch;
  if (!TakeBatch(&batch)) return;
  for (int cell : batch) {
    // A cell that took a rock or another bubble in the meantime keeps it.
    if (!IsInField(cell) || cells[cell]) continue;
    cells[cell] = CreateBubbleForCell(cell, 1, false);
    AppearTime = 5;
  }
}

void GGrid::TickAddLine() {
  // Once the list is empty, this counts down from 20, the value each new bubble resets it to. The
  // state ends on the 21st such tick, one added row later.
  if (vBornBubbles.empty()) {
    const int w = gAddLineWait--;
    if (w < 1) {
      --Move_Down_Number;
      EndAnimeState = true;
      return;
    }
  }
  std::vector<int> batch;
  if (!TakeBatch(&batch)) return;
  for (int cell : batch) {
    if (!IsInField(cell) || cells[cell]) continue;
    gAddLineWait = 20;
    cells[cell] = CreateBubbleForCell(cell, 0, false);
    AppearTime = 5;
  }
}

// Ends only when the list is empty and every retired bubble has reached state 7. An empty removed
// list also counts as done.
void GGrid::TickClearOut() {
  if (vBornBubbles.empty()) {
    bool allDone = true;
    for (GBubble* b : removedBubbles)
      if (b->GetState() != 7) allDone = false;
    if (allDone) EndAnimeState = true;
  }
  std::vector<int> batch;
  if (!TakeBatch(&batch)) return;
  for (int cell : batch) {
    if (IsInField(cell) && cells[cell]) Retire(cell, 2);
    AppearTime = 5;
  }
}

// Moves each listed bubble one row, W cells, down or up. The enter functions list the leading side
// first (bottom-up for down, top-down for up), and the whole list comes as one batch. So each
// bubble usually moves into a cell that was vacated just before.
void GGrid::TickMove() {
  if (vBornBubbles.empty()) {
    EndAnimeState = true;
    return;
  }
  std::vector<int> batch;
  if (!TakeBatch(&batch)) return;
  const int W = Field_W;
  for (int cell : batch) {
    if (!HoldsMovable(cell)) continue;
    GBubble* b = cells[cell];
    cells[cell] = nullptr;
    int target = MoveDown ? cell + W : cell - W;
    bool relocated = false;
    if (!IsInField(target)) {
      // Nowhere to go inside the field: the bubble bursts.
      target = -1;
    } else if (cells[target]) {
      // A taken target sends the bubble to a random cell that CanPlaceAt accepts.
      target = RandomPlaceableCell(MoveDown ? target : cell);
      relocated = true;
    }
    // Bubbles with no place burst (state 2) and wait in removedBubbles to be deleted.
    if (target < 0 || cells[target]) {
      b->SetState(2);
      removedBubbles.push_back(b);
    } else {
      cells[target] = b;
      // A bubble sent to a cell that is not next to its old one gets its twin put into joining
      // mode.
      if (relocated && !IsNeighbour(cell, target)) {
        if (GPBubble* twin = BubbleTwin(b)) twin->SetMode(GPBubble::kJoining);
      }
    }
    AppearTime = 5;
  }
}

// Activates first so a bonus can act, for example by adding cells to the work list. A bubble is
// then removed if it is removable, if a line removal is running (Move_Down_Number >= 0), or if it
// is a timer bomb on the top row in arcade mode.
void GGrid::BurstCell(int cell) {
  GBubble* b = cells[cell];
  b->Activate();
  // Activating may have changed the field (a bonus adds to the work list
  // only); the bubble stays where it was.
  if (cells[cell] != b) return;
  const bool bombOnTop = is_arcade_mode && cell < Field_W && b->GetKind() == kBonusTimerBomb;
  if (b->IsRemovable() || Move_Down_Number >= 0 || bombOnTop) {
    Retire(cell, 2);
    ++NumDiedBubbles;
    if (game) game->AddScoreForBanged(b);
  }
}

void GGrid::TickRemove() {
  if (vBornBubbles.empty()) EndAnimeState = true;
  std::vector<int> batch;
  if (!TakeBatch(&batch)) return;
  for (int cell : batch) {
    if (!HoldsMovable(cell)) continue;
    BurstCell(cell);
    AppearTime = 5;
  }
}

void GGrid::TickFall() {
  if (vBornBubbles.empty()) EndAnimeState = true;
  std::vector<int> batch;
  if (!TakeBatch(&batch)) return;
  for (int cell : batch) {
    if (!HoldsMovable(cell)) continue;
    GBubble* b = cells[cell];
    // Falling bubbles leave with state 5, where bursting ones use 2, and score as fallen.
    Retire(cell, 5);
    ++NumBangedBubbles;
    if (game) game->AddScoreForFallen(b);
    AppearTime = 5;
  }
}

void GGrid::TickRepaint() {
  if (vBornBubbles.empty()) EndAnimeState = true;
  std::vector<int> batch;
  if (!TakeBatch(&batch)) return;
  for (int cell : batch) {
    if (!HoldsMovable(cell)) continue;
    cells[cell]->Repaint(RepaintColor);
    AppearTime = 5;
  }
}

// ---- entries ----------------------------------------------------------------------

void GGrid::Shuffle(std::deque<int>* list) {
  // Fisher–Yates shuffle: each position from the back swaps with a random index between 0 and
  // itself.
  for (int i = static_cast<int>(list->size()) - 1; i > 0; --i) {
    int j = RandomInRange(0, i);
    std::swap((*list)[i], (*list)[j]);
  }
}

// Bursts every occupied cell in random order, 15 cells per batch.
void GGrid::EnterClearOut() {
  EndAnimeState = false;
  vBornBubbles.clear();
  for (int i = 0; i < GetCellCount(); ++i)
    if (cells[i]) vBornBubbles.push_back(i);
  Shuffle(&vBornBubbles);
  AppearTime = 0;
  Born_Number = 15;
  GridState = kClearOut;
}

// Turns back on the sounds that bombs and newly created bubbles switched off.
void GGrid::EnterIdle() {
  EndAnimeState = false;
  if (gSceneHooks) gSceneHooks->RemoveBonusIcon(7);
  for (GBubble* b : cells)
    if (b) b->SetSoundEnabled(true);
  GridState = kIdle;
}

void GGrid::EnterMoveDown() {
  EndAnimeState = false;
  vBornBubbles.clear();
  // Listed from the bottom, so that TickMove moves the lowest bubbles out of the way first.
  for (int i = GetCellCount() - 1; i >= 0; --i)
    if (HoldsMovable(i)) vBornBubbles.push_back(i);
  MoveDown = true;
  AppearTime = 0;
  Born_Number = GetCellCount();
  GridState = kMove;
}

void GGrid::EnterMoveUp() {
  EndAnimeState = false;
  vBornBubbles.clear();
  // The top row is skipped because kRemoveTopRow has just emptied it.
  for (int i = Field_W; i < GetCellCount(); ++i)
    if (HoldsMovable(i)) vBornBubbles.push_back(i);
  MoveDown = false;
  AppearTime = 0;
  Born_Number = GetCellCount();
  GridState = kMove;
}

// Queues the empty top-row cells in random order. After one tick they all come in a single batch,
// and each new bubble resets the wait to 5.
void GGrid::EnterAddLine() {
  EndAnimeState = false;
  vBornBubbles.clear();
  for (int i = 0; i < Field_W && i < GetCellCount(); ++i)
    if (!cells[i]) vBornBubbles.push_back(i);
  Shuffle(&vBornBubbles);
  AppearTime = 1;
  Born_Number = GetCellCount() - 1;
  const int row = LowestRow();
  // Warns when the lowest row is three rows from the bottom, and again at the last row.
  if (row == Field_H - 3) PlayGameSound(26, false);
  if (row == Field_H - 1) PlayGameSound(26, false);
  GridState = kAddLine;
}

// Queues every top-row cell, empty ones included; TickRemove skips the empty ones. Each pass uses
// up one line.
void GGrid::EnterRemoveTopRow() {
  EndAnimeState = false;
  vBornBubbles.clear();
  for (int i = 0; i < Field_W && i < GetCellCount(); ++i) vBornBubbles.push_back(i);
  Shuffle(&vBornBubbles);
  --Move_Down_Number;
  AppearTime = 0;
  Born_Number = GetCellCount();
  GridState = kRemoveTopRow;
}

// Returns false when there is no free row. The colour deque is kept by pointer and read later by
// ChooseColor.
bool GGrid::StartAddLines(int n, std::deque<int>* colors) {
  if (!HasFreeRows(1)) return false;
  EndAnimeState = false;
  Move_Down_Number = n;
  vBornBubbles.clear();
  colorList = colors;
  EnterMoveDown();
  return true;
}

// Removes n rows. For example, n = 2: this pass makes the count 1, the move up sees 1 and removes
// again, and the count reaches 0, which leads to a fall. NumLinesToRemove -1 makes that fall end
// in idle.
void GGrid::StartRemoveLines(int n) {
  if (n < 0) return;
  EndAnimeState = false;
  Move_Down_Number = n;
  vBornBubbles.clear();
  EnterRemoveTopRow();
  NumLinesToRemove = -1;
}

// These weights are used later by CreateBubbleForCell and ChooseColor.
void GGrid::SetCoefficients(int white, int black, int remove_lines, int finish_level,
                            int double_score, int show_path, int timer_bomb, int destroy_color,
                            int explode_bombs, int turtle) {
  coeff_white = white;
  coeff_black = black;
  coeff_remove_lines = remove_lines;
  coeff_finish_level = finish_level;
  coeff_double_score = double_score;
  coeff_show_path = show_path;
  coeff_timer_bomb = timer_bomb;
  coeff_destroy_color = destroy_color;
  coeff_explode_bombs = explode_bombs;
  coeff_turtle = turtle;
}

// ---- filling a level ----------------------------------------------------------------

void GGrid::PlaceNewBubble(GBubble* b, int cell, int state) {
  b->SetState(state);
  GPoint p = GetCellPosition(cell);
  b->SetPosition(p.x, p.y);
  b->AddToScene();
  cells[cell] = b;
}

// Places the level's rocks first. A rock outside the field or on a taken cell is deleted. The
// field is then filled from level_mask_ex, else from level_mask, else from the first `lines` rows.
void GGrid::FillLevel(int lines) {
  DeleteFieldBubbles();
  m_line_count = 0;
  m_line_limit = -1;
  m_color_set_coef = -1.0f;
  m_lines_to_change_color_set = -1;
  m_color_set_lines = 0;
  LoadHints();

  std::vector<int> mask, maskEx;
  LevelIntList(level, ".level_mask", &mask);
  LevelIntList(level, ".level_mask_ex", &maskEx);
  std::vector<GBubble*> rocks;
  if (level) level->ReadRocks(&rocks);
  for (GBubble* rock : rocks) {
    if (!rock) continue;
    GPoint at = BubblePosition(rock);
    int cell = CellFromPosition(at.x, at.y);
    if (cell < 0 || cells[cell]) {
      delete rock;
      continue;
    }
    rock->AddToScene();
    GPoint p = GetCellPosition(cell);
    rock->SetPosition(p.x, p.y);
    rock->SetState(1);
    rock->SetSoundEnabled(false);
    cells[cell] = rock;
  }

  EndAnimeState = false;
  vBornBubbles.clear();
  const int n = GetCellCount();
  if (!maskEx.empty()) {
    for (int i = 0; i < n && i < static_cast<int>(maskEx.size()); ++i) {
      const int v = maskEx[i];
      if (v == 0 || cells[i]) continue;
      // Each entry is colour * 100 + code. For example, 305 gives colour 3 with code 5, which
      // becomes kind 4.
      const int color = v / 100, code = v % 100;
      GBubble* b = nullptr;
      switch (code) {
        case 0: break;
        case 1: b = MakeBubbleOfKind(0, color); break;
        case 2: case 3: case 4: case 5: case 6: case 7: case 8:
          b = MakeBubbleOfKind(code - 1, color);
          break;
        case 9: b = MakeBubbleOfKind(9, color); break;
        case 10: b = MakeBubbleOfKind(kBubbleRock, color); break;
        case 11: b = MakeBubbleOfKind(0, kColorBlack); break;
        case 12: b = MakeBubbleOfKind(0, kColorAny); break;
        default: ReportError("Incorrect bonus!"); break;
      }
      if (b) PlaceNewBubble(b, i, 1);
    }
  } else if (!mask.empty()) {
    for (int i = 0; i < n && i < static_cast<int>(mask.size()); ++i) {
      // Cells that already hold a rock keep it.
      if (cells[i]) continue;
      switch (mask[i]) {
        // Mask 1 queues a random bubble to appear, 2 places a rock and 3 places a black bubble.
        case 1: vBornBubbles.push_back(i); break;
        case 2: PlaceNewBubble(MakeBubbleOfKind(kBubbleRock, kColorBlack), i, 1); break;
        case 3: PlaceNewBubble(MakeBubbleOfKind(0, kColorBlack), i, 1); break;
        default: break;
      }
    }
  } else if (lines > 0) {
    const int last = std::min(lines, Field_H) * Field_W;
    for (int i = 0; i < last; ++i)
      if (!cells[i]) vBornBubbles.push_back(i);
  }
  // The order in which bubbles appear is random, 15 per batch, every six ticks.
  Shuffle(&vBornBubbles);
  AppearTime = 5;
  Born_Number = 15;
  Move_Down_Number = -1;
  NumBangedBubbles = 0;
  NumDiedBubbles = 0;
  NumLinesToRemove = -1;
  GridState = kAppear;

  LevelIntList(level, ".shoot_order_color", &shootOrderColors);
  LevelIntList(level, ".shoot_order_bonus", &shootOrderBonuses);
  m_line_limit = LevelInt(level, ".m_line_limit", -1);
  UpdateLineIndicator();
  m_color_set_coef = LevelFloat(level, ".m_color_set_coef", -1.0f);
  // Truncated toward zero; a value beyond any row count is as good as never.
  const float linesToChange = LevelFloat(level, ".m_lines_to_change_color_set", -1.0f);
  // For example, 2.7 gives 2 and -1.5 gives -1; anything at or below -2 becomes -1.
  m_lines_to_change_color_set =
      linesToChange >= 1e6f ? 1000000 : linesToChange > -2.0f ? static_cast<int>(linesToChange) : -1;
  m_colors_add_vec.clear();
  CheckToCreate_m_colors_add_vec();
}

// ---- new bubbles -------------------------------------------------------------------

GBubble* GGrid::CreateBubbleForCell(int cell, int state, bool fromColorSet) {
  GBubble* b = nullptr;
  // A draw below the level's bonus_coeff (out of 0..1000) makes a bonus.
  int r = RandomInRange(0, 1000);
  if (r < LevelInt(level, ".bonus_coeff", 0)) {
    const int weights[8] = {coeff_remove_lines, coeff_double_score, coeff_finish_level,
                            coeff_show_path,    coeff_timer_bomb,   coeff_destroy_color,
                            coeff_explode_bombs, coeff_turtle};
    const int kinds[8] = {1, 2, 3, 4, 5, 6, 7, 9};
    // Summed wide: the weights come from the level file.
    long long total = static_cast<long long>(LevelInt(level, ".superman_coeff", 0)) +
                      LevelInt(level, ".repaint_coeff", 0);
    for (int w : weights) total += w;
    // The total also counts the superman and repaint weights, which the walk below does not cover.
    // A draw beyond the eight weights' sum makes no bonus here and falls through to a plain
    // bubble.
    r = RandomInRange(0, static_cast<int>(std::min<long long>(total, INT_MAX - 1)));
    long long sum = 0;
    for (int k = 0; k < 8; ++k) {
      sum += weights[k];
      if (sum > r) {
        b = MakeBubbleOfKind(kinds[k], ChooseColor(kinds[k], false));
        break;
      }
    }
  }
  if (!b) b = MakeBubbleOfKind(0, ChooseColor(0, fromColorSet));
  // Bubbles made while the level appears or a line is added stay silent.
  b->SetSoundEnabled(GridState != kAppear && GridState != kAddLine);
  GPoint p = GetCellPosition(cell);
  b->SetPosition(p.x, p.y);
  b->SetState(state);
  b->SetVisible(true);
  b->AddToScene();
  return b;
}

int GGrid::ChooseColor(int kind, bool fromColorSet) {
  // For example, with coeff_black 30 and coeff_white 70, r runs over 0..100: r up to 30 gives
  // black, higher gives any colour.
  if (kind == 0 && RandomInRange(0, 1000) < LevelInt(level, ".black_white_coeff", 0)) {
    const long long both = static_cast<long long>(coeff_black) + coeff_white;
    const int r = RandomInRange(0, static_cast<int>(std::min<long long>(both, INT_MAX - 1)));
    return r > coeff_black ? kColorAny : kColorBlack;
  }
  if (fromColorSet) {
    if (m_colors_add_vec.empty()) return kColorAny;
    return m_colors_add_vec[ORand() % m_colors_add_vec.size()];
  }
  // Without colours to choose from the bubble joins any group.
  if (!colorList || colorList->empty()) return kColorAny;
  return (*colorList)[ORand() % colorList->size()];
}

// ---- arcade -------------------------------------------------------------------------

void GGrid::ComputeArcadeSpeed() {
  const int H = Field_H;
  if (H <= 0) {
    arcade_speed = min_speed;
    return;
  }
  arcade_speed = (H - LowestRow()) * ((max_speed - min_speed) / H) + min_speed;
}

void GGrid::SetArcadeMode(bool isArcade, double minSpeed, double maxSpeed) {
  is_arcade_mode = isArcade;
  // One row back, so the first row takes as long to come as every other.
  arcade_pos_y = -kRowPitch * GridDistance;
  odd_flag = false;
  min_speed = minSpeed;
  max_speed = maxSpeed;
  ComputeArcadeSpeed();
}

// Shifts both bounds by the same amount and recomputes the speed.
void GGrid::AddSpeed(double delta) {
  min_speed += delta;
  max_speed += delta;
  ComputeArcadeSpeed();
}

// Sets fallDue in both cases, so TickIdle checks for bubbles left without hold.
void GGrid::RelocateOrBurst(GBubble* b, int from, bool* fallDue) {
  const int r = RandomPlaceableCell(from);
  if (r < 0) {
    b->SetState(2);
    removedBubbles.push_back(b);
  } else {
    cells[r] = b;
    if (GPBubble* twin = BubbleTwin(b)) twin->SetMode(GPBubble::kJoining);
  }
  if (cells[from] == b) cells[from] = nullptr;
  *fallDue = true;
}

void GGrid::TickIdle() {
  // The field only scrolls in arcade mode and while no shoot order is pending.
  if (!is_arcade_mode || HasShootOrder()) return;
  const int W = Field_W, H = Field_H, N = GetCellCount();
  const double D = GridDistance, U = kLengthUnit;

  // 1. The emptier the field, the faster.
  ComputeArcadeSpeed();
  // 2. Quick add.
  const int q = LevelInt(level, ".num_quick_add", 0);
  const int m = CountBubbles();
  if (m < q && !IsEmpty()) {
    // For example, with q 20 and m 5, the speed is multiplied by 10 * sqrt(0.75), about 8.66.
    arcade_speed *= 10.0 * std::sqrt(static_cast<double>(q - m) / q);
    quickAdd = true;
  } else if (quickAdd) {
    // After a quick add, the non-joining twins lose a quarter of their velocity on each such tick.
    for (GBubble* b : cells) {
      if (!b || b->IsRock()) continue;
      GPBubble* twin = BubbleTwin(b);
      if (twin && twin->mode != GPBubble::kJoining) twin->velocity *= 0.75f;
    }
  }
  // 3. The turtle slows the field down.
  if (turtle_speed > 0.0) arcade_speed *= 0.25;
  // 4. The bubbles ride with the field, so that they stay on their cells
  // also while nothing steps the springs (a screen over the demo) and however
  // fast the field goes; the springs only hold them against pushes. A bubble
  // hopping to another cell rides along too: under a screen its hop waits,
  // and it must not stand still while the field moves through its place.
  // The speed counts cell pitches D: a row, kRowPitch * D high, comes every
  // D / arcade_speed ms.
  const double scroll = FieldVelocity().y * arcade_dtime;
  arcade_pos_y += scroll;
  for (GBubble* b : cells) {
    GPBubble* twin = b && !b->IsRock() ? BubbleTwin(b) : nullptr;
    if (!twin) continue;
    twin->position.y += static_cast<float>(scroll);
    b->y += scroll;
  }
  // 5. Rocks push the bubbles that come too close.
  bool fallDue = false;
  for (int i = 0; i < N; ++i) {
    GBubble* b = cells[i];
    if (!b || b->IsRock()) continue;
    const GPoint bp = BubblePosition(b);
    // Looks for rocks from one cell before the bubble to two rows after it.
    const int last = std::min(i + 2 * W, N - 1);
    for (int j = std::max(i - 1, 0); j <= last; ++j) {
      GBubble* rock = cells[j];
      if (!rock || !rock->IsRock()) continue;
      const GPoint rp = BubblePosition(rock);
      const double dx = rp.x - bp.x, dy = rp.y - bp.y;
      if (dx * dx + dy * dy > 3.0 * U * U) continue;
      RelocateOrBurst(b, i, &fallDue);
      break;
    }
  }
  // 6.
  UpdateLineIndicator();
  // 7. A new row scrolls in.
  if (arcade_pos_y >= -scroll) {
    // A bubble in the bottom row stops the field instead of pushing it out.
    for (int c = N - W; c < N; ++c) {
      if (HoldsMovable(c)) {
        arcade_speed = 0.0;
        return;
      }
    }
    // Past the level's line limit, the field stops and the level finishes.
    if (m_line_limit >= 0 && m_line_count > m_line_limit) {
      arcade_speed = max_speed = min_speed = 0.0;
      if (game) game->SetFinishLevel();
      return;
    }
    odd_flag = !odd_flag;
    ++m_line_count;
    CheckToCreate_m_colors_add_vec();
    // Back by one row, not to -D: a row is kRowPitch * D high, and every
    // bubble that moves down a row then keeps its place on the screen.
    // (At most 0: a field faster than a row a frame does not run away.)
    arcade_pos_y = std::min(arcade_pos_y - kRowPitch * D, 0.0);
    // From the bottom, so the cells below are vacated before the bubbles above move into them.
    for (int i = N - 1; i >= 0; --i) {
      if (!HoldsMovable(i)) continue;
      GBubble* b = cells[i];
      if (i + W < N && !cells[i + W]) {
        cells[i + W] = b;
        cells[i] = nullptr;
      } else {
        RelocateOrBurst(b, i, &fallDue);
      }
    }
    const bool fromColorSet = m_color_set_coef > 0.0f && m_lines_to_change_color_set >= 1;
    for (int c = 0; c < W && c < N; ++c) {
      if (GBubble* rock = cells[c]) {
        // A rock still standing in the top row leaves the field for good.
        rock->RemoveFromScene();
        delete rock;
        cells[c] = nullptr;
      }
      cells[c] = CreateBubbleForCell(c, 4, fromColorSet);
    }
  }
  // 8.
  arcade_dtime = 0.0;
  // 9. Bubbles below the level's line limit drop out.
  const int maxLines = game ? game->GetMaxLevelLines() : -1;
  if (maxLines > 0) {
    // First index below the level's allowed number of rows. Only bubbles in state 4 there are
    // retired.
    const long first = static_cast<long>(maxLines) * W;
    for (int i = N - 1; i >= 0 && i >= first; --i) {
      GBubble* b = cells[i];
      if (!b || b->IsRock() || b->GetState() != 4) continue;
      Retire(i, 5);
    }
  }
  // 10. Whatever lost its hold bursts.
  if (fallDue) {
    // Starts a fall, then bursts its whole list at once. The grid is left in kFall with an empty
    // list, so the next tick ends the fall.
    EnterFall();
    while (!vBornBubbles.empty()) {
      const int c = vBornBubbles.front();
      vBornBubbles.pop_front();
      if (IsInField(c) && cells[c]) Retire(c, 2);
    }
  }
  // 11. Warn when the field comes close to the bottom.
  const int row = LowestRow();
  // Each warning sounds once when the lowest row changes to that value.
  if (row != gLastLowestRow) {
    if (row == H - 3) PlayGameSound(26, false);
    if (row == H - 1) PlayGameSound(26, false);
    gLastLowestRow = row;
  }
}

// Outside arcade mode, any neighbour with a movable bubble is enough. In arcade mode, all three
// numbered checks must pass.
bool GGrid::CanPlaceAt(int cell, int from) {
  if (!IsInField(cell)) return false;
  if (!is_arcade_mode) {
    for (int axis = 0; axis < axesNumber; ++axis)
      for (int step = -1; step <= 1; step += 2)
        if (HoldsMovable(Neighbour(cell, axis, step))) return true;
    return false;
  }
  // 1. A rock next to the cell before any bubble: no.
  bool found = false;
  for (int axis = 0; axis < axesNumber && !found; ++axis) {
    for (int step = -1; step <= 1 && !found; step += 2) {
      GBubble* b = CellAt(Neighbour(cell, axis, step));
      if (!b) continue;
      if (b->IsRock()) return false;
      found = true;
    }
  }
  // 2. The bubble must keep the field in one piece.
  BackupCells();
  for (GBubble*& b : cells)
    if (b && b->IsRock()) b = nullptr;
  GBubble* moved = IsInField(from) ? cells[from] : nullptr;
  if (IsInField(from)) cells[from] = nullptr;
  cells[cell] = moved;
  // With rocks removed and the bubble moved, the fill from the cell must leave the field clear as
  // IsFieldClear judges it.
  FloodFill(cell, nullptr, true);
  const bool whole = IsFieldClear(true);
  RestoreCells();
  // 3. Keep clear of rocks where the cell will be.
  GPoint at = GetCellPosition(cell);
  // Rocks are tested against where the cell will be after one more step of the scroll.
  at.y += arcade_speed;
  const double D = GridDistance;
  const int lo = std::max(cell - 2 * Field_W, 0);
  const int hi = std::min(cell + 2 * Field_W, GetCellCount());
  for (int j = lo; j < hi; ++j) {
    GBubble* rock = cells[j];
    if (!rock || !rock->IsRock()) continue;
    const GPoint rp = BubblePosition(rock);
    const double dx = rp.x - at.x, dy = rp.y - at.y;
    if (dx * dx + dy * dy < D * D) return false;
  }
  return whole;
}

// Draws from the empty cells from the second row up to four rows above the bottom, never `from`.
// Returns -1 when none qualifies.
int GGrid::RandomPlaceableCell(int from) {
  std::vector<int> candidates;
  const int end = GetCellCount() - 4 * Field_W;
  for (int c = Field_W; c < end; ++c)
    if (!cells[c] && c != from && CanPlaceAt(c, from)) candidates.push_back(c);
  if (candidates.empty()) return -1;
  return candidates[RandomInRange(0, static_cast<int>(candidates.size()) - 1)];
}

// Keeps m_colors_add_vec as a share of the colour list. The set is rebuilt when one of its colours
// has left the list, when it is empty, or when the count passes m_lines_to_change_color_set. With
// a limit of 3, every fourth call rebuilds.
void GGrid::CheckToCreate_m_colors_add_vec() {
  if (!(m_color_set_coef > 0.0f && m_lines_to_change_color_set >= 1)) return;
  static const std::deque<int> kNoColors;
  const std::deque<int>& list = colorList ? *colorList : kNoColors;
  auto inList = [&](int c) { return std::find(list.begin(), list.end(), c) != list.end(); };
  std::vector<int>& set = m_colors_add_vec;

  bool stale = false;
  for (int c : set)
    if (!inList(c)) stale = true;
  if (stale) m_color_set_lines = 0;
  ++m_color_set_lines;
  if (m_color_set_lines <= m_lines_to_change_color_set && !set.empty() && !stale) return;

  // For example, with list {1,2,3,4}, old set {2} and coef 0.5: the new colours go to the front,
  // giving {1,3,4,2}, and keeping 4 * 0.5 = 2 leaves {1,3}.
  std::vector<int> fresh;
  for (int c : list)
    if (std::find(set.begin(), set.end(), c) == set.end()) fresh.push_back(c);
  m_color_set_lines = 0;
  set.assign(list.begin(), list.end());
  // The new colours go to the front, in list order.
  int k = -1;
  for (int f : fresh) {
    for (int j = k + 1; j < static_cast<int>(set.size()); ++j) {
      if (set[j] != f) continue;
      ++k;
      std::swap(set[k], set[j]);
      break;
    }
  }
  // The old ones behind them in a random order.
  const int old = static_cast<int>(set.size()) - (k + 1);
  if (set.size() > 1 && old > 0) {
    // One hundred random swaps among the old colours only.
    for (int t = 0; t < 100; ++t) {
      const int a = k + 1 + ORand() % old;
      const int b = k + 1 + ORand() % old;
      std::swap(set[a], set[b]);
    }
  }
  const float share = static_cast<float>(set.size()) * m_color_set_coef;
  int keep = share >= static_cast<float>(set.size()) ? static_cast<int>(set.size())
                                                     : static_cast<int>(share);
  // At least one colour always stays when the list has any.
  if (keep < 1) keep = 1;
  while (static_cast<int>(set.size()) > keep) set.pop_back();
}

void GGrid::UpdateLineIndicator() {
  GLineIndicatorHooks* indicator = gSceneHooks ? gSceneHooks->GetLineIndicator() : nullptr;
  if (!indicator) return;
  indicator->SetShown(m_line_limit >= 0);
  // For example, limit 20 and count 5 give 0.75.
  indicator->SetValue(1.0f - static_cast<float>(m_line_count) / static_cast<float>(m_line_limit));
}

// ---- hints --------------------------------------------------------------------------

void GGrid::DeleteHints() {
  for (GHint* h : hints) delete h;
  hints.clear();
}

void GGrid::LoadHints() {
  DeleteHints();
  hintIndex = 0;
  if (level) level->ReadHints(&hints);
}

// No shoot order while the game's IState is 1. Otherwise there is one as long as hints remain past
// hintIndex.
bool GGrid::HasShootOrder() const {
  if (game && game->GetIState() == 1) return false;
  return hintIndex < static_cast<int>(hints.size());
}

GHint* GGrid::GetShootOrder() const {
  if (!HasShootOrder() || hintIndex < 0) return nullptr;
  return hints[static_cast<size_t>(hintIndex)];
}

// ---- bubbles by kind ------------------------------------------------------------------

GBubble* GGrid::MakeBubbleOfKind(int kind, int color) {
  // Returns null for an unknown kind. The bonuses are given the grid or the game that their
  // effects act on.
  switch (kind) {
    case kBubblePlain: return new GBubble(color);
    case kBonusRemoveLine: {
      auto* b = new GRemoveLineBonus;
      b->Init(color, this);
      return b;
    }
    case kBonusMultiplyScore: {
      auto* b = new GMultiplyScoreBonus;
      b->Init(color, game, 2);
      return b;
    }
    case kBonusFinishLevel: {
      auto* b = new GFinishLevelBonus;
      b->Init(color, game);
      return b;
    }
    case kBonusShowPath: {
      auto* b = new GShowPathBonus;
      b->Init(color, game);
      return b;
    }
    case kBonusTimerBomb: {
      auto* b = new GTimerBomb;
      b->Init(color, this);
      return b;
    }
    case kBonusColorDestroy: {
      auto* b = new GColorDestroyBonus;
      b->Init(color, this);
      return b;
    }
    case kBonusExplodeBombs: {
      auto* b = new GExplodeBombsBonus;
      b->Init(color, this);
      return b;
    }
    case kBonusRepaint: {
      auto* b = new GRepaintBonus;
      b->Init(color);
      return b;
    }
    case kBonusTurtle: {
      auto* b = new GTurtleBonus;
      b->Init(color, game);
      return b;
    }
    case kBonusSuperman: {
      auto* b = new GSupermanBonus;
      b->Init(color);
      return b;
    }
    case kBubbleRock: {
      auto* b = new GRock;
      b->Init(this);
      return b;
    }
    default: return nullptr;
  }
}

// The text is passed as the argument to a "%s" format, not used as the format itself.
void ReportError(const char* text) { ErrorBox("%s", text); }

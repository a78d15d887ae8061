// GGrid: groups, falling bubbles, placing a shot and the bonus effects.
#include <algorithm>

#include "game/rules/ggrid.h"
#include "game/rules/ggrid_links.h"
#include "game/rules/gseams.h"

// Records each bubble's colour before copying the cell pointers, because FloodFill both empties
// cells and recolours repaint and any-colour neighbours. RestoreCells undoes both, so the two
// calls must always come as a pair around the search.
void GGrid::BackupCells() {
  for (GBubble* b : cells)
    if (b) b->RememberColor();
  cellsBackup = cells;
}

// Puts back the pointer array saved by the last BackupCells, then each bubble's remembered colour.
// Called without a matching backup, it would bring back an older snapshot.
void GGrid::RestoreCells() {
  cells = cellsBackup;
  for (GBubble* b : cells)
    if (b) b->RestoreColor();
}

// Collects the reached cells in `out` (when given) in visit order. With anyColor set, colour and
// black are ignored, so the search finds every bubble connected to the start. The search empties
// the cells it visits, so callers wrap it in BackupCells/RestoreCells.
void GGrid::FloodFill(int cell, std::vector<int>* out, bool anyColor) {
  // A depth-first search with its own stack, visiting in the same order as
  // the plain recursion would: each entry keeps the colour its search looks
  // for and the next neighbour to try. Every visit empties a cell.
  struct Visit {
    int cell;
    int color;
    int next;
  };
  std::vector<Visit> stack;
  auto enter = [&](int at) {
    if (!IsInField(at) || !cells[at]) return;
    GBubble* b = cells[at];
    // A repaint bonus searches as kColorAny, so it takes the colour of the first neighbour it
    // reaches.
    const int c = b->GetKind() == kBonusRepaint ? static_cast<int>(kColorAny) : b->GetColor();
    // A black start cell is only taken when colours do not matter; otherwise the search ends with
    // nothing found.
    if (c == kColorBlack && !anyColor) return;
    if (out) out->push_back(at);
    cells[at] = nullptr;
    stack.push_back({at, c, 0});
  };
  enter(cell);
  while (!stack.empty()) {
    Visit& v = stack.back();
    // Each axis is tried in two directions: even `next` steps -1 and odd `next` steps +1. For
    // example, next = 3 gives axis 1, step +1.
    if (v.next >= 2 * axesNumber) {
      stack.pop_back();
      continue;
    }
    const int axis = v.next / 2, step = v.next % 2 ? 1 : -1;
    ++v.next;
    const int n = Neighbour(v.cell, axis, step);
    if (n < 0) continue;
    GBubble* nb = cells[n];
    if (!nb) continue;
    if (nb->GetColor() == kColorBlack && !anyColor) continue;
    if (v.color == kColorAny) v.color = nb->GetColor();
    // Repaint bonuses and any-colour bubbles met by a coloured search take on that colour. The
    // change is not final (false), and RestoreCells undoes it after FindGroup.
    if ((nb->GetKind() == kBonusRepaint || nb->GetColor() == kColorAny) && !anyColor)
      nb->SetColor(v.color, false);
    if (nb->GetColor() != v.color && !anyColor) continue;
    enter(n);  // may move the stack: v is not used after this
  }
}

// Finds the group without changing the field: the destructive fill runs between a backup and a
// restore.
void GGrid::FindGroup(int cell, std::vector<int>* out, bool anyColor) {
  BackupCells();
  FloodFill(cell, out, anyColor);
  RestoreCells();
}

// Repeatedly fills from the highest remaining occupied cell. Each fill empties one connected
// piece. A piece with no cell in the top row (index below Field_W) has nothing holding it, so its
// cells are added to `out`. `out` is grouped by piece and is not sorted.
void GGrid::FindFalling(std::vector<int>* out) {
  BackupCells();
  // Rocks hold nothing up.
  for (GBubble*& b : cells)
    if (b && b->IsRock()) b = nullptr;
  int i = GetCellCount() - 1;
  std::vector<int> part;
  while (i >= 0) {
    if (IsFieldClear(true)) break;
    while (i >= 1 && !cells[i]) --i;
    part.clear();
    FloodFill(i, &part, true);
    if (part.empty()) break;
    bool hangs = false;
    for (int c : part)
      if (c < Field_W) hangs = true;
    if (!hangs) out->insert(out->end(), part.begin(), part.end());
  }
  RestoreCells();
}

// Returns false and leaves the bubble untouched for a null bubble, a cell outside the field or a
// taken cell.
bool GGrid::PlaceBubble(GBubble* bubble, int cell) {
  if (!bubble || !IsInField(cell) || cells[cell]) return false;
  bubble->SetVisible(true);
  cells[cell] = bubble;
  bubble->SetState(4);
  return true;
}

// The cell must hold a bubble. The bubble moves to removedBubbles, and Update deletes it once its
// state reaches 7.
void GGrid::Retire(int cell, int state) {
  GBubble* b = cells[cell];
  b->SetState(state);
  removedBubbles.push_back(b);
  cells[cell] = nullptr;
}

// AppearTime 0 with Born_Number equal to the cell count makes TickAppear-style batching hand over
// the whole group on the next tick.
void GGrid::RemoveGroup(int cell) {
  EndAnimeState = false;
  vBornBubbles.clear();
  std::vector<int> group;
  FindGroup(cell, &group, false);
  vBornBubbles.assign(group.begin(), group.end());
  AppearTime = 0;
  Born_Number = GetCellCount();
  NumDiedBubbles = 0;
  GridState = kRemove;
}

void GGrid::RemoveSingleBubble(int cell) {
  EndAnimeState = false;
  vBornBubbles.clear();
  if (IsInField(cell) && cells[cell]) vBornBubbles.push_back(cell);
  AppearTime = 0;
  Born_Number = GetCellCount();
  NumDiedBubbles = 0;
  GridState = kRemove;
}

void GGrid::EnterFall() {
  EndAnimeState = false;
  vBornBubbles.clear();
  std::vector<int> falling;
  FindFalling(&falling);
  const int n = static_cast<int>(falling.size());
  falling.erase(std::remove_if(falling.begin(), falling.end(),
                               [&](int c) { return cells[c] && cells[c]->IsRock(); }),
                falling.end());
  // When every bubble on the field falls, the drop count is set to 0 instead of the count found.
  SetBubbleDropCount(CountBubbles() <= static_cast<int>(falling.size()) ? 0 : n);
  std::sort(falling.begin(), falling.end());
  vBornBubbles.assign(falling.begin(), falling.end());
  GridState = kFall;
  NumBangedBubbles = 0;
  // AppearTime 1 holds the batch back for one tick before TakeBatch releases it.
  AppearTime = 1;
  Born_Number = GetCellCount() - 1;
}

// Works only from kIdle. It returns false, leaving the grid unchanged, when the bomb is gone or
// the colour list cannot be refreshed. The bomb's own cell is queued first.
bool GGrid::ExplodeTimerBomb(GBubble* bomb) {
  if (GridState != kIdle) return false;
  // A bomb that is no longer on the field leaves the grid as it is.
  const int cell = IndexOf(bomb);
  if (cell < 0) return false;
  if (!game || !game->RefreshColorList()) return false;
  EndAnimeState = false;
  vBornBubbles.clear();
  AppearTime = 0;
  Born_Number = GetCellCount();
  NumDiedBubbles = 0;
  vBornBubbles.push_back(cell);
  // Beyond the field's size every neighbour is outside anyway.
  const int r = std::min(std::max(TimerBombRadius(bomb), 0), std::max(Field_W, Field_H));
  for (int axis = 0; axis < axesNumber; ++axis) {
    // Walks each axis from -r to r, so it covers up to r cells on both sides. The bomb itself and
    // rocks are skipped.
    for (int d = -r; d <= r; ++d) {
      int n = Neighbour(cell, axis, d);
      if (n < 0) continue;
      GBubble* b = cells[n];
      if (!b || b == bomb || b->IsRock()) continue;
      b->SetSoundEnabled(false);
      vBornBubbles.push_back(n);
    }
  }
  GridState = kRemove;
  game->RefreshColorList();
  PlayGameSound(41, false);
  return true;
}

// Works only while a removal runs. It appends every other bubble of the bonus's colour to the
// running list. A cell can be listed twice; TickRemove skips cells that are already empty.
void GGrid::DestroyColor(GBubble* bonus) {
  if (GridState != kRemove || !bonus) return;
  const int self = IndexOf(bonus);
  const int color = bonus->GetColor();
  for (int i = 0; i < GetCellCount(); ++i)
    if (i != self && cells[i] && cells[i]->GetColor() == color) vBornBubbles.push_back(i);
}

void GGrid::ExplodeBombs(GBubble* bonus) {
  if (GridState != kRemove) return;
  const int self = IndexOf(bonus);
  for (int i = 0; i < GetCellCount(); ++i)
    if (i != self && cells[i] && cells[i]->GetKind() == kBonusTimerBomb) vBornBubbles.push_back(i);
}

// With keepList set, the group is appended to a running list instead of replacing it.
void GGrid::RepaintGroup(int cell, int color, bool keepList) {
  EndAnimeState = false;
  if (!keepList) vBornBubbles.clear();
  RepaintColor = color;
  std::vector<int> group;
  FindGroup(cell, &group, false);
  vBornBubbles.insert(vBornBubbles.end(), group.begin(), group.end());
  AppearTime = 0;
  Born_Number = GetCellCount();
  // The start cell stays in the list but is now empty, so TickRepaint skips it.
  if (!keepList && IsInField(cell) && cells[cell]) Retire(cell, 2);
  NumDiedBubbles = 0;
  GridState = kRepaint;
}

// Returns false for a shot that is not a superman bonus, or when the hit bubble stays (black, not
// removable or a rock). Returns true when the cell is empty or the bubble was removed.
bool GGrid::KnockOut(int cell, GBubble* shot) {
  if (shot && shot->GetKind() != kBonusSuperman) return false;
  if (!IsInField(cell) || !cells[cell]) return true;
  GBubble* b = cells[cell];
  if (shot) {
    GPoint p = BubblePosition(shot);
    DisturbSceneWater(p.x, p.y, 500.0);
  }
  GPoint q = BubblePosition(b);
  DisturbSceneWater(q.x, q.y, 500.0);
  b->Activate();
  if (b->GetColor() == kColorBlack || !b->IsRemovable() || b->IsRock()) return false;
  // The bonus may have moved things; take the bubble from wherever it is now.
  const int at = cells[cell] == b ? cell : IndexOf(b);
  if (at < 0) return true;
  Retire(at, 2);
  if (game) game->AddScoreForBanged(b);
  return true;
}

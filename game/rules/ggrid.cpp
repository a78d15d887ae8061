// GGrid: cells, geometry, set-up and the counters the game judges a field by.
#include "game/rules/ggrid.h"

#include <algorithm>

#include "game/rules/ggrid_links.h"

// Stores the cells of a hexagonal field and answers questions about them. Geometry maps a cell
// index to a point and back and finds neighbours on offset rows, and the counters measure how full
// the field is. Init sizes cells and cellsBackup to Field_W * Field_H, the size every scan relies
// on.
float GridDistance = 2.1f;
int gAddLineWait = 20;
int gLastLowestRow = 0;

void ResetGridCounters() {
  gAddLineWait = 20;
  gLastLowestRow = 0;
}

namespace {
// Any real squared distance is smaller, so the first empty cell scanned replaces it.
constexpr double kFarAway = 3.4028234663852886e38;  // the largest float
}  // namespace

GGrid::GGrid() = default;

GGrid::~GGrid() {
  ClearBubbles();
  cells.clear();
  cellsBackup.clear();
  DeleteHints();
}

void GGrid::Init(GFieldOwner* owner, std::deque<int>* colors, int w, int h, int h0) {
  // Bubbles are cleared while cells still has its old size, so none are left behind when it is
  // reassigned.
  ClearBubbles();
  colorList = colors;
  Field_W = std::max(w, 0);
  Field_H = std::max(h, 0);
  Field_H0 = h0;
  cells.assign(static_cast<size_t>(Field_W) * Field_H, nullptr);
  cellsBackup.assign(cells.size(), nullptr);
  game = owner;
  NumDiedBubbles = 0;
  NumBangedBubbles = 0;
  m_line_count = 0;
  m_line_limit = -1;
}

void GGrid::ClearBubbles() {
  for (GBubble*& b : cells) {
    if (!b) continue;
    b->RemoveFromScene();
    delete b;
    b = nullptr;
  }
  // Retired bubbles are deleted without RemoveFromScene, unlike field bubbles.
  for (GBubble* b : removedBubbles) delete b;
  removedBubbles.clear();
}

void GGrid::DeleteFieldBubbles() {
  for (GBubble*& b : cells) {
    if (!b) continue;
    b->RemoveFromScene();
    delete b;
    b = nullptr;
  }
}

void GGrid::AddToScene() {
  for (GBubble* b : cells)
    if (b) b->AddToScene();
}

GBubble* const& GGrid::CellAt(int cell) const {
  // A reference to this static null stays valid for any index, and being const it cannot be
  // written through.
  static GBubble* const kNoBubble = nullptr;
  if (!IsInField(cell)) return kNoBubble;
  return cells[static_cast<size_t>(cell)];
}

int GGrid::IndexOf(const GBubble* bubble) const {
  for (int i = GetCellCount() - 1; i >= 0; --i)
    if (cells[i] == bubble) return i;
  return -1;
}

// ---- geometry ---------------------------------------------------------------

GPoint GGrid::GetCellPosition(int cell) const {
  const int W = Field_W, H = Field_H;
  if (W <= 0) return GPoint();
  const double D = GridDistance;
  // Even rows sit D/2 further right than odd ones; odd_flag swaps this in arcade mode. With W = 10
  // and D = 2.1, x0 = -10.5, so cell 0 lands at x = -8.925 and cell 10 at x = -9.975.
  const int row = cell / W, col = cell % W;
  const double x0 = (-W) / 2.0 * D;
  double y0 = (-H) / 2.0 * D;
  int parity = row % 2;
  if (is_arcade_mode) {
    y0 += arcade_pos_y;
    if (odd_flag) parity = 1 - row % 2;
  }
  GPoint p;
  p.y = (row + 0.5) * D * kRowPitch + y0;
  p.x = (col + 0.25) * D - (parity - 1) * D * 0.5 + x0;
  return p;
}

int GGrid::CellFromPosition(double x, double y) const {
  const int n = GetCellCount();
  if (n <= 0) return -1;
  auto dist2 = [&](int i) {
    GPoint p = GetCellPosition(i);
    double dx = p.x - x, dy = p.y - y;
    return dx * dx + dy * dy;
  };
  int best = 0;
  double bestD = dist2(0);
  // Only a strictly smaller distance replaces the best. On a tie, cell 0 wins if it is among the
  // tied cells, otherwise the highest index does.
  for (int i = n - 1; i >= 1; --i) {
    double d = dist2(i);
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

int GGrid::NearestEmptyCell(double x, double y) const {
  // -1 when no cell is empty; ties go to the highest index.
  int best = -1;
  double bestD = kFarAway;
  for (int i = GetCellCount() - 1; i >= 0; --i) {
    if (cells[i]) continue;
    GPoint p = GetCellPosition(i);
    double dx = p.x - x, dy = p.y - y;
    double d = dx * dx + dy * dy;
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

int GGrid::CellCoordinate(int cell, int axis) const {
  if (Field_W <= 0) return 0;
  // Example with W = 10 and cell 23: axis 1 gives column 3, axis 2 gives row 2, and axis 0 gives
  // -2.
  if (axis == 1) return cell % Field_W;
  return (axis - 1) * (cell / Field_W);
}

int GGrid::Neighbour(int cell, int axis, int step) const {
  const int W = Field_W, H = Field_H;
  if (!IsInField(cell)) return -1;
  const int row = cell / W + (axis - 1) * step;
  const int col = cell % W;
  if (row < 0 || row >= H) return -1;
  int p = row % 2;
  if (is_arcade_mode && odd_flag) p = 1 - row % 2;
  int shift = step;
  // Diagonal steps shift the column by the parity p of the target row. Example, W = 10, cell 23
  // (row 2, col 3), not arcade: axis 2 step 1 reaches row 3 with p = 1 and shift 1, giving cell
  // 34; step -1 reaches row 1 with shift 0, giving cell 13.
  if (axis != 1) shift = step + p - (step >= 1 ? 1 : 0);
  const int c = col + shift;
  if (c >= W || c < 0) return -1;
  return row * W + c;
}

GPoint GGrid::NeighbourOffset(int axis) const {
  const double D = GridDistance;
  return GPoint(axis == 1 ? D : D * 0.5, (axis - 1) * D * kRowPitch);
}

bool GGrid::IsNeighbour(int a, int b) const {
  for (int axis = 0; axis < axesNumber; ++axis)
    for (int step = -1; step <= 1; step += 2)
      if (Neighbour(a, axis, step) == b) return true;
  return false;
}

GPoint GGrid::FieldVelocity() const {
  return is_arcade_mode ? GPoint(0.0, arcade_speed * kRowPitch) : GPoint();
}

void GGrid::CollectColors(std::deque<int>* out) const {
  out->clear();
  // Colours outside 0..99 are skipped, as are the any and black colours; the rest keep the order
  // of their first bubble in cells.
  bool seen[100] = {};
  for (GBubble* b : cells) {
    if (!b) continue;
    int c = b->GetColor();
    if (c == kColorAny || c == kColorBlack || c < 0 || c >= 100) continue;
    if (seen[c]) continue;
    seen[c] = true;
    out->push_back(c);
  }
}

// ---- counters -----------------------------------------------------------------

bool GGrid::HoldsMovable(int cell) const {
  GBubble* b = CellAt(cell);
  return b && !b->IsRock();
}

int GGrid::CountBubbles() const {
  int n = 0;
  for (int i = 0; i < GetCellCount(); ++i)
    if (HoldsMovable(i)) ++n;
  return n;
}

namespace {
// The highest cell index that holds a bubble other than a rock; -1 when none.
int LowestMovable(const GGrid& g) {
  for (int i = g.GetCellCount() - 1; i >= 0; --i) {
    GBubble* b = g.cells[i];
    if (b && !b->IsRock()) return i;
  }
  return -1;
}
}  // namespace

int GGrid::LowestRow() const {
  int j = LowestMovable(*this);
  return j < 0 ? 0 : j / Field_W;
}

int GGrid::FreeRowsBelow() const {
  int j = LowestMovable(*this);
  // An empty field reports Field_H - 1, and returning here keeps a zero-width field from being
  // divided by. Example: Field_H = 12, W = 10, lowest movable bubble in cell 57 (row 5) gives 12 -
  // 6 = 6.
  if (j < 0) return Field_H - 1;
  return Field_H - (j / Field_W + 1);
}

bool GGrid::HasFreeRows(int n) const {
  int maxLines = game ? game->GetMaxLevelLines() : -1;
  // A positive line cap below the field height always leaves room.
  if (maxLines > 0 && maxLines < Field_H) return true;
  int j = LowestMovable(*this);
  int row = j < 0 ? 0 : j / Field_W;
  // Example, Field_H = 12 with the lowest bubble in row 5: n = 5 gives 11 < 12, true; n = 6 gives
  // 12 < 12, false.
  return row + n + 1 < Field_H;
}

bool GGrid::IsFieldClear(bool countBlack) const {
  for (GBubble* b : cells) {
    // Rocks never count, and black bubbles count only when countBlack is set.
    if (!b || b->IsRock()) continue;
    if (!countBlack && b->GetColor() == kColorBlack) continue;
    return false;
  }
  return true;
}

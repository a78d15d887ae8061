// The scene's side of its creatures: the fish population and steering with
// what the fish see of the scene, and where the dragonfly goes next.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "foundation/orandom.h"
#include "game/rules/gbubble.h"
#include "game/rules/ggame.h"
#include "game/rules/ggrid.h"
#include "game/visuals/gvbubble.h"
#include "game/visuals/gvdragonfly.h"
#include "game/visuals/gvfish.h"
#include "game/visuals/gvisualspace.h"
#include "game/visuals/shallow_water.h"
#include "platform/sdl/osdlwindow.h"

namespace {

// A snapshot of what the fish code reads from the scene. No pointer is set here; SteerFish adds
// it.
GFishPond PondOf(GVisualSpace* scene) {
  GFishPond pond;
  pond.fieldCols = scene->m_field_cols;
  pond.fieldRows = scene->m_field_rows;
  pond.grid = scene->m_grid;
  pond.water = &gShallowWater;
  pond.waterCols = scene->m_water_cols;
  pond.waterRows = scene->m_water_rows;
  return pond;
}

}  // namespace

void GVisualSpace::SetFishCount(int n) { SetFishPopulation(m_fish, &m_fish_count, n, PondOf(this)); }

bool GVisualSpace::IsFishSpotFree(int fishIndex, const OVector3& from, const OVector3& point, GGrid* grid,
                                  float maxX, float maxY) {
  return FishSpotFree(m_fish, fishIndex, from, point, grid, maxX, maxY);
}

void GVisualSpace::SteerFish(float dtMs) {
  GFishPond pond = PondOf(this);
  // The pointer in the window (the window with the mouse), mapped to the field.
  int x = 0, y = 0;
  // The pointer is used only while some window has mouse focus. Window coordinates go to picture
  // coordinates, then to field coordinates.
  if (SDL_GetMouseFocus()) {
    SDL_GetMouseState(&x, &y);
    platform::WindowToPicture(platform::MainNativeWindow(), &x, &y);
    pond.pointer = ScreenToField(x, y);
    pond.hasPointer = true;
  }
  SteerFishes(m_fish, dtMs, pond);
}

void GVisualSpace::CheckDragonFlyTarget() {
  CheckDragonFlyRetarget(m_dragonfly.get(), m_bubbles, m_field_cols, m_field_rows);
}

void GVisualSpace::PokeDragonFly() { PokeDragonFlyAway(m_dragonfly.get(), m_bubbles, m_field_cols, m_field_rows); }

// ---- where the scene sends it ----------------------------------------------

GDragonFlyPicks gDragonFlyPicks;

namespace {

// Distances below are in field units.
constexpr float kUnit = 1.0f;

// Resting, non-rock bubbles of the game's grid: with more than five, one of
// them at random; else none (-1).
int ChooseTargetCell(GGame* game) {
  GGrid* grid = game ? game->GetGrid() : nullptr;
  if (!grid) return -1;
  std::vector<int> cells;
  for (int c = 0; c < grid->GetCellCount(); ++c) {
    const GBubble* b = grid->CellAt(c);
    if (b && b->GetState() == 4 && b->GetKind() != kBubbleRock) cells.push_back(c);
  }
  if (cells.size() <= 5) return -1;
  return cells[static_cast<size_t>(CosmeticRandomInRange(0, static_cast<int>(cells.size()) - 1))];
}

// A bubble visual the dragonfly may fly to.
bool Reachable(const GVBubble* v) { return v && v->m_kind != kBubbleRock && v->m_model && v->m_model->visible; }

void LaunchToBubble(GVDragonFly* fly, const GVBubble* v) {
  const OVector3 p = v->m_model->GetPosition();
  // The bubble's height is dropped: the fly always aims at z = -kUnit. A new target cell is chosen
  // only when the fly has a game.
  fly->Launch(OVector3(p.x, p.y, -kUnit));
  if (fly->game) fly->targetCell = ChooseTargetCell(fly->game);
}

// One of the four diagonal corners beyond the field.
void LaunchToCorner(GVDragonFly* fly, int fieldCols, int fieldRows) {
  // Zeros become 1, so each coordinate ends as -1 or 1. The corner lies max(cols, rows) + 5 units
  // out on both axes: an 8 by 12 field sends the fly to (±17, ±17).
  int y = CosmeticRandomInRange(-1, 1);
  int x = CosmeticRandomInRange(-1, 1);
  if (y == 0) y = 1;
  if (x == 0) x = 1;
  const float reach = static_cast<float>(std::max(fieldCols, fieldRows) + 5);
  fly->Launch(OVector3(static_cast<float>(x), static_cast<float>(y), 0.0f) * reach);
}

}  // namespace

// near means within about 0.35 units of some bubble (0.125 is that distance squared); landed means
// within about 1.41 units of a bubble whose state is not 0, and the scan stops at the first such
// bubble. The fly retargets when it has landed, or when it is perched and either no bubble is near
// or its timer has run out.
void CheckDragonFlyRetarget(GVDragonFly* fly, const std::vector<GVBubble*>& bubbles, int fieldCols,
                            int fieldRows) {
  if (!fly) return;
  const OVector3 at = fly->GetPosition();
  bool near = false, landed = false;
  for (const GVBubble* v : bubbles) {
    if (!v || !v->m_model) continue;
    const OVector3 p = v->m_model->GetPosition();
    const float d2 = (p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y);
    if (d2 < 0.125f * kUnit * kUnit) near = true;
    if (d2 <= 2.0f * kUnit * kUnit && v->m_state != 0) {
      landed = true;
      break;
    }
  }
  const bool retarget = landed || (fly->state == GVDragonFly::kPerched && (!near || fly->timer < 0.0));
  if (!retarget) return;
  const int count = static_cast<int>(bubbles.size());
  // k is checked against the list before use, so an empty list, or a k outside the list, picks no
  // bubble.
  const int k = static_cast<int>(CosmeticRandomRange(0.0f, static_cast<float>(count - 1)));
  GDragonFlyPicks& s = gDragonFlyPicks;
  // gDragonFlyPicks is one global count shared by every caller. Tracing picks at each retarget: 0
  // to 9 fly to a random bubble (if at least 3 exist and it is reachable), 10 flies to a corner
  // and sets away, 11 to 100 do nothing, 101 clears both and ends at 1. With fewer than 3 bubbles
  // the corner branch comes early.
  if (s.picks < 10 && count >= 3) {
    const GVBubble* v = k >= 0 && k < count ? bubbles[static_cast<size_t>(k)] : nullptr;
    if (Reachable(v)) LaunchToBubble(fly, v);
  } else if (!s.away) {
    LaunchToCorner(fly, fieldCols, fieldRows);
    fly->targetCell = -1;
    s.away = true;
  } else if (s.picks > 100) {
    s.picks = 0;
    s.away = false;
  }
  s.picks += 1;
}

// Fewer than three bubbles, or a rock, hidden or model-less pick, sends the fly to a corner
// instead. Unlike the retarget path, this leaves gDragonFlyPicks and targetCell untouched on the
// corner flight.
void PokeDragonFlyAway(GVDragonFly* fly, const std::vector<GVBubble*>& bubbles, int fieldCols, int fieldRows) {
  if (!fly) return;
  const int count = static_cast<int>(bubbles.size());
  const GVBubble* v = nullptr;
  if (count >= 3) v = bubbles[static_cast<size_t>(CosmeticRandomInRange(0, count - 1))];
  if (Reachable(v))
    LaunchToBubble(fly, v);
  else
    LaunchToCorner(fly, fieldCols, fieldRows);
}

// The scene's side of its creatures: the fish population and steering with
// what the fish see of the scene, and where the dragonfly goes next.
#include <SDL.h>

#include "game/visuals/gvfish.h"
#include "game/visuals/gvisualspace.h"
#include "game/visuals/shallow_water.h"

namespace {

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
  if (SDL_GetMouseFocus()) {
    SDL_GetMouseState(&x, &y);
    pond.pointer = ScreenToField(x, y);
    pond.hasPointer = true;
  }
  SteerFishes(m_fish, dtMs, pond);
}

/*
 * Runs the fish. SetFishPopulation queues new fish past the top of the field with growing delays,
 * or marks surplus fish as leaving. SteerFishes moves each fish every frame. A fish with zero
 * heading rests along the water normal beneath it. A moving fish advances by heading × dt, speeds
 * up fourfold while the pointer is within a cell, and on the field turns whenever the point 800 ms
 * ahead is blocked. Once past the top edge, its delay runs down; then it returns at the top with a
 * new look, or is erased if it is leaving.
 */
#include "game/visuals/gvfish.h"

#include <cmath>
#include <cstdint>

#include "foundation/orandom.h"
#include "game/rules/gbubble.h"
#include "game/rules/ggrid.h"
#include "game/visuals/gresources.h"
#include "game/visuals/shallow_water.h"

namespace {

constexpr float kUnit = 1.0f;

float CellSize() { return GridDistance; }

// trunc toward zero; -1 for anything that is no int (the water ignores it).
int TruncIndex(double v) {
  // The negated range test also rejects NaN, since every comparison with NaN is false. A double of
  // 3e9, for example, gives -1 rather than an out-of-range cast.
  if (!(v > -2147483648.0 && v < 2147483647.0)) return -1;
  return static_cast<int>(v);
}

bool Finite(const OVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool RockAt(GGrid* grid, float x, float y) {
  if (!grid) return false;
  // Only a cell that holds a bubble reporting IsRock blocks the way.
  const GBubble* b = grid->CellAt(grid->CellFromPosition(x, y));
  return b && b->IsRock();
}

// A new look for a fish: a random kind's model, animations looping from a
// random phase.
void NewLook(GVFish* f) {
  f->kind = CosmeticRandomInRange(0, 5);
  // CopyFrom replaces the fish's contents with the chosen kind's resource model.
  ORefPtr<OModel> source = gResources.GetModel(static_cast<short>(kModelFishFirst + f->kind));
  f->CopyFrom(source.get());
}

}  // namespace

GVFish::GVFish() = default;
GVFish::~GVFish() = default;

void GVFish::Reset(const float* cols, const float* rows) {
  (void)cols;
  const float d = CellSize();
  SetPosition(OVector3(-0.5f * d, *rows * 0.5f * d, 2.0f));
  heading.Set(0.0f, -0.001f, 0.0f);
  leaving = false;
  boosted = false;
}

// The horizontal direction becomes column 0 and world up column 2. Column 1 is z × x, which
// completes the frame. A direction with no horizontal part leaves the matrix as it is.
void SetHeading(GVFish* fish, const OVector3& direction) {
  if (!fish || (direction.x == 0.0f && direction.y == 0.0f)) return;
  OVector3 x(direction.x, direction.y, 0.0f);
  x.Normalize();
  const OVector3 z(0.0f, 0.0f, 1.0f);
  fish->matrix.SetColumn(0, x);
  fish->matrix.SetColumn(2, z);
  fish->matrix.SetColumn(1, CrossProduct(z, x));
}

void SetHeading(GVFish* fish, const float* direction) {
  if (direction) SetHeading(fish, OVector3(direction[0], direction[1], direction[2]));
}

void SetFishPopulation(GFishList& fish, int* wanted, int n, const GFishPond& pond) {
  // A negative count is treated as 0.
  if (n < 0) n = 0;
  const int count = static_cast<int>(fish.size());
  const float cols = static_cast<float>(pond.fieldCols);
  const float rows = static_cast<float>(pond.fieldRows);
  if (n > count) {
    // New fish start at a random x in [-cols, -0.85·cols] and are spaced 4 to 5 cells apart. Each
    // waits at y = rows + 50, and fish i waits (i+1) times 1000 to 2000 ms, so the third new fish
    // waits 3000 to 6000 ms.
    float x0 = CosmeticRandomRange(-cols, -0.85f * cols);
    for (int i = 0; count + i < n; ++i) {
      ORefPtr<GVFish> f(new GVFish);
      NewLook(f.get());
      f->Reset(&cols, &rows);
      f->delay = CosmeticRandomRange(1000.0f, 2000.0f) * (i + 1);
      OVector3 p = f->GetPosition();
      p.y = rows + 50.0f;
      p.x = x0;
      f->SetPosition(p);
      f->PlayAnimations(CosmeticRandomRange(0.0f, 1.0f), -1.0f, -1.0f);
      x0 += CosmeticRandomRange(4.0f, 5.0f) * CellSize();
      fish.push_back(f);
      SetHeading(f.get(), -f->heading);
    }
  } else if (n < count) {
    // Surplus fish are marked from the front: with 5 fish and n = 3, fish 0 and 1 leave. They are
    // erased only later in SteerFishes.
    for (int i = 0; i < count - n; ++i) fish[static_cast<size_t>(i)]->leaving = true;
  }
  if (wanted) *wanted = n;
}

bool FishSpotFree(const GFishList& fish, int k, const OVector3& from, const OVector3& p, GGrid* grid,
                  float maxX, float maxY) {
  // Only x and the lower y are bounded, so points past the top edge stay reachable and fish can
  // swim off. The midpoint check keeps a fish from cutting through a rock between here and p.
  if (!Finite(p)) return false;
  if (std::fabs(p.x) > maxX || p.y < -maxY) return false;
  if (RockAt(grid, p.x, p.y)) return false;
  if (RockAt(grid, (p.x + from.x) / 2.0f, (p.y + from.y) / 2.0f)) return false;
  // Slot k (the fish itself) and null slots are skipped.
  for (size_t j = 0; j < fish.size(); ++j) {
    if (static_cast<int>(j) == k || !fish[j]) continue;
    if ((p - fish[j]->GetPosition()).LengthSquared() <= 2.0f * kUnit * kUnit) return false;
  }
  return true;
}

void SteerFishes(GFishList& fish, float dt, const GFishPond& pond) {
  const float d = CellSize();
  const float cols = static_cast<float>(pond.fieldCols);
  const float rows = static_cast<float>(pond.fieldRows);
  // The water's extent is slightly larger than the field. Positions map onto the water grid
  // through it: x = 0 gives (w/2)/w·64 = column 32.
  const double w = (pond.fieldCols + 2.3) * d;
  const double h = (pond.fieldRows + 3.55) * d;
  const float ex = cols * 0.5f * d;
  const float ey = rows * 0.5f * d;
  // k advances by hand because erase shifts the next fish into slot k.
  for (size_t k = 0; k < fish.size();) {
    GVFish* f = fish[k].get();
    if (!f) {
      ++k;
      continue;
    }
    OVector3 pos = f->GetPosition();
    if (f->heading == 0.0f) {
      // Resting: lie along the water's normal.
      OVector3 n(0.0f, 0.0f, 1.0f);
      if (pond.water) {
        const int i = TruncIndex((pos.x + w / 2) / w * pond.waterCols);
        const int j = TruncIndex((pos.y + h / 2) / h * pond.waterRows);
        pond.water->GetNormal(&n, static_cast<unsigned>(i), static_cast<unsigned>(j));
      }
      const OVector3 to = pos + n;
      const OVector3 y = f->GetAxis(1);
      f->RotateToward(to.x, to.y, to.z, y.x, y.y, y.z);
      // A resting fish animates at a tenth of the frame time.
      f->Update(dt * 0.1f);
      ++k;
      continue;
    }
    // Animation speed follows swim speed: at the base 0.001 units per ms, the factor is
    // 1000·0.001/2.5 = 0.4 of dt.
    f->Update(dt * 1000.0f * f->heading.Length() / 2.5f);
    pos += f->heading * dt;
    f->SetPosition(pos);

    // Fright: the pointer within a cell of the fish.
    const bool near = pond.hasPointer && std::fabs(pond.pointer.x - pos.x) <= d &&
                      std::fabs(pond.pointer.y - pos.y) <= d;
    // The boosted flag makes the ×4 apply once on entry and the ×0.25 undo it once on exit,
    // instead of compounding every frame.
    if (near) {
      if (!f->boosted) {
        f->heading *= 4.0f;
        f->boosted = true;
      }
    } else if (f->boosted) {
      f->heading *= 0.25f;
      f->boosted = false;
    }

    if (pos.y <= ey) {
      // The fish looks 800 ms ahead. Even a free way turns at random with chance dt·0.0025 per
      // step: 4 % at 16 ms.
      OVector3 p = pos + f->heading * 800.0f;
      if (FishSpotFree(fish, static_cast<int>(k), pos, p, pond.grid, ex, ey) &&
          CosmeticRandom01() >= dt * 0.0025f) {
        ++k;
        continue;
      }
      // Turn, alternating sides with doubling angles, until the way is free;
      // after 255 tries start over. The angle is kept in double and reduced
      // to one turn, so its growth never overflows.
      double a = (CosmeticRandom01() - 0.5) * (dt * 0.001);
      uint8_t tries = 0;
      for (;;) {
        --tries;
        if (tries == 0) {
          f->Reset(&cols, &rows);
          break;
        }
        a *= -2.0;
        const double r = std::fmod(a, 6.283185307179586);
        const float c = static_cast<float>(std::cos(r));
        const float s = static_cast<float>(std::sin(r));
        const OVector3 hd = f->heading;
        // The heading rotates by r in the xy-plane, and its z is kept.
        f->heading.Set(c * hd.x + s * hd.y, c * hd.y - s * hd.x, hd.z);
        p = pos + f->heading * 800.0f;
        if (FishSpotFree(fish, static_cast<int>(k), pos, p, pond.grid, ex, ey)) break;
      }
      // As on creation, the X axis is set against the heading.
      SetHeading(f, -f->heading);
      ++k;
      continue;
    }

    // Off the field at the top.
    f->delay -= dt;
    // The delay only runs past the top edge. A returning fish reappears at the top edge, heading
    // down, and waits 3000 to 4000 ms before its next return.
    if (f->delay < 0.0) {
      if (!f->leaving) {
        const float z = pos.z;
        NewLook(f);
        f->SetPosition(OVector3(CosmeticRandomRange(-ex, ex), ey, z));
        f->heading.Set(0.0f, -0.001f, 0.0f);
        f->PlayAnimations(CosmeticRandomRange(0.0f, 1.0f), -1.0f, -1.0f);
        SetHeading(f, -f->heading);
        f->delay = CosmeticRandomRange(3000.0f, 4000.0f);
      } else {
        // k is not advanced: the next fish now sits at slot k.
        fish.erase(fish.begin() + static_cast<long>(k));
        continue;
      }
    }
    ++k;
  }
}

/*
 * Computes a shot's flight in advance and runs the soft field each frame. Shoot aims the shot twin
 * and ComputePath builds its straight legs: SweepBubbles casts the direction against rocks and
 * drifting bubbles, and failing a hit the nearest wall ends the leg, reflecting walls turning it
 * while the point budget lasts. Step moves joining twins, splits the frame into sub-steps, sets
 * the shared factors for their length, and per sub-step rebuilds spring forces, runs StepShot
 * along the path from nextPoint, then integrates, squashes and damps each settled twin. Target
 * cells are found after undoing the field's drift over the travel time.
 */
#include "game/rules/gphysicalspace.h"

#include <algorithm>
#include <cmath>

#include "game/rules/gbubble.h"
#include "game/rules/ggrid.h"
#include "game/rules/gpbubble.h"
#include "game/rules/gsounds.h"

namespace {
// Start value of every nearest-so-far search.
constexpr float kLargestFloat = 3.4028235e38f;
// The default cell distance: the reach of the path and of the superman shot
// do not follow the level's pitch.
constexpr float kDefaultPitch = 2.1f;
constexpr float kSquashCap = 0.20000005f;

OVector3 Flat(const GPoint& p) { return OVector3(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f); }
}  // namespace

// A null wall array forces the count to 0 and a negative count reads as 0, so the wall loops never
// index a missing array.
GPhysicalSpace::GPhysicalSpace(GGrid* g, const GWall* w, int count)
    : walls(w), grid(g), wallCount(w ? std::max(count, 0) : 0) {}

OVector3 GPhysicalSpace::FieldVelocity() const {
  if (!grid) return OVector3();
  return Flat(grid->FieldVelocity());
}

OVector3 GPhysicalSpace::CellPoint(int cell) const { return Flat(grid->GetCellPosition(cell)); }

// Null for an empty cell, a rock, a bubble without a twin, or a twin still joining; only settled
// twins get springs, pushes and integration.
GPBubble* GPhysicalSpace::SettledTwin(int cell) const {
  GBubble* b = grid->CellAt(cell);
  if (!b || b->IsRock()) return nullptr;
  GPBubble* m = b->GetPhysical();
  return m && m->mode == GPBubble::kSettled ? m : nullptr;
}

// ---- the path ---------------------------------------------------------------------

int GPhysicalSpace::Shoot(double ax, double ay, double t) {
  if (shot && shot->GetPhysical()) {
    GPBubble* m = shot->GetPhysical();
    // Aiming at (3, 4) from the origin gives (3, 4) * 0.05 / 5 = (0.03, 0.04). An aim point on the
    // shot leaves the velocity zero, and ComputePath then meets no bubble and no wall and returns
    // -1.
    OVector3 v = OVector3(static_cast<float>(ax), static_cast<float>(ay), 0.0f) - m->position;
    if (!(v == 0.0f)) v *= kShotSpeed / v.Length();
    m->velocity = v;
  }
  passedPoints = 0;
  return ComputePath(t);
}

int GPhysicalSpace::PathEndCell() const {
  if (path.empty() || !grid) return -1;
  return grid->NearestEmptyCell(path.back().x, path.back().y);
}

int GPhysicalSpace::ComputePath(double t) {
  if (!shot || !shot->GetPhysical() || !grid) return -1;
  GPBubble* m = shot->GetPhysical();
  const bool superman = shot->IsSuperman();
  // t narrows both margins: at t = 0 the shot's centre stops 0.8 from a wall and meets a bubble
  // within 2.1; at t = 1 these are 0.5 and 1.05.
  const float rW = static_cast<float>(0.8 - 0.3 * t);
  const float reach = static_cast<float>(kDefaultPitch - 1.05 * t);
  const OVector3 fv = FieldVelocity();

  path.clear();
  path.push_back(m->position);
  OVector3 dir = m->velocity;
  double travelled = 0.0;
  target = SweepBubbles(&dir, reach, &travelled, superman);
  // The path's first point is the shot itself, so StepShot heads for the point after it.
  nextPoint = 1;
  while (target == -1) {
    const OVector3 p = path.back();
    int best = -1;
    float bestLen2 = 0.0f;
    OVector3 bestHit;
    // Walls are tried from the last down and an equal distance does not replace the best, so the
    // higher index wins a tie.
    for (int w = wallCount - 1; w >= 0; --w) {
      const GWall& wall = walls[w];
      if (wall.type == GWall::kIgnored) continue;
      const OVector3 n = Flat(wall.normal);
      const float dn = DotProduct(dir, n);
      if (dn == 0.0f) continue;
      OVector3 rel(static_cast<float>(wall.point.x) - p.x, static_cast<float>(wall.point.y) - p.y, 0.0f);
      // Keeps only walls the leg moves toward: the sign of rel·n must match that of dn.
      if (DotProduct(rel, n) * dn < 0.0f) continue;
      // Shifts the wall line by rW toward the shot, so the leg ends with the centre rW from the
      // wall.
      rel -= n * ((dn > 0.0f ? 1.0f : -1.0f) * rW);
      const float k = DotProduct(rel, n) / dn;
      const OVector3 hit = dir * k;
      if (best < 0 || hit.LengthSquared() < bestLen2) {
        best = w;
        bestLen2 = hit.LengthSquared();
        bestHit = hit;
      }
    }
    // No wall ahead: -1 comes back and path keeps the legs found so far.
    if (best < 0) return -1;
    // Travel time in ms: a leg of 0.5 at 0.05 per ms adds 10.
    travelled += bestHit.Length() / kShotSpeed;
    const OVector3 end = p + bestHit;
    path.push_back(end);
    const GWall& wall = walls[best];
    if (wall.type == GWall::kReflect && !superman &&
        static_cast<int>(path.size()) + passedPoints <= kMaxPathPoints) {
      const OVector3 n = Flat(wall.normal);
      // Mirrors dir about the wall; dividing by |n|^2 keeps this right for a normal that is not
      // unit length.
      dir -= n * (2.0f * DotProduct(n, dir) / n.LengthSquared());
      target = SweepBubbles(&dir, reach, &travelled, false);
    } else {
      // Cells drift by fv per ms, so removing the drift over the travel time gives the point in
      // the grid's own frame.
      const OVector3 at = end - fv * static_cast<float>(travelled);
      target = grid->NearestEmptyCell(at.x, at.y);
      // The path ends here whatever was found: a full field has no cell to
      // take the shot, and trying again from the same point would never end.
      break;
    }
  }
  return target;
}

int GPhysicalSpace::SweepBubbles(OVector3* dirp, float reach, double* travelled, bool superman) {
  OVector3& dir = *dirp;
  const OVector3 fv = FieldVelocity();
  const float reach2 = reach * reach;
  for (;;) {
    const OVector3 p = path.back();
    // Plain bubbles drift with the field and are swept with the relative velocity; rocks are swept
    // with dir against their twins' positions.
    const OVector3 rel = dir - fv;
    // A shot that does not move meets nothing.
    if (dir == 0.0f) return -1;
    const float iD = 1.0f / dir.LengthSquared();
    const bool relMoves = !(rel == 0.0f);
    const float iR = relMoves ? 1.0f / rel.LengthSquared() : 0.0f;
    float best = kLargestFloat;
    GBubble* hit = nullptr;
    OVector3 hitD;
    for (int i = grid->GetCellCount() - 1; i >= 0; --i) {
      GBubble* b = grid->cells[i];
      if (!b) continue;
      OVector3 d;
      if (b->IsRock()) {
        if (!b->GetPhysical()) continue;
        const OVector3 q = b->GetPhysical()->position - p;
        const float pr = DotProduct(q, dir);
        if (pr < 0.0f) continue;
        const OVector3 foot = dir * (pr * iD);
        // h is reach squared less the squared miss distance: reach 2.1 and a miss of 1 give 4.41 -
        // 1 = 3.41; h <= 0 means the ray stays out of reach.
        const float h = reach2 - (q - foot).LengthSquared();
        if (h <= 0.0f) continue;
        // Backs off from the closest approach to where the distance first equals reach.
        d = foot - dir * std::sqrt(h * iD);
      } else {
        // A superman shot passes through plain bubbles; a zero relative velocity would never close
        // on them.
        if (superman || !relMoves) continue;
        const OVector3 c = CellPoint(i) + fv * static_cast<float>(*travelled);
        const OVector3 q = c - p;
        const float pr = DotProduct(q, rel);
        if (pr < 0.0f) continue;
        const OVector3 foot = rel * (pr * iR);
        const float h = reach2 - (q - foot).LengthSquared();
        if (h <= 0.0f) continue;
        d = foot - rel * std::sqrt(h * iR);
      }
      if (d.LengthSquared() < best) {
        best = d.LengthSquared();
        hitD = d;
        hit = b;
      }
    }
    if (!hit) return -1;
    *travelled += std::sqrt(hitD.LengthSquared() * (hit->IsRock() ? iD : iR));
    const OVector3 contact = p + hitD;
    path.push_back(contact);
    const OVector3 at = contact - fv * static_cast<float>(*travelled);
    if (superman) return grid->NearestEmptyCell(at.x, at.y);
    // A rock within the budget reflects dir about the line from the contact to its centre and the
    // sweep goes on from the contact.
    if (hit->IsRock() && static_cast<int>(path.size()) + passedPoints <= kMaxPathPoints) {
      const OVector3 n = hit->GetPhysical()->position - contact;
      const float n2 = n.LengthSquared();
      if (n2 > 0.0f) dir -= n * (2.0f * DotProduct(n, dir) / n2);
      continue;
    }
    return grid->NearestEmptyCell(at.x, at.y);
  }
}

// ---- the soft field -------------------------------------------------------------------

void GPhysicalSpace::SpringHome(GPBubble* m, const OVector3& cellPoint) {
  // Overwrites the force, so it must run before the pair springs and the shot's pushes add to it.
  // Stiffness grows from 1e-5 to at most 2e-5: an offset of 0.5 gives 1.25e-5.
  const OVector3 f = cellPoint - m->position;
  const float r = std::min(f.LengthSquared(), 1.0f);
  m->force = f * (1e-5f * (1.0f + r));
}

void GPhysicalSpace::SpringPair(GPBubble* a, GPBubble* b, const OVector3& rest) {
  const OVector3 e = (b->position - a->position) - rest;
  const OVector3 f = e * 2e-5f;
  a->force += f;
  b->force -= f;
}

bool GPhysicalSpace::JoinCell(GPBubble* m, const OVector3& cell, const OVector3& fv, float dt) {
  // A zero velocity marks the start of the hop, sized to close the gap in 500 ms on top of the
  // field's drift.
  if (m->velocity == 0.0f) {
    m->velocity = (cell - m->position) / 500.0f + fv;
    m->velocity.z += -0.04f;
  }
  m->position += m->velocity * dt;
  // z accelerates at 1.6e-4 per ms squared; from -0.04 its velocity turns positive after 250 ms.
  m->position.z += 8e-5f * dt * dt;
  m->velocity.z += 0.00016f * dt;
  // Done only once the twin is past the top of its hop and beyond the cell along its velocity;
  // then it snaps onto the cell.
  if (!(m->velocity.z > 0.0f)) return false;
  if (!(DotProduct(cell - m->position, m->velocity) < 0.0f)) return false;
  m->position = cell;
  return true;
}

void GPhysicalSpace::WallSquash(GPBubble* m, bool forShot) const {
  if (wallCount <= 0) return;
  float best = kLargestFloat;
  OVector3 normal;
  bool found = false;
  auto consider = [&](const GWall& w) {
    const OVector3 n = Flat(w.normal);
    const OVector3 rel(static_cast<float>(w.point.x) - m->position.x,
                       static_cast<float>(w.point.y) - m->position.y, 0.0f);
    const float dist = std::fabs(DotProduct(rel, n));
    if (dist < best) {
      best = dist;
      normal = n;
      found = true;
    }
  };
  if (forShot) {
    for (int w = 0; w < wallCount; ++w)
      if (walls[w].type == GWall::kReflect) consider(walls[w]);
  } else {
    // The last wall is considered whatever its type.
    consider(walls[wallCount - 1]);
    for (int w = wallCount - 2; w >= 0; --w)
      if (walls[w].type == GWall::kReflect) consider(walls[w]);
  }
  if (!found || m->radius <= 0.0f) return;
  // Existing squash along the normal counts as room; only a deeper overlap restarts the squash.
  if (m->radius - std::fabs(DotProduct(m->squash, normal)) > best) {
    // Radius 1 at distance 0.9 gives s = 0.1, held to kSquashCap.
    float s = 1.0f - best / m->radius;
    if (s > kSquashCap) s = kSquashCap;
    // A normal mostly along x flattens x and widens y and z; otherwise y is flattened.
    if (std::fabs(normal.y) < std::fabs(normal.x))
      m->squash.Set(s, -s, -s);
    else
      m->squash.Set(-s, s, -s);
    // Phase 0 gives cos 1, so the new squash shows in full at once.
    m->phase = 0.0f;
  }
}

void GPhysicalSpace::UpdateScale(GPBubble* m) {
  const float c = std::cos(m->phase);
  // A squash of 0.2 at phase 0 gives 0.8 on that axis, clamped below to 0.9.
  m->scale = OVector3(1.0f, 1.0f, 1.0f) - m->squash * c;
  auto clamp = [](float& v) { v = std::min(std::max(v, 0.9f), 1.1f); };
  clamp(m->scale.x);
  clamp(m->scale.y);
  clamp(m->scale.z);
}

void GPhysicalSpace::Step(int16_t dt16) {
  // Nothing moves without time; a negative frame time is no time.
  if (dt16 <= 0 || !grid) return;
  const int dt = std::min<int>(dt16, 100);
  const int count = grid->GetCellCount();
  const OVector3 fv = FieldVelocity();

  // Joining twins hop once per frame with the whole dt; one that settles here joins the sub-steps
  // this same frame.
  for (int i = count - 1; i >= 0; --i) {
    GBubble* b = grid->cells[i];
    if (!b || b->IsRock()) continue;
    GPBubble* m = b->GetPhysical();
    if (!m || m->mode != GPBubble::kJoining) continue;
    if (JoinCell(m, CellPoint(i), fv, static_cast<float>(dt))) m->SetMode(GPBubble::kSettled);
  }

  // Sub-steps of at most 5 ms: dt = 12 gives n = 3, h = 4; the cap of 100 gives 20 steps.
  const int n = (dt - 1) / 5 + 1;
  const float h = static_cast<float>(dt) / static_cast<float>(n);
  // Set before the loop because Integrate and StepShot read these factors.
  SetPhysicalFactors(h);
  const float kV = PhysicalFactors().kV;

  for (int k = 0; k < n; ++k) {
    for (int i = count - 1; i >= 0; --i)
      if (GPBubble* m = SettledTwin(i)) SpringHome(m, CellPoint(i));
    for (int i = count - 1; i >= 0; --i) {
      GPBubble* a = SettledTwin(i);
      if (!a) continue;
      for (int axis = 2; axis >= 0; --axis) {
        const int j = grid->Neighbour(i, axis, +1);
        GPBubble* b = SettledTwin(j);
        if (b) SpringPair(a, b, CellPoint(j) - CellPoint(i));
      }
    }
    // The shot moves before the twins integrate, so its pushes act this sub-step.
    if (shot) StepShot(h);
    for (int i = count - 1; i >= 0; --i) {
      GPBubble* m = SettledTwin(i);
      if (!m) continue;
      m->Integrate(h);
      WallSquash(m, false);
      // Damping is applied here, not inside Integrate.
      m->velocity *= kV;
      UpdateScale(m);
    }
  }
}

void GPhysicalSpace::StepShot(float h) {
  GPBubble* p = shot->GetPhysical();
  if (!p) {
    shot = nullptr;
    return;
  }
  const GPhysicalFactors& f = PhysicalFactors();
  // The shot gets no force and no damping; only squash decays and phase runs.
  p->force = OVector3();
  p->position += p->velocity * h;
  p->squash *= f.kS;
  p->phase += f.dP;

  const int c = grid->CellFromPosition(p->position.x, p->position.y);
  const bool superman = shot->IsSuperman();
  for (int axis = 2; axis >= 0; --axis) {
    for (int side = 1; side >= -1; side -= 2) {
      const int j = grid->Neighbour(c, axis, side);
      GPBubble* q = SettledTwin(j);
      if (!q) continue;
      const OVector3 d = q->position - p->position;
      const float d2 = d.LengthSquared();
      // A bubble exactly under the shot gets no push (it would be infinite).
      if (d2 > 1e-12f) q->force += d * (0.00025f / d2);
      // A failed knock-out stops a superman shot; the shot test keeps this from firing twice.
      if (superman && shot && d2 < kDefaultPitch * kDefaultPitch && !grid->KnockOut(j, shot)) {
        p->velocity *= 0.03f;
        shot = nullptr;
      }
    }
  }
  if (shot) WallSquash(p, true);

  const int points = static_cast<int>(path.size());
  if (nextPoint < points) {
    const OVector3& P = path[nextPoint];
    // A positive projection means P was overshot; snapping onto P joins the legs exactly.
    if (DotProduct(p->position - P, p->velocity) > 0.0f) {
      p->position = P;
      // passedPoints counts against the bounce budget of a later ComputePath.
      ++passedPoints;
      ++nextPoint;
      if (nextPoint == points) {
        p->velocity *= 0.03f;
        shot = nullptr;
      } else {
        OVector3 toward = path[nextPoint] - p->position;
        toward.Normalize();
        p->velocity = toward * kShotSpeed;
        PlayGameSound(13, false);
      }
    }
  } else if (shot) {
    // Nowhere left to fly (a path without a next point): the shot has arrived.
    p->velocity *= 0.03f;
    shot = nullptr;
  }
  // Runs after the shot is released too, since p is still held here.
  UpdateScale(p);
}

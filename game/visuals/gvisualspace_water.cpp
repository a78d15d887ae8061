// The game scene on the water: wakes of moving bubbles, floating and tilting
// bubbles and decorations, the strategy kind's two sources, the line-limit
// wave and pokes at field points.
#include <algorithm>
#include <cmath>

#include "foundation/orandom.h"
#include "game/rules/ggame.h"
#include "game/rules/ggrid.h"
#include "game/visuals/gvisualspace_parts.h"

namespace {

// Angular velocities of the flower and the floating menu, carried from frame to frame by
// FloatObjects; being at namespace scope they are shared by every GVisualSpace.
OVector3 s_flower_spin(0.0f, 0.0f, 0.0f);
OVector3 s_menu_spin(0.0f, 0.0f, 0.0f);

// A node coordinate cut toward zero; -1 (outside every grid) for values an
// int cannot hold.
int TruncNode(double v) {
  // The negated test also catches NaN, which fails both comparisons and gives -1; the water's
  // unsigned bounds checks then turn -1 into a node that is ignored.
  if (!(v > -1.0e6 && v < 1.0e6)) return -1;
  // The cast cuts toward zero, so -0.5 gives node 0, not -1: points just left of or below the grid
  // land on its first node.
  return static_cast<int>(v);
}

// Adds dv to the node's velocity and leaves its height alone; out-of-range indices, -1 included,
// are dropped by shallow_water::Disturb.
void Disturb(int i, int j, float dv) {
  gShallowWater.Disturb(static_cast<unsigned>(i), static_cast<unsigned>(j), 0.0f, dv);
}

// Starts at straight up, which GetNormal also writes for border and out-of-range nodes.
OVector3 NodeNormal(int i, int j) {
  OVector3 n(0.0f, 0.0f, 1.0f);
  gShallowWater.GetNormal(&n, static_cast<unsigned>(i), static_cast<unsigned>(j));
  return n;
}

// The displayed height (swell included, scaled), or 0 outside the grid.
float NodeHeight(int i, int j) { return gShallowWater.GetHeight(static_cast<unsigned>(i), static_cast<unsigned>(j)); }

}  // namespace

// Maps a scene point to a water node for a w by h area centred on the origin. Example: w = 10 and
// 40 columns give x = -5 to node 0, x = 0 to node 20 and x = 4.99 to node 39; x = 5 gives 40,
// which the water rejects. A zero size gives -1.
void GVisualSpace::SceneNode(double x, double y, double w, double h, int* i, int* j) const {
  *i = w != 0.0 ? TruncNode((x + w / 2.0) / w * m_water_cols) : -1;
  *j = h != 0.0 ? TruncNode((y + h / 2.0) / h * m_water_rows) : -1;
}

// The same mapping over the playing field: (m_field_cols + 1) grid distances wide and m_field_rows
// tall. With 7 field columns, the width is 8 grid distances and x = 0 lands on the middle column.
void GVisualSpace::PokeNode(double x, double y, int* i, int* j) const {
  const double d = GridDistance;
  const double w = (m_field_cols + 1) * d;
  const double h = m_field_rows * d;
  *i = w != 0.0 ? TruncNode((x + 0.5 * w) / w * m_water_cols) : -1;
  *j = h != 0.0 ? TruncNode((y + 0.5 * h) / h * m_water_rows) : -1;
}

void GVisualSpace::DisturbWater(double x, double y, double strength) {
  int i = 0, j = 0;
  PokeNode(x, y, &i, &j);
  Disturb(i, j, static_cast<float>(strength));
}

// m_motion is this frame's displacement, so p - m is where the bubble was a frame ago. Order
// matters: the wake is drawn first, then resting bubbles float and roll, then every bubble tilts
// with the water.
void GVisualSpace::BubbleWaterStep(GVBubble* b, double dt, double decay, double w, double h) {
  if (!b || !b->m_model) return;
  OGroupModel& model = *b->m_model;
  OVector3 p = model.GetPosition();
  const OVector3 m = b->m_motion;

  // Wake along the way travelled in this frame.
  int i0 = 0, j0 = 0, i1 = 0, j1 = 0;
  SceneNode(p.x - m.x, p.y - m.y, w, h, &i0, &j0);
  SceneNode(p.x, p.y, w, h, &i1, &j1);
  // Only moves longer than about 0.055 U per frame leave a wake (0.003 is that length squared).
  if (m.LengthSquared() > 0.003f * U * U) {
    const int di = i1 - i0, dj = j1 - j0;
    // Walks along the axis that crosses more nodes, one step per row or column, swapping the ends
    // first so the loop always counts upward.
    if (std::abs(di) <= std::abs(dj)) {
      if (dj < 0) {
        std::swap(i0, i1);
        std::swap(j0, j1);
      }
      // dj is 0 here only when di is also 0, and then the loop does not run.
      const double slope = dj != 0 ? static_cast<double>(di) / dj : 0.0;
      for (; j0 < j1; ++j0) {
        // Each step splits a push of 25 between the two nodes around the line by its fractional
        // part: x = 10.3 gives node 10 a push of 17.5 and node 11 a push of 7.5.
        const double x = i1 - (j1 - j0) * slope;
        i0 = TruncNode(x);
        const double fr = x - i0;
        Disturb(i0, j0, static_cast<float>(25.0 * (1.0 - fr)));
        Disturb(i0 + 1, j0, static_cast<float>(25.0 * fr));
      }
    } else {
      if (di < 0) {
        std::swap(i0, i1);
        std::swap(j0, j1);
      }
      // di cannot be 0 here, because |di| > |dj|.
      const double slope = static_cast<double>(dj) / di;
      for (; i0 < i1; ++i0) {
        const double y = j1 - (i1 - i0) * slope;
        j0 = TruncNode(y);
        const double fr = y - j0;
        Disturb(i0, j0, static_cast<float>(25.0 * (1.0 - fr)));
        Disturb(i0, j0 + 1, static_cast<float>(25.0 * fr));
      }
    }
  }

  // Only states 0 and 6 float, roll or settle; every bubble still gets the tilt below.
  const bool resting = b->m_state == 0 || b->m_state == 6;
  GBubbleVisual* next = m_gun ? m_gun->NextBubble() : nullptr;
  // The gun's next bubble is left alone, and a bubble is lifted only while its z is exactly 0.
  // Kind 1 sits 0.15 lower.
  if (resting && b != next && p.z == 0.0f) {
    p.z = NodeHeight(i0, j0) * 0.5f;
    if (b->m_kind == 1) p.z -= 0.15f;
    model.SetPosition(p);
  }

  if (resting) {
    if (b->m_rolling) {
      // dt is capped at 30 so a long frame cannot give one huge turn. Dividing by the motion's
      // length makes the turn follow the direction of motion, not its speed.
      const float k = 0.02f * static_cast<float>(std::min(dt, 30.0));
      const float len = m.Length();
      if (len > 0.0f) {
        const OVector3 axis = CrossProduct(model.GetAxis(2) * -1.0f, m) * (k / len);
        model.RotateEuler(axis);
      }
    } else if (b->m_glintStage >= 2) {
      // The jitter grows with the glint stage; when not glinting, the spin fades by a tenth each
      // frame.
      b->m_angularVelocity.z += CosmeticRandomRange(-0.001f, 0.001f) * b->m_glintStage;
    } else {
      b->m_angularVelocity.z *= 0.9f;
    }
  }

  // A turn from the cross product of the model's second axis and the water normal under it, scaled
  // by the capped dt; decay then damps the accumulated spin.
  const float k = 0.0003f * static_cast<float>(std::min(dt, 30.0));
  const OVector3 n = NodeNormal(i0, j0);
  b->m_angularVelocity = b->m_angularVelocity - CrossProduct(model.GetAxis(1), n) * k;
  b->m_angularVelocity *= static_cast<float>(decay);
  model.RotateEuler(b->m_angularVelocity * static_cast<float>(dt));
}

// The flower and the menu float at a quarter of the water height plus 0.9 and tilt like bubbles,
// at half the bubbles' gain (0.00015 against 0.0003).
void GVisualSpace::FloatObjects(double dt, double decay, double w, double h) {
  struct Floating {
    OGroupModel* model;
    OVector3* spin;
  } objects[2] = {{&m_flower, &s_flower_spin}, {&m_float_menu, &s_menu_spin}};
  const float k = 0.00015f * static_cast<float>(std::min(dt, 30.0));
  for (Floating& o : objects) {
    OVector3 p = o.model->GetPosition();
    int i = 0, j = 0;
    SceneNode(p.x, p.y, w, h, &i, &j);
    p.z = NodeHeight(i, j) * 0.25f + 0.9f;
    o.model->SetPosition(p);
    *o.spin = *o.spin - CrossProduct(o.model->GetAxis(1), NodeNormal(i, j)) * k;
    *o.spin *= static_cast<float>(decay);
    o.model->RotateEuler(*o.spin * static_cast<float>(dt));
  }
}

// A -300 velocity push at two fixed nodes near one edge; with fewer than 4 columns the second
// index comes out negative and is dropped.
void GVisualSpace::CornerPokes() {
  Disturb(3, 3, -300.0f);
  Disturb(m_water_cols - 4, 4, -300.0f);
}

void GVisualSpace::LineLimitWave() {
  // Falls back to the game's grid when the scene has none.
  GGrid* grid = m_grid ? m_grid : (m_game ? m_game->GetGrid() : nullptr);
  const int n = m_max_level_lines;
  if (!grid || n <= 0 || m_field_cols <= 0) return;
  // Cells n·cols and (n+1)·cols - 1 are the first and last cells of row n. The wave runs from one
  // U before the first cell to one U past the last in 0.1 U steps, so a row 6 U across gets about
  // 80 pokes, each shifted by a sine of amplitude 0.5 U.
  const GPoint a = grid->GetCellPosition(n * m_field_cols);
  const GPoint b = grid->GetCellPosition((n + 1) * m_field_cols - 1);
  for (double x = a.x - U; x < b.x + U; x += 0.1 * U) DisturbWater(x, a.y + 0.5 * U * std::sin(0.5 * x), 20.0);
}

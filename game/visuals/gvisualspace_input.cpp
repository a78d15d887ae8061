// The game scene's mouse input: the field point under the pointer, aiming,
// firing, the water poke, the bonus hint on hover, the dragonfly poke and
// the menu button of the bar.
#include "game/rules/ggame.h"
#include "game/rules/ggrid.h"
#include "game/visuals/gvisualspace_parts.h"

namespace {

// A point within a half-size of a centre on both axes, bounds included.
bool Within(const GPoint& p, const OVector3& centre, double half) {
  // Bounds are inclusive on both axes: with centre (2, 3) and half 1, the point (3, 4) lies on the
  // corner and counts as inside.
  return centre.x - half <= p.x && p.x <= centre.x + half && centre.y - half <= p.y && p.y <= centre.y + half;
}

}  // namespace

// Meets the pick ray with the plane z = 0, where t = eye.z / d.z sets the z of eye - t*d to zero.
// For example, eye.z 40 and d.z -0.5 give t = -80, so the result is eye + 80*d.
GPoint GVisualSpace::ScreenToField(int x, int y) {
  int vx = 0, vy = 0, w = 0, h = 0;
  m_camera.GetViewport(&vx, &vy, &w, &h);
  // Pointer rows in the bottom 60 pixels of the viewport are picked as if at row h - 60.
  if (y > h - 60) y = h - 60;
  const OVector3 d = m_camera.GetPickRay(static_cast<float>(x), static_cast<float>(y));
  if (d.z == 0.0f) return GPoint(0.0, 0.0);  // a ray along the field plane never meets it
  const OVector3 eye = m_camera.GetPosition();
  const float t = eye.z / d.z;
  return GPoint(eye.x - t * d.x, eye.y - t * d.y);
}

bool GVisualSpace::IsOverMenuButton(int x, int y) {
  bool large;
  // When m_large_mode is unset, a nonzero "iResolution" option means large. Without shell hooks,
  // large is assumed.
  if (m_large_mode)
    large = m_large_mode();
  else
    large = gShellHooks ? gShellHooks->GetOption("iResolution") != 0 : true;
  // Turns the pixel into a fraction of the mode's size. In the large mode, x = 950 gives u ≈
  // 0.928, inside the button's span.
  const double u = large ? x / 1024.0 : x / 800.0;
  const double v = large ? y / 768.0 : y / 600.0;
  return 0.8816015 < u && u < 0.9960937 && 0.875729 < v && v < 0.99088541;
}

void GVisualSpace::SetMenuButtonState(int state) {
  static const char* const kParts[3] = {"btn_menu_normal", "btn_menu_active", "btn_menu_pressed"};
  if (m_menu_bar.GetChildCount() == 0) return;  // no level built yet
  for (int i = 0; i < 3; ++i)
    if (ORefPtr<OModel> part = m_menu_bar.FindModel(kParts[i])) part->visible = 0;
  // All three parts are hidden first, so a state outside 0..2 leaves none visible.
  if (state < 0 || state > 2) return;
  if (ORefPtr<OModel> part = m_menu_bar.FindModel(kParts[state])) part->visible = 1;
}

void GVisualSpace::OnMouseMove(int x, int y) {
  const GPoint f = ScreenToField(x, y);
  GVBubble* current = m_gun ? static_cast<GVBubble*>(m_gun->CurrentBubble()) : nullptr;
  if (m_path_preview && current && current->m_model) {
    // Aims only at points more than 3 U below the loaded bubble in y. OnLButtonDown uses the same
    // rule for firing.
    if (f.y < current->m_model->GetPosition().y - 3.0 * U) m_path_preview->SetAim(f.x, f.y);
  }
  SetMenuButtonState(IsOverMenuButton(x, y) ? 1 : 0);

  m_bonus_panel->HideHint();
  for (GVBubble* b : m_bubbles) {
    if (!b->m_model || !b->m_model->visible) continue;
    // Plain bubbles of colour 0 to 5 never get a hint.
    if (b->m_kind == 0 && b->m_colour <= 5) continue;
    if (Within(f, b->m_model->GetPosition(), U)) m_bonus_panel->ShowHint(b->m_kind, b->m_colour);
  }
  if (m_gun) {
    auto* next = static_cast<GVBubble*>(m_gun->NextBubble());
    if (next && next->m_model && next->m_model->visible && (next->m_kind != 0 || next->m_colour > 5) &&
        Within(f, next->m_model->GetPosition(), U * next->m_targetScale))
      m_bonus_panel->ShowHint(next->m_kind, next->m_colour);
  }

  if (Within(f, m_dragonfly->GetPosition(), GridDistance)) PokeDragonFly();
}

void GVisualSpace::OnLButtonDown(int x, int y) {
  const GPoint f = ScreenToField(x, y);
  GVBubble* current = m_gun ? static_cast<GVBubble*>(m_gun->CurrentBubble()) : nullptr;
  if (current && current->m_model && f.y < current->m_model->GetPosition().y - 3.0 * U) {
    GPoint shot = f;
    // A shown path preview decides where the shot lands, not the raw field point.
    if (m_path_preview && m_path_preview->shown) shot = GPoint(m_path_preview->targetX, m_path_preview->targetY);
    if (m_game) m_game->Shoot(shot.x, shot.y, true);
  }
  if (IsOverMenuButton(x, y)) {
    SetMenuButtonState(2);
    if (m_menu_handler) m_menu_handler();
  } else {
    SetMenuButtonState(0);
  }
}

void GVisualSpace::OnRButtonDown(int x, int y) {
  const GPoint f = ScreenToField(x, y);
  // A right click stirs the water at the field point with strength 300.
  DisturbWater(f.x, f.y, 300.0);
}

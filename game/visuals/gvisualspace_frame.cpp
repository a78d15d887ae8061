// The game scene's frame: the update of everything that lives in it, the
// drawing of the 3D scene, the 2D overlay and the cursor, and the capture of
// a frame for the fog's cross-fade.
#include <SDL.h>

#include <cmath>

#include "foundation/orandom.h"
#include "game/rules/ggame.h"
#include "game/rules/ggrid.h"
#include "game/rules/gsounds.h"
#include "game/visuals/gresources.h"
#include "game/visuals/gvisualspace_parts.h"
#include "gui/ointerface.h"
#include "render/orenderer.h"
#include "platform/sdl/osdlwindow.h"
#include "render/owindow.h"
#include "scene/oteststates.h"

namespace {

int s_ambient_timer = 0;
bool s_ambient_started = false;
bool s_cursor_shown = true;

void PassDone(const char* pass) {
  if (gScenePassDone) gScenePassDone(pass);
}

bool ScreenOpen(const OWindow* window) { return window && window->GetInterface(); }

// Puts the shell model on a visual's main model and draws it.
void DrawShell(const OModel& over, float scale) {
  ORefPtr<OModel> shell = gResources.GetModel(kModelEmptyShell);
  if (!shell) return;
  shell->matrix = over.matrix;
  shell->SetUniformScale(scale);
  shell->Render();
}

}  // namespace

void (*gScenePassDone)(const char* pass) = nullptr;

void GVisualSpace::Resize(int width, int height) {
  m_camera.SetViewport(0, 0, width, height);
  ScreenCamera.SetViewport(0, 0, width, height);
  gGuiCamera.SetViewport(0, 0, width, height);
}

void GVisualSpace::Update(double dt) {
  if (IsFogShown()) {
    m_fog->Update(static_cast<float>(dt));
    if (m_fog->mode == 1) {
      Draw(true);
      m_fog->SetMode(2);
    }
    return;
  }
  const double d = GridDistance;

  // 1. Ambient sounds.
  if (!s_ambient_started) {
    s_ambient_started = true;
    s_ambient_timer = CosmeticRandomInRange(500, 1000);
  }
  s_ambient_timer = static_cast<int>(s_ambient_timer - dt);
  if (s_ambient_timer < 0) {
    s_ambient_timer = CosmeticRandomInRange(500, 1000);
    PlayGameSound(19 + CosmeticRandomInRange(0, 2), false);
  }

  // 2. The loaded bubble sits on the water; the path takes its colour.
  GVBubble* current = m_gun ? static_cast<GVBubble*>(m_gun->CurrentBubble()) : nullptr;
  if (current) {
    current->SetDepth(0.0);
    if (m_path_preview) m_path_preview->SetColour(current->m_colour);
  }

  // 3-5. Water.
  const double decay = std::exp(-0.003 * dt);
  const double w = (m_field_cols + 2.3) * d;
  const double h = (m_field_rows + 3.55) * d;
  for (size_t i = 0; i < m_bubbles.size(); ++i) BubbleWaterStep(m_bubbles[i], dt, decay, w, h);
  if (current) BubbleWaterStep(current, dt, decay, w, h);
  FloatObjects(dt, decay, w, h);
  gShallowWater.Update(static_cast<float>(dt));

  // 6-8. Creatures.
  m_flower.Update(static_cast<float>(10.0 * dt));
  m_dragonfly->Update(static_cast<float>(dt));
  CheckDragonFlyTarget();
  SteerFish(static_cast<float>(dt));

  // 9-10.
  if (m_landscape.visible) m_landscape.Update(static_cast<float>(dt / 4.0));
  m_bonus_panel->Update(dt);

  // 11. Caption time.
  if (m_caption_time > 0.0) {
    m_caption_time -= dt;
    // Also exactly 0: a time that lands there would keep the caption up.
    if (m_caption_time <= 0.0 && !m_caption_hold) FadeCaption();
  }

  // 12-13.
  if (!m_arcade) CornerPokes();
  if (m_path_preview && m_path_preview->shown) m_path_preview->Update(dt);

  // 14. Caption zoom.
  if (IsCaptionShown()) {
    m_caption_alpha += 0.2 * dt * m_caption_fade;
    if (m_caption_alpha >= 1.0) {
      m_caption_alpha = 1.0;
      m_caption_fade = 0.0;
    } else if (m_caption_alpha <= 0.01) {
      m_caption_alpha = 0.01;
      m_caption_fade = 0.0;
      m_caption.visible = 0;
    }
    m_caption.SetUniformScale(static_cast<float>(m_caption_alpha));
  }

  // 15-17.
  if (m_max_level_lines > 0) LineLimitWave();
  if (m_turtle) m_turtle->Update(static_cast<float>(dt));
  if (m_grid && m_grid->HasShootOrder() && !ScreenOpen(m_window)) {
    if (auto* hint = dynamic_cast<CHint*>(m_grid->GetShootOrder())) hint->Update(static_cast<float>(dt));
  }
}

void GVisualSpace::Draw(bool capture) {
  if (!m_draw_enabled || !gRenderer) return;
  PassDone("update (before the drawing)");
  gRenderer->SetCurrentContext(0);
  int vx = 0, vy = 0, vw = 0, vh = 0;
  m_camera.GetViewport(&vx, &vy, &vw, &vh);

  // A capture always looks through the scene camera: the one Update asks
  // for while the fog still shows would otherwise inherit the fog pass's
  // screen camera.
  if (!IsFogShown() || capture) m_camera.Enable();

  const OVector3 eye = m_camera.GetPosition();
  m_light0.SetPosition(OVector3(eye.x, eye.y, eye.z - 5.0f));
  LookAtPoint(m_light0, 0.0f, 0.0f, 0.0f);
  m_light0.Enable();
  m_light1.SetPosition(eye);
  LookAtPoint(m_light1, 0.0f, 0.0f, 0.0f);
  m_light1.Enable();

  ODepthTest depth(kCompareLess, false);
  depth.write = true;

  // The fog shows the captured frame over the whole window.
  if (IsFogShown() && !capture && m_fog->texture && m_fog->texture->image) {
    OCamera screen = ScreenCamera;
    screen.SetClearFlags(14);
    screen.Enable();
    int sx0 = 0, sy0 = 0, sw = 0, sh = 0;
    screen.GetViewport(&sx0, &sy0, &sw, &sh);
    const unsigned iw = static_cast<unsigned>(m_fog->texture->image->width);
    const unsigned ih = static_cast<unsigned>(m_fog->texture->image->height);
    const float sx = sw > 0 ? static_cast<float>(iw * 1024u / static_cast<unsigned>(sw)) : 1024.0f;
    const float sy = sh > 0 ? static_cast<float>(ih * 768u / static_cast<unsigned>(sh)) : 768.0f;
    m_fog->SetPosition(OVector3(sx / 2.0f, sy / 2.0f, 0.0f));
    m_fog->SetScaleXYZ(sx, sy, 1.0f);
    m_fog->Render();
    PassDone("fog");
    gRenderer->Present(true);
    ScreenCamera.SetClearFlags(0);
    return;
  }

  // ---- 3D pass ----
  depth.Enable();
  gShallowWater.DrawBottom();
  PassDone("sea bottom and caustics");
  for (GVBubble* b : m_bubbles) {
    if (!b->m_model) continue;
    if (b->m_kind == 0) b->m_model->FaceViewer(&m_camera, 0);
    b->m_model->Render();
    depth.write = false;
    depth.Enable();
    if (b->m_glow && b->m_glow->visible) {
      const OVector3 p = b->m_model->GetPosition();
      OVector3 toward = eye - p;
      toward.Normalize();
      b->m_glow->SetPosition(p + toward * static_cast<float>(U));
      b->m_glow->FaceViewer(&m_camera, 0);
      b->m_glow->Render();
    }
    depth.write = true;
    depth.func = kCompareLess;
    depth.Enable();
  }
  PassDone("bubbles and glows");
  m_landscape.Render();
  PassDone("landscape");
  const OVector3 f = m_flower.GetPosition();
  m_float_menu.SetPosition(OVector3(f.x + 3.5f, f.y - 0.7f, f.z - 1.1f));
  m_float_menu.Render();
  m_flower.Render();

  {
    OLight turtleLight(2);
    turtleLight.positional = true;
    turtleLight.SetPosition(OVector3(0.0f, 0.0f, -20.0f));
    turtleLight.LookAt(0.0f, 0.0f, 0.0f);
    turtleLight.SetAmbient(1, 1, 1, 1);
    turtleLight.SetDiffuse(1, 1, 1, 1);
    turtleLight.SetSpecular(0.2f, 0.2f, 0.2f, 1.0f);
    turtleLight.spotCutoff = 90;
    turtleLight.Enable();
    m_light0.Disable();
    m_light1.Disable();
    if (m_turtle) m_turtle->Draw();
    turtleLight.Disable();
    m_light0.Enable();
    m_light1.Enable();
  }

  for (ORefPtr<GVFish>& fish : m_fish) fish->Render();

  if (m_gun && m_gun->visible) {
    auto* next = static_cast<GVBubble*>(m_gun->NextBubble());
    if (next && next->m_model) {
      if (m_gun->state != 2) {
        const OVector3 local(static_cast<float>(U), 2.4f * U, -0.3f * U);
        next->m_model->SetPosition(m_flower.matrix * local);
      }
      if (next->m_kind == 0) next->m_model->FaceViewer(&m_camera, 0);
      next->m_model->Render();
      const int k = next->m_kind;
      if (next->m_model->visible && k != 0 && k != 5 && k != 10 && k != 11) {
        DrawShell(*next->m_model, 0.55f);
        if (ORefPtr<OModel> shell = gResources.GetModel(kModelEmptyShell)) shell->SetUniformScale(U);
      }
    }
  }
  for (GVBubble* b : m_bubbles) {
    const int k = b->m_kind;
    if (b->m_model && b->m_model->visible && k != 0 && k != 3 && k != 5 && k != 10 && k != 11)
      DrawShell(*b->m_model, static_cast<float>(b->m_scale));
  }
  PassDone("models (flower, turtle, fish, shells)");
  gShallowWater.DrawWaterSurface();
  PassDone("water surface and reflection");
  for (GVBubble* b : m_bubbles)
    if (b->m_shine && b->m_shine->visible) b->m_shine->Render();
  m_dragonfly->Render();

  if (m_path_preview && m_path_preview->shown && m_gun && m_gun->visible) {
    auto* cur = static_cast<GVBubble*>(m_gun->CurrentBubble());
    if (cur && cur->m_model && cur->m_model->visible) {
      // The first dot sits in the gun and is never drawn.
      for (size_t i = m_path_preview->dots.size(); i-- > 1;) {
        OModel* dot = m_path_preview->dots[i];
        if (!dot) continue;
        dot->FaceViewer(&m_camera, 0);
        dot->Render();
      }
    }
  }

  PassDone("shines, dragonfly, path");
  depth.Disable();
  for (OText* t : m_overlay_texts) t->Render();
  for (GVBubble* b : m_bubbles) b->m_particles.Render();
  if (!ScreenOpen(m_window) && IsCaptionShown()) m_caption.Render();
  if (m_time_text.visible) m_time_text.Render();
  if (m_try_left) m_try_left->text.Render();
  PassDone("texts and particles");

  if (capture) {
    PushRenderState();
    ORefPtr<OTexture> frame(new OTexture(0x100000003ull));
    const int fw = m_window ? m_window->width : vw, fh = m_window ? m_window->height : vh;
    // The fog shows it at its own size: no smaller copies.
    if (fw > 0 && fh > 0) {
      frame->Create(2, NextPowerOfTwo(fw), NextPowerOfTwo(fh), kTexFormatRGBA, false);
      if (frame->image) frame->image->filter = 1;
    }
    OScissorTest scissor(0, 0, fw, fh);
    scissor.Enable();
    gRenderer->CopyFrameToTexture(2, frame.Get(), false);
    m_fog->texture = frame;
    if (OMaterial* mat = m_fog->GetMaterial(0)) {
      mat->ClearTextures();
      mat->AddTexture(frame);
    }
    PopRenderState();
    return;
  }

  // ---- 2D pass on the 1024 x 768 screen ----
  ScreenCamera.Enable();
  if (m_line_indicator) m_line_indicator->Draw();
  m_menu_bar.SetPosition(OVector3(512.0f, 22.0f, -200.0f));
  m_menu_bar.Render();
  // Before the first level the bar is empty: nothing to look up (and log).
  if (m_menu_bar.GetChildCount() > 0) {
    // The part's matrix is relative to the bar: drawn on its own it needs the
    // bar's placement, or it lands at the part's bare offset (mid-bottom).
    if (ORefPtr<OModel> button = m_menu_bar.FindModel("btn_menu_normal")) {
      PushRenderState();
      gRenderer->MultMatrix(m_menu_bar.matrix.m, kMatrixModelView);
      if (m_menu_bar.offsetMatrix) gRenderer->MultMatrix(m_menu_bar.offsetMatrix->m, kMatrixModelView);
      button->Render();
      PopRenderState();
    }
  }
  // The hint line lies over the bar.
  if (!ScreenOpen(m_window)) m_bonus_panel->DrawHint();
  PassDone("HUD");
  ScreenCamera.Disable();
  if (ScreenOpen(m_window)) m_window->GetInterface()->Render();
  ScreenCamera.Enable();
  PassDone("open screen");

  if (m_grid && m_grid->HasShootOrder() && !ScreenOpen(m_window) && !IsCaptionShown()) {
    if (auto* hint = dynamic_cast<CHint*>(m_grid->GetShootOrder())) {
      hint->SetPositions(hint->m_model_pos[0], hint->m_model_pos[1], hint->m_model_pos[2], hint->m_target_pos[0],
                         hint->m_target_pos[1], hint->m_target_pos[2]);
      hint->Draw(&ScreenCamera);
    }
  }

  DrawCursor(vw, vh);
  PassDone("hint and cursor");
  // Frames wait for the vertical retrace where the display gives it (the
  // request is ignored where it does not): no more frames than it shows.
  gRenderer->Present(true);
}

void GVisualSpace::DrawCursor(int w, int h) {
  if (!m_window) return;
  // The pointer must be over this window.
  const bool focused = m_window->native && SDL_GetMouseFocus() == platform::SdlWindowOf(m_window->native);
  DrawCursorAt(focused, m_window->mouseX, m_window->mouseY, w, h);
}

void GVisualSpace::DrawCursorAt(bool overWindow, int cx, int cy, int w, int h) {
  // Within the client area and more than 5 pixels from its top and bottom.
  const int cw = m_window ? m_window->width : w;
  const int ch = m_window ? m_window->height : h;
  const bool inside = overWindow && cx >= 0 && cx <= cw && cy >= 5 && cy <= ch - 5;
  if (!inside) {
    if (!s_cursor_shown) {
      SDL_ShowCursor(SDL_ENABLE);
      s_cursor_shown = true;
    }
    return;
  }
  if (w <= 0 || h <= 0) return;
  const float vx = (1024.0f / w) * cx;
  const float vy = (768.0f / h) * (h - cy);
  if (s_cursor_shown) {
    SDL_ShowCursor(SDL_DISABLE);
    s_cursor_shown = false;
  }
  if (!ScreenOpen(m_window) && !IsOverMenuButton(cx, cy)) {
    m_cursor.SetPosition(OVector3(vx, vy, 0.0f));
    if (m_gun) {
      int colour = m_gun->currentColour;
      if (colour == 14) colour = 7;
      if (colour == 13) colour = 6;
      if (colour >= 0 && colour < 8) {
        const GColor& c = gBubbleColors[colour];
        if (OMaterial* mat = m_cursor.GetMaterial(0)) {
          mat->GetAmbient().Set(1.6f * c.r, 1.6f * c.g, 1.6f * c.b, 1.0f);
          mat->GetDiffuse().Set(1, 1, 1, 1);
          mat->GetSpecular().Set(1, 1, 1, 1);
        }
      }
    }
    m_cursor.Render();
  } else {
    if (OMaterial* mat = m_cursor2.GetMaterial(0)) {
      mat->GetDiffuse().Set(1, 1, 1, 1);
      mat->GetSpecular().Set(1, 1, 1, 1);
    }
    m_cursor2.SetPosition(OVector3(vx + 20.0f, vy - 20.0f, 0.0f));
    m_cursor2.Render();
  }
}

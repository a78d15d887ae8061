// The game scene: construction, the hooks the rules and the HUD call, and
// the small helpers shared with the turtle and the shell.
#include "game/visuals/gvisualspace.h"

#include <SDL.h>

#include <algorithm>

#include "game/rules/ggame.h"
#include "game/rules/ggrid.h"
#include "game/visuals/gresources.h"
#include "foundation/olog.h"
#include "game/visuals/gvisualspace_parts.h"
#include "platform/oplatform.h"
#include "render/oglrenderer.h"
#include "render/oscreenmode.h"
#include "render/owindow.h"
#include "scene/ovideobuffer.h"

// Set by the constructor. The destructor clears it only if it still points to this scene.
GVisualSpace* gVisualSpace = nullptr;
OProjTexture gReflectionProjector;
OTexture gReflectionTexture;
OModel gProjectedPlane;
// The ShowTime pulse starts below its range of 0.75 to 1. The first call draws 0.6 and steps to
// 0.675, which flips the step and clamps to 0.75. It then rises 0.75, 0.825, 0.9, 0.975, clamps at
// 1.0 and falls back.
float gTimePulse = 0.6f;
float gTimePulseStep = 0.075f;

namespace {

constexpr uint64_t kReflectionFlags = 0x3000000ull | 0x1000000000ull;

}  // namespace

// Returns FitScreenMode's result for the main native window.
bool SetScreenMode(int bits, int width, int height, int refreshHz, bool fullscreen) {
  ScreenMode mode;
  mode.frequency = refreshHz;
  mode.width = width;
  mode.height = height;
  mode.bits = bits;
  mode.fullscreen = fullscreen;
  return FitScreenMode(platform::MainNativeWindow(), mode);
}

// A null group counts as finished, as does a child with no animations. Null children and null
// animations are skipped.
bool AllChildAnimationsFinished(OGroupModel* group) {
  if (!group) return true;
  for (unsigned c = 0; c < group->GetChildCount(); ++c) {
    ORefPtr<OModel> child = group->GetChild(c);
    if (!child) continue;
    for (int a = 0; a < child->GetAnimationCount(); ++a) {
      ORefPtr<OAni> ani = child->GetAnimation(a);
      if (ani && !ani->finished) return false;
    }
  }
  return true;
}

GVisualSpace::GVisualSpace(OWindow* window)
    : m_dragonfly(new GVDragonFly()), m_fog(new GVFog()), m_window(window), m_bonus_panel(new GVBonusPanel()) {
  m_caption.visible = 0;
  m_time_text.visible = 0;
  // Both globals are set before the renderer is built, so the failure path below can already use
  // this scene.
  gVisualSpace = this;
  gSceneHooks = this;

  if (!gRenderer) {
    // Without a window, the size falls back to 1024 × 768.
    const int w = window ? window->width : 1024;
    const int h = window ? window->height : 768;
    // The exact mode only: the main window makes the game's own choice
    // (with its fallbacks) once the renderer knows what it can draw.
    ScreenMode exact;
    exact.width = w;
    exact.height = h;
    exact.bits = 32;
    exact.fullscreen = true;
    ChangeScreenMode(platform::MainNativeWindow(), exact);
    auto* renderer = new OGLRenderer();
    OVideoBuffer wanted;
    wanted.acceleration = kAccelerationFull;
    const bool created = renderer->Create(window ? window->native : nullptr, &wanted);
    // Ownership is kept only if Create succeeds.
    m_owns_renderer = true;
    if (!created) {
      // Never made current: it is nobody's renderer.
      if (gRenderer == renderer) gRenderer = nullptr;
      delete renderer;
      m_owns_renderer = false;
    }
    // A renderer without a context (no pixel format, or the context could
    // not be made) is no better than one without acceleration.
    if (!created || gFrameBufferFormat.acceleration == kAccelerationNone) {
      static const char kNoAcceleration[] =
          "Your current video driver does not support OpenGL 3D acceleration.\n"
          "Please install the latest driver to continue.";
      ShowCaption(kNoAcceleration, 3500, 1);
      // No frame is ever drawn now: the caption alone would not be seen.
      ErrorBox("%s", kNoAcceleration);
      platform::ExitProcess(255);
    }
    // LoadTexture returns a heap texture, so it is copied into the global and deleted. If it
    // fails, the flags and unit below still apply to the existing global.
    if (OTexture* loaded = LoadTexture("DATA/water_sphere_reflection.tga", 2, true)) {
      gReflectionTexture = *loaded;
      delete loaded;
      // Spread over the whole water: the plain bilinear filter.
      if (gReflectionTexture.image) gReflectionTexture.image->filter = 1;
    }
    gReflectionTexture.flags |= kReflectionFlags;
    gReflectionTexture.unit = 1;
    gShallowWater.SetReflection(gReflectionProjector, gReflectionTexture);
    gReflectionProjector.Create(2, 512, 512, kTexFormatRGB, false);
    if (gReflectionProjector.image) gReflectionProjector.image->filter = 1;
    gReflectionProjector.unit = 0;
    gProjectedPlane.Reset();
    BuildPlaneMesh(&gProjectedPlane, 5.0f, 5.0f, 1, 1, 1.0f, 1.0f);
    // The added texture shares the projector's image, so the plane's material shows what the
    // projector captures.
    ORefPtr<OTexture> shown(new OTexture(0x100000003ull));
    shown->image = gReflectionProjector.image;
    if (OMaterial* mat = gProjectedPlane.GetMaterial(0)) mat->AddTexture(shown);
  }
  // The fog is built whether or not this scene made the renderer.
  m_fog->Create();
  m_arcade = false;
}

GVisualSpace::~GVisualSpace() {
  delete m_line_indicator;
  m_line_indicator = nullptr;
  delete m_turtle;
  m_turtle = nullptr;
  // Whatever renderer is global gets closed, deleted and cleared.
  if (gRenderer) {
    ORenderer* renderer = gRenderer;
    renderer->Close();
    delete renderer;
    gRenderer = nullptr;
  }
  // The cursor is shown again.
  SDL_ShowCursor(SDL_ENABLE);
  if (gVisualSpace == this) gVisualSpace = nullptr;
  if (gSceneHooks == this) gSceneHooks = nullptr;
}

// ---------------------------------------------------------------- caption

bool GVisualSpace::IsFogShown() { return m_fog && m_fog->visible; }

bool GVisualSpace::IsCaptionShown() { return m_caption.visible != 0; }

void GVisualSpace::ShowCaption(const char* text, int duration, int sizeMode) {
  // While a caption is shown, new ones are ignored, so the first caption wins. It starts at alpha
  // 0.01 with a fade of +0.01, with letters at 40 (size mode 1) or 50.
  if (IsCaptionShown()) return;
  m_caption.alignment = 1;
  m_caption.SetText(text);
  m_caption.SetPosition(OVector3(512.0f, 384.0f, 0.0f));
  const float size = sizeMode == 1 ? 40.0f : 50.0f;
  m_caption.SetCharSize(size, size, -0.4f, 0.0f);
  m_caption_alpha = 0.01;
  m_caption_fade = 0.01;
  m_caption_time = 3500.0;  // every caller asks for 3500 ms
  m_caption_hold = false;
  m_caption.visible = 1;
}

void GVisualSpace::ShowCaptionNow(const char* text, int sizeMode) {
  // Unlike ShowCaption, this replaces a caption already shown, uses a wider letter step (-0.2) and
  // holds the caption.
  m_caption.alignment = 1;
  m_caption.SetText(text);
  m_caption.SetPosition(OVector3(512.0f, 384.0f, 0.0f));
  const float size = sizeMode == 1 ? 40.0f : 50.0f;
  m_caption.SetCharSize(size, size, -0.2f, 0.0f);
  m_caption_alpha = 0.01;
  m_caption_fade = 0.01;
  m_caption_time = 3500.0;
  m_caption_hold = true;
  m_caption.visible = 1;
}

void GVisualSpace::FadeCaption() {
  // Acts only once the caption's time is used up and it is not already fading out; it then fades
  // from full alpha.
  if (m_caption_time > 0.0 || m_caption_fade < 0.0) return;
  m_caption_alpha = 1.0;
  m_caption_fade = -0.01;
  m_caption_hold = false;
}

// ---------------------------------------------------------------- time

void GVisualSpace::ShowTime(bool show, int ms) {
  // Seconds are truncated: 9999 ms shows 9.
  m_time_text.visible = show ? 1 : 0;
  // "Время:%d" in the Russian code page.
  m_time_text.SetTextF(gRussianTexts ? "\xC2\xF0\xE5\xEC\xFF:%d" : "TIME:%d", ms / 1000);
  // Stepped like the level caption: the letter sheets' glyphs are set for
  // a step of about 0.6 of their cell, so a full cell's step would spread
  // the word out letter by letter.
  m_time_text.SetCharSize(35.0f, 35.0f, -0.4f, 0.0f);
  m_time_text.SetPosition(OVector3(120.0f, 120.0f, 0.0f));
  OColor4& colour = m_time_text.textMaterial.GetAmbient();
  // At 10 s or more the text is white and the pulse keeps its value. Below that, each call draws
  // the pulse into the red channel.
  if (ms >= 10000) {
    colour.Set(1.0f, 1.0f, 1.0f, 1.0f);
    return;
  }
  colour.Set(gTimePulse, 0.3f, 0.3f, 1.0f);
  gTimePulse += gTimePulseStep;
  if (gTimePulse > 1.0f) {
    gTimePulseStep = -gTimePulseStep;
    gTimePulse = 1.0f;
  } else if (gTimePulse < 0.75f) {
    gTimePulseStep = -gTimePulseStep;
    gTimePulse = 0.75f;
  }
}

// ---------------------------------------------------------------- registration

void GVisualSpace::SetGun(GVGun* gun) {
  m_gun = gun;
  if (!gun) return;
  auto* current = static_cast<GVBubble*>(gun->CurrentBubble());
  if (current && current->m_model) {
    // The bonus panel sits below the current bubble: 2.25 U below in arcade, 1.72 U otherwise. Its
    // x is -0.35 · cols · GridDistance, so 8 columns give -2.8 GridDistance.
    const double y = current->m_model->GetPosition().y - (m_arcade ? 2.25 * U : 1.72 * U);
    const double x = m_field_cols * -0.35 * GridDistance;
    if (m_bonus_panel) m_bonus_panel->SetPosition(x, y);
  }
  auto* next = static_cast<GVBubble*>(gun->NextBubble());
  if (next && next->m_model) {
    // The next bubble goes beside the flower: +1 on x, -0.3 on y, -0.65 U on z.
    const OVector3 f = m_flower.GetPosition();
    next->m_model->SetPosition(OVector3(f.x + 1.0f, f.y - 0.3f, f.z - 0.65f * U));
  }
}

void GVisualSpace::AddBubble(GVBubble* b) {
  // A bubble already listed is not added twice.
  if (std::find(m_bubbles.begin(), m_bubbles.end(), b) == m_bubbles.end()) m_bubbles.push_back(b);
}

void GVisualSpace::RemoveBubble(GVBubble* b) {
  // Only the first match is erased, which is the only one, given AddBubble.
  auto it = std::find(m_bubbles.begin(), m_bubbles.end(), b);
  if (it != m_bubbles.end()) m_bubbles.erase(it);
}

void GVisualSpace::AddOverlayText(OText* t) {
  if (std::find(m_overlay_texts.begin(), m_overlay_texts.end(), t) == m_overlay_texts.end())
    m_overlay_texts.push_back(t);
}

void GVisualSpace::DetachAll() {
  // Forgets the registrations without deleting any of them.
  m_bubbles.clear();
  m_overlay_texts.clear();
  m_gun = nullptr;
  m_path_preview = nullptr;
  m_try_left = nullptr;
}

// ---------------------------------------------------------------- forwarding

void GVisualSpace::NotifyThrow() { m_flower.PlayAnimations(0.0f, 1.0f, -1.0f); }

void GVisualSpace::ShowBonusHint(int bonus, int colour) {
  // Without a bonus panel this and the other bonus forwards do nothing.
  if (m_bonus_panel) m_bonus_panel->ShowHint(bonus, colour);
}

void GVisualSpace::ClearBonusIcons() {
  if (m_bonus_panel) m_bonus_panel->BurstIcons();
}

void GVisualSpace::AddBonusIcon(int kind, int colour) {
  if (m_bonus_panel) m_bonus_panel->AddIcon(kind, colour);
}

void GVisualSpace::RemoveBonusIcon(int kind) {
  if (m_bonus_panel) m_bonus_panel->RemoveIcon(kind);
}

void GVisualSpace::DeleteBonusIcons() {
  if (m_bonus_panel) m_bonus_panel->DeleteIcons();
}

GLineIndicatorHooks* GVisualSpace::GetLineIndicator() { return m_line_indicator; }

GTurtleHooks* GVisualSpace::GetTurtle() { return m_turtle; }

void GVisualSpace::SetCameraPosition(float x, float y, float z) {
  m_camera.SetPosition(OVector3(x, y, z));
}

void GVisualSpace::LookAtPoint(float x, float y, float z) { m_camera.LookAt(x, y, z); }

// This overload aims the given light, not the camera.
void GVisualSpace::LookAtPoint(OLight& light, float x, float y, float z) { light.LookAt(x, y, z); }

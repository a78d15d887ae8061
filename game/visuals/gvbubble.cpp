/*
 * Builds and animates the bubble visual. Create copies the sphere, shine and glow models from
 * gResources, tints them through SetColour and fills the particle system; most other methods do
 * nothing until a main model exists. SetState sets each state's timer, scale and visibility once.
 * Update then advances that state every frame and moves to kEnded when its animation finishes. The
 * glint stage links two parts of Update: the rest branch cycles it, and the closing block turns it
 * into shine and glow visibility, scale and alpha.
 */
#include "game/visuals/gvbubble.h"

#include <cmath>

#include "foundation/orandom.h"
#include "game/rules/gsounds.h"
#include "game/visuals/gresources.h"
#include "game/visuals/gvbonus.h"
#include "game/visuals/gvisualspace.h"
#include "scene/omaterial.h"
#include "scene/otexture.h"

const GColor gBubbleColors[8] = {
    GColor(0.0f, 0.0f, 1.0f, 0.0f),          GColor(0.15f, 0.0f, 0.1685f, 0.0f),
    GColor(0.15625f, 0.78125f, 0.15625f, 0.0f), GColor(1.0f, 0.0f, 1.0f, 0.0f),
    GColor(1.0f, 0.0f, 0.0f, 0.0f),          GColor(0.5f, 0.5f, 0.0f, 0.0f),
    GColor(1.0f, 1.0f, 1.0f, 0.0f),          GColor(0.0f, 0.0f, 0.0f, 0.0f),
};

namespace {

constexpr float kPi = 3.14159265358979f;
// Five degrees, from a single-precision pi.
constexpr double kTilt = 0.08726646502812703;

// Sets the chosen channels of a material to one colour with alpha 1. A null material is skipped,
// so a missing shine or glow costs nothing.
void SetColour3(OMaterial* m, bool ambient, bool diffuse, bool specular, float r, float g, float b) {
  if (!m) return;
  if (ambient) m->GetAmbient().Set(r, g, b, 1.0f);
  if (diffuse) m->GetDiffuse().Set(r, g, b, 1.0f);
  if (specular) m->GetSpecular().Set(r, g, b, 1.0f);
}

// Entry of gBubbleColors for a stored colour: 13 reads white, 14 black,
// anything outside the table the first colour.
const GColor& TintOf(int c) {
  if (c == 13) c = 6;
  if (c == 14) c = 7;
  if (c < 0 || c > 7) c = 0;
  return gBubbleColors[c];
}

}  // namespace

void SetMaterialAlpha(OMaterial* m, float alpha) {
  if (m) m->SetAlpha(alpha);
}

GVBubble::GVBubble() = default;

GVBubble::~GVBubble() { DeleteModels(); }

void GVBubble::DeleteModels() {
  delete m_model;
  m_model = nullptr;
  delete m_shine;
  m_shine = nullptr;
  delete m_glow;
  m_glow = nullptr;
}

void GVBubble::MakeMainModel(int index) {
  m_model = new OGroupModel;
  m_model->CopyFrom(gResources.GetModel(static_cast<short>(index)).Get());
  // The copy's bounding radius is set to U, whatever the resource holds.
  m_model->sphereRadius = static_cast<float>(U);
}

void GVBubble::MakeShineAndGlow() {
  m_shine = new OGroupModel;
  m_shine->CopyFrom(gResources.GetModel(kModelShine).Get());
  m_shine->sphereRadius = static_cast<float>(U);
  // Both start hidden; only the glint cycle in Update shows them.
  m_shine->visible = 0;
  m_glow = new OModel;
  m_glow->CopyFrom(gResources.GetModel(kModelGlow).Get());
  m_glow->visible = 0;
}

// Emission points come from the main model's first child. Without one, the system is still sized
// for 100 particles. Emission stays off until SetupBurstParticles.
void GVBubble::PrepareParticles() {
  ORefPtr<OModel> first = m_model ? m_model->GetChild(0) : ORefPtr<OModel>();
  if (first) m_particles.CopyFrom(first.Get());
  m_particles.SetCapacity(100);
  m_particles.visible = 0;
  m_particles.emitRate = 0.0f;
}

void GVBubble::Create(int colour, const OVector3* scaleSource) {
  m_targetScale = U;
  // Old models are deleted first, so calling Create again replaces them. A negative colour is
  // drawn as colour 0.
  DeleteModels();
  if (colour < 0) colour = 0;
  MakeMainModel(kModelSphere);
  MakeShineAndGlow();
  m_scaleSource = scaleSource;
  // SetColour runs before PrepareParticles, so if SetColour recopies the model, the new copy's
  // first child feeds the particles.
  SetColour(colour);
  PrepareParticles();
  m_scale = m_targetScale;
  m_state = kRest;
  m_model->RotateY(kPi);
  m_model->RotateZ(kPi);
  m_model->SetPosition(OVector3(0.0f, 0.0f, 0.0f));
  // m_colour gets the caller's colour, not the one SetColour stored. Colour 6 is tinted as colour
  // 0, but its burst particles, read through TintOf, come out white.
  m_colour = colour;
  m_blend = ORefPtr<OBlend>(new OBlend);
  m_blend->enabled = true;
  // The blend is a state of the model; the recopy in SetColour puts it back after a copy.
  m_model->AddState(m_blend);
  // Stage 1 waits for a glint to start; Update draws for it.
  m_glintStage = 1;
  m_glint = 0.0;
}

OMaterial* GVBubble::BodyMaterial() const { return FirstChildMaterial(m_model); }
OMaterial* GVBubble::ShineMaterial() const { return FirstChildMaterial(m_shine); }
OMaterial* GVBubble::GlowMaterial() const { return m_glow ? m_glow->GetMaterial(0) : nullptr; }

OVector3 GVBubble::Position() const { return m_model ? m_model->GetPosition() : OVector3(0.0f, 0.0f, 0.0f); }

void GVBubble::SetColour(int c) {
  // Each call gives a plain bubble a new random tilt of up to 5 degrees about each axis, whatever
  // the colour. The rock then returns with its materials untouched.
  if (m_kind == kBubblePlain && m_model) {
    O3D tilt;
    tilt.RotateX(CosmeticRandomRange(static_cast<float>(-kTilt), static_cast<float>(kTilt)));
    tilt.RotateY(CosmeticRandomRange(static_cast<float>(-kTilt), static_cast<float>(kTilt)));
    tilt.RotateZ(CosmeticRandomRange(static_cast<float>(-kTilt), static_cast<float>(kTilt)));
    m_model->SetOffsetMatrix(tilt);
  }
  if (m_kind == kBubbleRock) return;
  if (c < 0) c = 0;
  // Switching between the white and the coloured sphere: the copy takes the
  // resource's frame, tilt and states, so the bubble's own are kept.
  auto recopy = [this](int index) {
    if (!m_model) return;
    const OMatrix frame = m_model->matrix;
    const OMatrix* offset = m_model->offsetMatrix;
    const OMatrix keptOffset = offset ? *offset : OMatrix();
    const bool hadOffset = offset != nullptr;
    m_model->CopyFrom(gResources.GetModel(static_cast<short>(index)).Get());
    m_model->matrix = frame;
    if (hadOffset) {
      O3D node;
      node.matrix = keptOffset;
      m_model->SetOffsetMatrix(node);
    }
    if (m_blend) {
      bool present = false;
      // The blend is added only when the copied state list lacks it, so it is never listed twice.
      for (const auto& s : m_model->states) present = present || s.Get() == m_blend.Get();
      if (!present) m_model->AddState(m_blend);
    }
  };
  // m_colour still holds the previous colour here, so leaving 13 restores the sphere model before
  // the tint below.
  if (c != 13 && m_colour == 13 && m_kind == kBubblePlain) recopy(kModelSphere);
  if (c == 13) {
    if (m_kind == kBubblePlain) recopy(kModelWhite);
    SetColour3(BodyMaterial(), true, true, false, 1.0f, 1.0f, 1.0f);
    SetColour3(ShineMaterial(), true, true, false, 1.0f, 1.0f, 1.0f);
    SetColour3(GlowMaterial(), true, true, false, 1.0f, 1.0f, 1.0f);
  } else if (c == 14) {
    SetColour3(BodyMaterial(), true, true, false, 0.0f, 0.0f, 0.0f);
    // Black also zeroes the specular of the shine and glow, but not of the body.
    SetColour3(ShineMaterial(), true, true, true, 0.0f, 0.0f, 0.0f);
    SetColour3(GlowMaterial(), true, true, true, 0.0f, 0.0f, 0.0f);
  } else {
    if (c > 5) c = 0;
    const GColor& e = gBubbleColors[c];
    SetColour3(BodyMaterial(), true, true, true, e.r, e.g, e.b);
    SetColour3(ShineMaterial(), true, true, true, e.r, e.g, e.b);
    SetColour3(GlowMaterial(), true, true, true, e.r, e.g, e.b);
  }
  // A copy resets the radius, so it is set to U again.
  if (m_model) m_model->sphereRadius = static_cast<float>(U);
  m_colour = c;
}

void GVBubble::ApplyScale(double s) {
  if (m_model) m_model->SetUniformScale(static_cast<float>(s));
}

// Each burst rebuilds the particle material: a fresh copy of the bubble texture, additive one-one
// blending and no depth test. The tint is the colour's entry lifted by 0.15 per channel, so red
// (1, 0, 0) gives (1.15, 0.15, 0.15).
void GVBubble::SetupBurstParticles() {
  OPCore& p = m_particles;
  p.visible = 0;
  p.material.ClearTextures();
  p.SetCapacity(100);
  p.emit = DefaultEmit;
  if (ORefPtr<OTexture> source = gResources.GetTexture(kTexBubble)) {
    ORefPtr<OTexture> t(new OTexture(0x100000003ull));
    *t = *source;
    t->flags = 0x100000000ull;
    p.material.AddTexture(t);
  }
  p.material.flags &= ~1;
  const GColor& e = TintOf(m_colour);
  const OColor4 c(e.r + 0.15f, e.g + 0.15f, e.b + 0.15f, 1.0f);
  p.material.GetDiffuse() = c;
  p.material.GetSpecular() = c;
  p.ramps[0].Set(c, c);
  p.rampCount = 1;
  p.maxAge = 1.0f;
  p.speed = 2.5f;
  p.variation = 0.9f;
  p.emitRate = 15.0f;
  p.life = 600.0f;
  p.startSize = 0.6f * U;
  p.endSize = 0.01f * U;
  p.blend.SetSource(false, kBlendOne);
  p.blend.SetDestination(false, kBlendOne);
  p.depthTest.enabled = false;
}

void GVBubble::SetState(int s) {
  // Emission stops on every state change; kBurst turns it back on through SetupBurstParticles.
  m_particles.emitRate = 0.0f;
  switch (s) {
    case kRest:
      m_scale = m_targetScale;
      ApplyScale(m_scale);
      if (m_model) {
        OVector3 p = m_model->GetPosition();
        p.z = 0.0f;
        m_model->SetPosition(p);
      }
      if (m_blend) m_blend->enabled = true;
      m_alpha = 1.0;
      SetMaterialAlpha(BodyMaterial(), 1.0f);
      break;
    case kAppearNew:
    case kAppear:
      // Appearing lasts 700 and starts 3.1 U further along z. Update brings z back to 0 and grows
      // the scale from a tenth of the target. The rock keeps its scale.
      m_timer = 700.0;
      if (m_model) {
        OVector3 p = m_model->GetPosition();
        p.z += 3.1f * U;
        m_model->SetPosition(p);
      }
      m_alpha = 0.0001;
      if (m_kind != kBubbleRock) {
        m_scale = 0.1 * m_targetScale;
        ApplyScale(m_scale);
      }
      if (m_model) m_model->visible = 1;
      m_visible = true;
      if (m_blend) m_blend->enabled = true;
      if (m_shine) m_shine->visible = 0;
      if (m_glow) m_glow->visible = 0;
      // Colour 13 plays sound 22 and colour 14 plays sound 16, except for the superman bonus.
      // Otherwise the sound number is the kind.
      if (m_soundEnabled) {
        if (m_colour == 13 && m_kind != kBonusSuperman)
          PlayGameSound(22, false);
        else if (m_colour == 14 && m_kind != kBonusSuperman)
          PlayGameSound(16, false);
        else
          PlayGameSound(m_kind, false);
      }
      break;
    case kBurst: {
      // A second burst is ignored, so its timer and particles are not restarted.
      if (m_state == kBurst) return;
      m_timer = 300.0;
      // A falling bubble is hidden before the check below, so it stirs no water.
      if (m_state == kFall && m_model) m_model->visible = 0;
      m_scale = m_targetScale;
      ApplyScale(m_scale);
      SetupBurstParticles();
      if (m_model && m_model->visible) {
        const OVector3 p = m_model->GetPosition();
        // The timer bomb passes 600 instead of 400.
        if (gSceneHooks) gSceneHooks->DisturbWater(p.x, p.y, m_kind == kBonusTimerBomb ? 600.0 : 400.0);
      }
      if (m_model) m_model->visible = 0;
      if (m_blend) m_blend->enabled = true;
      break;
    }
    case kFall:
      m_scale = m_targetScale;
      m_timer = 400.0;
      m_alpha = 1.0;
      if (m_blend) m_blend->enabled = true;
      break;
    case kBounce:
      m_scale = m_targetScale;
      // Wobbling starts at 0.001 per unit of dt in a random direction and lasts 500 to 2500.
      m_bounceRate = 0.001;
      m_bounceTimer = CosmeticRandomRange(500.0f, 2500.0f);
      if (CosmeticRandomRange(0.0f, 1.0f) > 0.5f) m_bounceRate = -0.001;
      break;
    default:
      break;
  }
  m_state = s;
}

void GVBubble::SetVisible(bool v) {
  m_visible = v;
  if (m_model) m_model->visible = v ? 1 : 0;
}

void GVBubble::SetMotion(double dx, double dy) {
  m_motion.x = static_cast<float>(dx);
  m_motion.y = static_cast<float>(dy);
}

void GVBubble::SetDepth(double z) {
  if (!m_model) return;
  OVector3 p = m_model->GetPosition();
  p.z = static_cast<float>(z);
  m_model->SetPosition(p);
}

void GVBubble::SetPosition(double x, double y) {
  if (!m_model) return;
  OVector3 p = m_model->GetPosition();
  p.x = static_cast<float>(x);
  p.y = static_cast<float>(y);
  m_model->SetPosition(p);
  if (m_shine) m_shine->SetPosition(p);
  if (m_glow) m_glow->SetPosition(p);
}

void GVBubble::SetModelRadius(float radius) {
  if (m_model) m_model->sphereRadius = radius;
}

void GVBubble::AddToScene() {
  if (gVisualSpace) gVisualSpace->AddBubble(this);
}

void GVBubble::RemoveFromScene() {
  if (gVisualSpace) gVisualSpace->RemoveBubble(this);
}

void GVBubble::Update(double dt) {
  if (!m_model) return;
  // Particles move and age in every state, kFinished included, so a burst's last particles still
  // fade after the model stops updating.
  m_particles.SetPosition(m_model->GetPosition());
  m_particles.Update(static_cast<float>(dt));
  if (m_state == kFinished) return;
  // Only burst and fall keep emission on.
  if (m_state != kBurst && m_state != kFall) m_particles.emitRate = 0.0f;
  m_model->Update(static_cast<float>(dt));

  switch (m_state) {
    case kRest:
    case kEnded: {
      // In rest and ended, the owner's scale vector overrides the model's scale on every update.
      if (m_scaleSource) {
        m_model->SetScale(m_scaleSource->x, m_scaleSource->y, m_scaleSource->z);
        if (m_shine) m_shine->SetScale(m_scaleSource->x, m_scaleSource->y, m_scaleSource->z);
      }
      if (m_shine && m_kind != kBubblePlain) {
        bool started = false;
        // Black bubbles never start a glint. At stage 1, each update starts one when a draw in
        // 0..1500 falls under 20 * kind + 10. For kind 3 that threshold is 70, about a 4.7% chance
        // per update.
        if (m_colour != 14 && m_glintStage == 1) {
          const float r = CosmeticRandomRange(0.0f, 1500.0f);
          if (r < 20.0f * m_kind + 10.0f) {
            m_glintStage = 2;
            m_glint = 0.1;
            m_shine->visible = 1;
            started = true;
          }
        }
        if (!started) {
          // The glint rises at 0.0005 per unit of dt from 0.1 to 0.7, taking 1200 units. It then
          // falls to 0.01, taking another 1380, and stage 1 waits again with the shine hidden.
          if (m_glintStage == 2) {
            if (m_glint >= 0.7)
              m_glintStage = 3;
            else
              m_glint += 0.0005 * dt;
          } else if (m_glintStage == 3) {
            if (m_glint <= 0.01) {
              m_glintStage = 1;
              m_glint = 0.0;
              m_shine->visible = 0;
            } else {
              m_glint -= 0.0005 * dt;
            }
          }
        }
      }
      break;
    }
    case kAppearNew:
    case kAppear: {
      m_scale += 0.001 * dt;
      m_timer -= dt;
      // Only the z of d moves the model, by 0.0045 per unit of dt; the random x and y go only into
      // m_motion.
      const OVector3 d(static_cast<float>(CosmeticRandomRange(-0.01f, 0.01f) * dt),
                       static_cast<float>(CosmeticRandomRange(-0.01f, 0.01f) * dt),
                       static_cast<float>(0.0045 * dt));
      OVector3 p = m_model->GetPosition();
      p.z -= d.z;
      m_model->SetPosition(p);
      // After the switch to kEnded, the rest of this branch still runs on this update.
      if (m_timer < 0.0) {
        m_scale = m_targetScale;
        SetState(kEnded);
      }
      if (m_scale >= m_targetScale) m_scale = m_targetScale;
      if (m_kind != kBubbleRock) ApplyScale(m_scale);
      m_motion = d;
      m_alpha += 0.001 * dt;
      p = m_model->GetPosition();
      // Once z passes -0.1 it snaps to 0 with full alpha.
      if (p.z < -0.1f) {
        m_alpha = 1.0;
        p.z = 0.0f;
        m_model->SetPosition(p);
      }
      // kAppearNew leaves the body alpha alone; kAppear fades it in.
      if (m_state != kAppearNew) SetMaterialAlpha(BodyMaterial(), static_cast<float>(m_alpha));
      break;
    }
    case kBurst: {
      const OVector3 before = m_model->GetPosition();
      OVector3 p = before;
      p.x += static_cast<float>(CosmeticRandomRange(-0.001f, 0.001f) * dt);
      p.y += static_cast<float>(CosmeticRandomRange(-0.001f, 0.001f) * dt);
      p.z += static_cast<float>(0.005 * dt);
      m_model->SetPosition(p);
      m_timer -= dt;
      // After 300 the model hides, but kEnded waits until the last particle has died.
      if (m_timer < 0.0) {
        m_scale = m_targetScale;
        m_visible = false;
        m_model->visible = 0;
        m_particles.emitRate = 0.0f;
        if (m_particles.GetLiveParticleCount() == 0) SetState(kEnded);
      }
      m_motion = m_model->GetPosition() - before;
      break;
    }
    case kFall: {
      m_timer -= dt;
      if (m_timer < 0.0) {
        SetState(kEnded);
        break;
      }
      const OVector3 c = gVisualSpace ? gVisualSpace->m_camera.GetPosition() : OVector3(0.0f, 0.0f, 0.0f);
      // The pull toward the camera's x and y grows with elapsed time. At timer 200, f is 0.04, so
      // that update closes 4% of the gap. Alpha is written before it decays.
      const double f = (400.0 - m_timer) * 0.0002;
      OVector3 p = m_model->GetPosition();
      p.y -= static_cast<float>((p.y - c.y) * f);
      p.x -= static_cast<float>((p.x - c.x) * f);
      m_model->SetPosition(p);
      SetMaterialAlpha(BodyMaterial(), static_cast<float>(m_alpha));
      // Over the whole fall the scale shrinks by e^-0.4, about 0.67, and alpha by e^-0.8, about
      // 0.45, whatever the step sizes.
      const double k = std::exp(-0.001 * dt);
      m_alpha *= k * k;
      m_scale *= k;
      ApplyScale(m_scale);
      break;
    }
    case kBounce:
      // The scale swings between 0.7 and 1.01 of the target, turning at each bound.
      if (0.7 * m_targetScale > m_scale) m_bounceRate = std::fabs(m_bounceRate);
      if (1.01 * m_targetScale < m_scale) m_bounceRate = -std::fabs(m_bounceRate);
      m_scale += dt * m_bounceRate;
      ApplyScale(m_scale);
      m_bounceTimer -= dt;
      if (m_bounceTimer < 0.0) SetState(kEnded);
      break;
    case kRestore:
      // Restore lasts one update.
      SetState(kEnded);
      break;
    default:
      break;
  }

  if (m_shine) {
    // Shine and glow show only at rest with the model visible, and the glow follows the shine. The
    // glow grows to 1.3 times the target plus 0.4 times the glint, and its alpha is 1.5 times the
    // glint, 1.05 at the peak of 0.7.
    const bool show = m_glintStage > 0 && m_shine->visible && m_state == kRest && m_model->visible && m_visible;
    m_shine->visible = show ? 1 : 0;
    m_shine->SetPosition(m_model->GetPosition());
    m_shine->SetUniformScale(static_cast<float>(m_targetScale));
    SetMaterialAlpha(ShineMaterial(), static_cast<float>(m_glint));
    if (m_glow) {
      m_glow->visible = m_shine->visible;
      if (m_glow->visible) {
        m_glow->SetUniformScale(static_cast<float>(1.3 * m_targetScale + 0.4 * m_glint));
        SetMaterialAlpha(GlowMaterial(), static_cast<float>(1.5 * m_glint));
      }
    }
  }
}

/*
 * Builds the visual of each bubble kind from the shared resource models. BuildModelVisual gives
 * every kind the same path: clear old models, make the main model, optionally add shine and glow,
 * colour it, set up particles, rest at scale U, turn it, then add a disabled blend state. Each
 * bonus class's Create passes its model index, kind and turn. Its SetColour override, where
 * present, keeps a fixed kind or picks a special texture. The factories map a kind number to a
 * class.
 */
#include "game/visuals/gvbonus.h"

#include <cmath>

#include "foundation/orandom.h"
#include "game/rules/gsounds.h"
#include "game/visuals/gresources.h"
#include "game/visuals/gvisualspace.h"
#include "scene/omaterial.h"
#include "scene/otexture.h"

namespace {
constexpr float kPi = 3.14159265358979f;
}  // namespace

void GVBubble::BuildModelVisual(int colour, const OVector3* scaleSource, int model, bool withShine, int kind,
                                Turn turn) {
  DeleteModels();
  // Negative colours are treated as colour 0.
  if (colour < 0) colour = 0;
  // The class's kind is known before the colour is shown: a bonus made with
  // a kind field of 0 must not be tilted or turned into the white sphere.
  m_kind = kind;
  MakeMainModel(model);
  if (withShine) MakeShineAndGlow();
  // The scale source is stored before SetColour so the colour step can use it.
  m_scaleSource = scaleSource;
  SetColour(colour);
  PrepareParticles();
  // Every new visual starts resting at full size U.
  m_scale = U;
  m_state = kRest;
  switch (turn) {
    case kTurnRemoveLine:
      m_model->RotateX(-kPi / 2.0f);
      m_model->PlayAnimations(0.0f, -1.0f, -1.0f);
      break;
    case kTurnRock:
      m_model->RotateX(-kPi / 2.0f);
      // Each rock gets a random turn about Y from the cosmetic stream, so rocks look different
      // without affecting play.
      m_model->RotateY(CosmeticRandomRange(-kPi, kPi));
      break;
    case kTurnBubble:
      m_model->RotateY(kPi);
      m_model->RotateZ(kPi);
      break;
  }
  m_model->SetPosition(OVector3(0.0f, 0.0f, 0.0f));
  BeforeKind();
  // Set again after BeforeKind, so the visual always ends with the kind it was built with.
  m_kind = kind;
  // The blend is kept in m_blend so that later steps, such as the finish-level SetColour, can find
  // and swap it in the model's state list.
  m_blend = ORefPtr<OBlend>(new OBlend);
  m_blend->enabled = false;
  m_model->AddState(m_blend);
}

void GVRemoveLineBonus::Create(int colour, const OVector3* source) {
  BuildModelVisual(colour, source, kModelRemoveLine, true, kBonusRemoveLine, kTurnRemoveLine);
}

void GVMultiplyScoreBonus::Create(int colour, const OVector3* source) {
  BuildModelVisual(colour, source, kModelMultiply, true, kBonusMultiplyScore, kTurnBubble);
}

void GVMultiplyScoreBonus::SetColour(int colour) {
  GVBubble::SetColour(colour);
  // Keeps the kind fixed after the base class colours the model.
  m_kind = kBonusMultiplyScore;
}

void GVFinishLevelBonus::Create(int colour, const OVector3* source) {
  BuildModelVisual(colour, source, kModelLevelUp, false, kBonusFinishLevel, kTurnBubble);
}

void GVFinishLevelBonus::SetColour(int c) {
  if (c < 0) c = 0;
  // Colour 13 maps to label 6 and 14 to label 7. Anything else above 7 shows label 0, so the
  // texture index stays within 3..10.
  if (c == 13) c = 6;
  if (c == 14) c = 7;
  // Only 0..7 have a label texture.
  if (c > 7) c = 0;
  m_colour = c;
  OMaterial* body = BodyMaterial();
  if (body) {
    body->ClearTextures();
    ORefPtr<OTexture> label = gResources.GetTexture(static_cast<short>(kTexLevelUpFirst + c));
    // The rock colour's label shows the environment picture, which every
    // bubble and bonus model also carries as its reflection layer: the label
    // gets a texture of its own over the same image, so its flags stay its
    // own and the shared layer keeps its sphere mapping.
    if (label && static_cast<int>(kTexLevelUpFirst) + c == static_cast<int>(kTexEnvironment))
      label = ORefPtr<OTexture>(new OTexture(*label));
    if (label) label->flags = 0x100000000ull;
    body->AddTexture(label);
  }
  // The sphere radius of the label model is set to the bubble unit U.
  if (m_model) m_model->sphereRadius = static_cast<float>(U);
  // The reflection layer goes on after the label, so the label stays texture 0.
  if (body) body->AddTexture(gResources.GetTexture(kTexEnvironment));
  m_kind = kBonusFinishLevel;
  // A fresh disabled blend takes the place of the last one.
  ORefPtr<OBlend> blend(new OBlend);
  blend->enabled = false;
  if (m_model) {
    bool replaced = false;
    for (auto& s : m_model->states) {
      if (m_blend && s.Get() == m_blend.Get()) {
        s = blend;
        replaced = true;
        break;
      }
    }
    if (!replaced) m_model->AddState(blend);
  }
  m_blend = blend;
}

void GVShowPathBonus::Create(int colour, const OVector3* source) {
  BuildModelVisual(colour, source, kModelShowPath, true, kBonusShowPath, kTurnBubble);
}

void GVShowPathBonus::SetColour(int colour) {
  GVBubble::SetColour(colour);
  m_kind = kBonusShowPath;
}

void GVTimerBombBonus::Create(int colour, const OVector3* source) {
  m_ticking = false;
  BuildModelVisual(colour, source, kModelBomb, false, kBonusTimerBomb, kTurnBubble);
}

void GVTimerBombBonus::StartTicking() {
  m_ticking = true;
  // Ticking starts at the target size, so the pulse is measured around it.
  m_scale = m_targetScale;
  m_tickRate = 0.005;
  // Half of the bombs start by growing at 0.005 per ms, the others shrink at 0.002 per ms.
  if (CosmeticRandomRange(0.0f, 1.0f) > 0.5f) m_tickRate = -0.002;
  PlayGameSound(5, false);
}

void GVTimerBombBonus::Update(double dt) {
  GVBubble::Update(dt);
  if (!m_ticking) return;
  // The scale bounces between 0.8 and 1.2 of the target. The sign of the rate flips at each bound
  // and its size is kept. For example, with a target of 1 and a rate of 0.005, a 16 ms frame adds
  // 0.08, so the scale reaches 1.2 in about three frames.
  if (0.8 * m_targetScale > m_scale) m_tickRate = std::fabs(m_tickRate);
  if (1.2 * m_targetScale < m_scale) m_tickRate = -std::fabs(m_tickRate);
  m_scale += dt * m_tickRate;
  ApplyScale(m_scale);
}

void GVColorDestroyBonus::Create(int colour, const OVector3* source) {
  BuildModelVisual(colour, source, kModelColorDestroy, true, kBonusColorDestroy, kTurnBubble);
}

void GVExplodeBombsBonus::Create(int colour, const OVector3* source) {
  BuildModelVisual(colour, source, kModelExplodeBombs, true, kBonusExplodeBombs, kTurnBubble);
}

void GVRepaintBonus::Create(int colour, const OVector3* source) {
  BuildModelVisual(colour, source, kModelRepaint, true, kBonusRepaint, kTurnBubble);
}

void GVTurtleBonus::Create(int colour, const OVector3* source) {
  BuildModelVisual(colour, source, kModelTurtleBonus, true, kBonusTurtle, kTurnBubble);
}

void GVSupermanBonus::Create(int colour, const OVector3* source) {
  BuildModelVisual(colour, source, kModelSuperman, false, kBonusSuperman, kTurnBubble);
}

// The superman bonus ignores the requested colour. It always gets the same diffuse and specular
// tint and reports colour 13.
void GVSupermanBonus::SetColour(int) {
  if (OMaterial* body = BodyMaterial()) {
    body->GetDiffuse().Set(0.7f, 0.5f, 0.2f, 1.0f);
    body->GetSpecular().Set(0.7f, 0.5f, 0.2f, 1.0f);
  }
  m_colour = 13;
}

void GVRock::Create(int colour, const OVector3* source) {
  // The stone model is picked by a cosmetic draw, which changes nothing in play.
  const int model = kModelStone + CosmeticRandomInRange(0, 1);
  BuildModelVisual(colour, source, model, false, kBubbleRock, kTurnRock);
}

void GVRock::SetState(int state) {
  // Rocks never burst; a burst request makes them fall.
  if (state == kBurst) state = kFall;
  GVBubble::SetState(state);
  if (m_state == kAppearNew) {
    // A newly appearing rock is placed U higher in z and its timer starts at 1800.
    m_timer = 1800.0;
    if (m_model) {
      OVector3 p = m_model->GetPosition();
      p.z += static_cast<float>(U);
      m_model->SetPosition(p);
    }
  }
}

GVBubble* NewVisualBubble(int kind) {
  switch (kind) {
    case kBubblePlain: return new GVBubble;
    case kBonusRemoveLine: return new GVRemoveLineBonus;
    case kBonusMultiplyScore: return new GVMultiplyScoreBonus;
    case kBonusFinishLevel: return new GVFinishLevelBonus;
    case kBonusShowPath: return new GVShowPathBonus;
    case kBonusTimerBomb: return new GVTimerBombBonus;
    case kBonusColorDestroy: return new GVColorDestroyBonus;
    case kBonusExplodeBombs: return new GVExplodeBombsBonus;
    case kBonusRepaint: return new GVRepaintBonus;
    case kBonusTurtle: return new GVTurtleBonus;
    case kBonusSuperman: return new GVSupermanBonus;
    case kBubbleRock: return new GVRock;
    // Unknown kinds give null here, so callers must check the result.
    default: return nullptr;
  }
}

GVBubble* CreateVisualBubble(int colour, int kind, bool modelsReady) {
  // Only the bubble and bonus classes; an unknown kind shows a plain bubble.
  GVBubble* v = (kind >= 0 && kind <= 10) ? NewVisualBubble(kind) : new GVBubble;
  // Kinds outside 0..10 become a plain bubble with kind 0, as the class choice above does.
  v->m_kind = (kind >= 0 && kind <= 10) ? kind : 0;
  ORefPtr<OModel> sphereChild;
  if (!modelsReady) {
    // When the models are not ready, the sphere's first child gets other render flags and loses
    // its display lists while Create runs. Afterwards it gets flags 0x4A again and is recompiled,
    // so it ends with a fresh display list.
    auto* sphere = dynamic_cast<OGroupModel*>(gResources.GetModel(kModelSphere).Get());
    if (sphere) sphereChild = sphere->GetChild(0);
    if (sphereChild) {
      sphereChild->SetRenderFlags(0x58);
      sphereChild->DeleteDisplayLists();
    }
  }
  v->Create(colour, nullptr);
  if (sphereChild) {
    sphereChild->SetRenderFlags(0x4A);
    sphereChild->Compile();
  }
  return v;
}

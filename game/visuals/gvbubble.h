// The visual twin of one bubble: the coloured sphere in the field, in the
// gun, beside it as the next bubble and in the bonus panel. It owns the
// models that show the bubble (body, shine shell, glow plane, burst
// particles) and animates them through its visual states; the game scene
// draws them. The owner moves it, sets its state and watches for state 6,
// "the animation of the current state has ended".
//
// Visual states: 0 rest (bonuses glint now and then), 1 appear from above,
// 2 appear and fade in, 4 burst into particles, 5 fall away toward the
// camera, 6 animation ended, 8 wobble, 9 idle (particles only), 10 restore
// (one update long). Random draws here are cosmetic: they never touch the
// game stream.
#pragma once

#include "foundation/orefptr.h"
#include "game/rules/gbubble.h"
#include "game/rules/gseams.h"
#include "scene/oblend.h"
#include "scene/ogroupmodel.h"
#include "scene/opcore.h"

class OMaterial;

// The eight tint colours: the six field colours, then white and black.
// Alphas are never read.
extern const GColor gBubbleColors[8];

class GVBubble : public GBubbleVisual {
 public:
  GVBubble();
  ~GVBubble() override;
  GVBubble(const GVBubble&) = delete;
  GVBubble& operator=(const GVBubble&) = delete;

  void Create(int colour, const OVector3* scaleSource) override;
  void Update(double dt) override;
  void AddToScene() override;
  void RemoveFromScene() override;
  void SetColour(int colour) override;
  void SetState(int state) override;

  void SetVisible(bool v) override;
  void SetSoundEnabled(bool on) override { m_soundEnabled = on; }
  void SetMotion(double dx, double dy) override;
  void SetDepth(double z) override;
  void SetPosition(double x, double y) override;
  void EnterRestoreState(int colour) override { SetState(kRestore); }
  void SetModelRadius(float radius) override;

  // The material of the body (first material of the main model's first
  // child), of the shine and of the glow; null when missing.
  OMaterial* BodyMaterial() const;
  OMaterial* ShineMaterial() const;
  OMaterial* GlowMaterial() const;
  OVector3 Position() const;

  // m_state, m_kind and m_rolling come from GBubbleVisual.
  bool m_visible = true;
  OGroupModel* m_model = nullptr;
  OGroupModel* m_shine = nullptr;
  OModel* m_glow = nullptr;
  OVector3 m_motion{0.0f, 0.0f, 0.0f};
  OPCore m_particles;
  int m_panelMark = 0;
  OVector3 m_angularVelocity{0.0f, 0.0f, 0.0f};
  double m_targetScale = 1.0;
  double m_scale = 1.0;
  double m_bounceRate = 0.0;
  double m_bounceTimer = 0.0;
  int m_colour = 0;
  int m_glintStage = 1;
  double m_alpha = 0.0;
  double m_glint = 0.0;
  bool m_soundEnabled = true;
  ORefPtr<OBlend> m_blend;
  double m_timer = 0.0;
  const OVector3* m_scaleSource = nullptr;

 protected:
  // Deletes the main model, the shine and the glow.
  void DeleteModels();
  // A new main model copying resource model `index`, radius U.
  void MakeMainModel(int index);
  // The shine shell and glow plane of the glinting visuals.
  void MakeShineAndGlow();
  // The particle system's emission points from the main model.
  void PrepareParticles();
  void ApplyScale(double s);
  void SetupBurstParticles();

  // The recipe of the bonus and rock visuals: resource model `model`, the
  // shine and glow when `withShine`, the class's kind and its turn.
  enum Turn { kTurnBubble, kTurnRemoveLine, kTurnRock };
  void BuildModelVisual(int colour, const OVector3* scaleSource, int model, bool withShine, int kind, Turn turn);
  // Runs between placing the model and writing the kind.
  virtual void BeforeKind() {}
};

// The material's alpha (OMaterial::SetAlpha); nothing for a null material.
void SetMaterialAlpha(OMaterial* m, float alpha);

// A new visual of the class for bonus kind 0..10 (11 the rock), its m_kind
// written and created in the colour without scale source; null for another
// kind. With modelsReady false the sphere's first child is made to give
// copies their own geometry while the visual is built.
GVBubble* CreateVisualBubble(int colour, int kind, bool modelsReady);
// The class for the kind, not yet created (null outside 0..11).
GVBubble* NewVisualBubble(int kind);

/*
 * Builds, resets and walks the per-target state stacks as one. The constructor gives each stack
 * its kind's default entry. ResetToDefaults empties every stack and then sets the start states
 * through the renderer. PushAll, PopAll, ReapplyAll and ReleaseTextures each pass one call to
 * every stack, in the fixed order of ForEachStack.
 */
#include "render/orenderstatestack.h"

RenderStateStack::RenderStateStack()
    : context(nullptr),
      reapplying(false),
      textureUnit(0),
      textures{StateStack<OTexture>(OTexture(OTexture::kDefaultFlags)),
               StateStack<OTexture>(OTexture(OTexture::kDefaultFlags)),
               StateStack<OTexture>(OTexture(OTexture::kDefaultFlags)),
               StateStack<OTexture>(OTexture(OTexture::kDefaultFlags)),
               StateStack<OTexture>(OTexture(OTexture::kDefaultFlags)),
               StateStack<OTexture>(OTexture(OTexture::kDefaultFlags)),
               StateStack<OTexture>(OTexture(OTexture::kDefaultFlags)),
               StateStack<OTexture>(OTexture(OTexture::kDefaultFlags))},
      lights{StateStack<OLight>(OLight(0)), StateStack<OLight>(OLight(0)),
             StateStack<OLight>(OLight(0)), StateStack<OLight>(OLight(0)),
             StateStack<OLight>(OLight(0)), StateStack<OLight>(OLight(0)),
             StateStack<OLight>(OLight(0)), StateStack<OLight>(OLight(0))},
      material(OMaterial()),
      camera(OCamera()),
      blend(OBlend()),
      fog(OFog(0.1f)),
      colorTest(OColorTest(0xFFFFFFFFu)),
      alphaTest(OAlphaTest(kCompareGreater, 0.02f)),
      depthTest(ODepthTest(kCompareLess, false)),
      stencilTest(OStencilTest()),
      scissorTest(OScissorTest(0, 0, 0, 0)),
      pushDepth(0) {}

RenderStateStack::~RenderStateStack() = default;

// Visits the stacks in the order of re-application.
template <class F>
void RenderStateStack::ForEachStack(F f) {
  f(blend);
  f(fog);
  f(material);
  f(colorTest);
  f(alphaTest);
  f(depthTest);
  f(stencilTest);
  f(scissorTest);
  f(camera);
  for (StateStack<OTexture>& s : textures) f(s);
  for (StateStack<OLight>& s : lights) f(s);
}

void RenderStateStack::ResetToDefaults() {
  textureUnit = 0;
  pushDepth = 0;
  reapplying = false;
  // The stacks are emptied before anything is set, so each start state below lands in entry 0 at
  // level 0.
  ForEachStack([](auto& s) { s.Reset(); });

  OBlend defaultBlend;
  defaultBlend.Disable();
  OFog defaultFog(0.1f);
  defaultFog.Disable();
  OMaterial defaultMaterial;
  defaultMaterial.Enable();
  OColorTest defaultColor(0xFFFFFFFFu);
  defaultColor.Disable();
  OAlphaTest defaultAlpha(kCompareGreater, 0.02f);
  defaultAlpha.Disable();
  ODepthTest defaultDepth(kCompareLess, false);
  defaultDepth.Enable();
  OStencilTest defaultStencil;
  defaultStencil.Disable();
  OScissorTest defaultScissor(0, 0, 0, 0);
  defaultScissor.Disable();
  OCamera defaultCamera;
  defaultCamera.Enable();
  // One texture, switched off on every unit (the renderer ignores units it
  // does not have, whose stacks keep their entry default).
  OTexture texture(OTexture::kDefaultFlags);
  texture.enabled = false;
  for (int unit = 0; unit < kTextureUnits; ++unit) {
    texture.unit = static_cast<uint16_t>(unit);
    // One texture object is applied eight times, once per unit, with its unit field moved on each
    // time.
    texture.Apply();
  }
  // Light -1, the ambient light in stack 0, is switched on. Indices 0 to 6 are then switched off
  // one by one, which covers stacks 1 to 7.
  OLight light(-1);
  light.Enable();
  for (int i = 0; i < kLightStacks - 1; ++i) {
    light.index = i;
    light.Disable();
  }
}

void RenderStateStack::PushAll() {
  ++pushDepth;
  ForEachStack([](auto& s) { s.Push(); });
}

void RenderStateStack::PopAll() {
  // pushDepth stops at zero, and each stack's Pop clamps its own level the same way, so extra pops
  // do no harm to the counts.
  if (pushDepth > 0) --pushDepth;
  ForEachStack([](auto& s) { s.Pop(); });
}

void RenderStateStack::ReapplyAll() {
  // The flag is up while every stack re-applies. Each stack also locks itself during Apply, so the
  // renderer's Set calls then record nothing.
  reapplying = true;
  ForEachStack([](auto& s) { s.Reapply(); });
  reapplying = false;
}

void RenderStateStack::ReleaseTextures() {
  // Every stack is visited, but only texture entries let go of anything; the other kinds use the
  // empty ReleaseStateEntry.
  ForEachStack([](auto& s) { s.ReleaseEntries(); });
}

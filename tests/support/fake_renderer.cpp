/*
 * Stands in for the renderer without drawing anything. Each call is appended to calls in order.
 * Each state object that is set is also copied into its own log. When Stack() gives a state stack
 * for the current target, the state is also set there, and the Get methods then read it back from
 * that stack. Stacks exist only for ids passed to AddTarget, and SetRenderTarget picks the current
 * one. Clear empties every log but keeps the stacks and the matrices.
 */
#include "support/fake_renderer.h"

#include <cstring>

FakeRenderer::FakeRenderer(bool makeCurrent) {
  // Without makeCurrent the renderer becomes gRenderer only once SetRenderTarget succeeds.
  if (makeCurrent) gRenderer = this;
}

FakeRenderer::~FakeRenderer() {
  for (RenderStateStack*& slot : contexts) {
    delete slot;
    slot = nullptr;
  }
}

RenderStateStack* FakeRenderer::AddTarget(int id) {
  // Adding an id a second time deletes its old stack, so a pointer returned earlier for that id no
  // longer points to a live stack.
  delete contexts[id];
  contexts[id] = new RenderStateStack();
  return contexts[id];
}

void FakeRenderer::Clear() {
  // Only the recorded logs are emptied; the target stacks, the current target and matrices stay as
  // they were.
  calls.clear();
  cameras.clear();
  lights.clear();
  fogs.clear();
  blends.clear();
  colorTests.clear();
  alphaTests.clear();
  depthTests.clear();
  stencilTests.clear();
  scissorTests.clear();
  materialFlags.clear();
  textureUnits.clear();
  textures.clear();
}

std::vector<std::string> FakeRenderer::Ops() const {
  std::vector<std::string> ops;
  for (const FakeRendererCall& c : calls) ops.push_back(c.op);
  return ops;
}

int FakeRenderer::Count(const std::string& op) const {
  int n = 0;
  for (const FakeRendererCall& c : calls)
    if (c.op == op) ++n;
  return n;
}

void FakeRenderer::Record(const char* op, const void* state, bool enabled, int arg) {
  calls.push_back(FakeRendererCall{op, state, enabled, arg});
}

template <class T>
void FakeRenderer::Keep(const char* op, T* state, std::vector<T>* log, StateStack<T> RenderStateStack::*slot) {
  // A null state is still recorded in calls, with enabled false, but it reaches neither the log
  // nor the stack. The member pointer slot picks which of the stack's state stacks receives the
  // copy.
  Record(op, state, state && state->enabled);
  if (!state) return;
  log->push_back(*state);
  if (Stack()) (Stack()->*slot).Set(*state);
}

void FakeRenderer::PushState(bool push) {
  Record("PushState", nullptr, false, push ? 1 : 0);
  if (Stack()) {
    if (push)
      Stack()->PushAll();
    else
      Stack()->PopAll();
  }
}

void FakeRenderer::ReapplyStates() {
  Record("ReapplyStates", nullptr, false);
  if (Stack()) Stack()->ReapplyAll();
}

void FakeRenderer::SetCamera(OCamera* camera) { Keep("SetCamera", camera, &cameras, &RenderStateStack::camera); }

void FakeRenderer::SetFog(OFog* fog) { Keep("SetFog", fog, &fogs, &RenderStateStack::fog); }

void FakeRenderer::SetLight(OLight* light) {
  // Lights are kept per light index rather than in one stack; GetLight masks its index with 7, so
  // it reads one of the 8 light stacks, matching GetMaxLights.
  Record("SetLight", light, light && light->enabled);
  if (!light) return;
  lights.push_back(*light);
  if (Stack()) Stack()->LightStack(light->index).Set(*light);
}

void FakeRenderer::SetMaterial(OMaterial* material) {
  Record("SetMaterial", material, material && material->enabled);
  // A null material adds -1, so materialFlags keeps one entry for every SetMaterial call.
  materialFlags.push_back(material ? material->flags : -1);
  if (material && Stack()) Stack()->material.Set(*material);
}

void FakeRenderer::SetBlend(OBlend* blend) { Keep("SetBlend", blend, &blends, &RenderStateStack::blend); }

void FakeRenderer::SelectTextureUnit(int unit) { Record("SelectTextureUnit", nullptr, false, unit); }

void FakeRenderer::SetTexture(OTexture* texture) {
  // The call's arg carries the texture's unit, or -1 for a null texture, and textureUnits logs the
  // same value.
  Record("SetTexture", texture, texture && texture->enabled, texture ? texture->unit : -1);
  textureUnits.push_back(texture ? texture->unit : -1);
  textures.push_back(texture);
  // A texture whose unit is maxTextureUnits or above is recorded and logged but is not kept on any
  // stack.
  if (texture && Stack() && texture->unit < maxTextureUnits) Stack()->TextureStack(texture->unit).Set(*texture);
}

void FakeRenderer::DeleteTexture(OTexObject* image) { Record("DeleteTexture", image, false); }
void FakeRenderer::SetColorTest(OColorTest* test) { Keep("SetColorTest", test, &colorTests, &RenderStateStack::colorTest); }
void FakeRenderer::SetAlphaTest(OAlphaTest* test) { Keep("SetAlphaTest", test, &alphaTests, &RenderStateStack::alphaTest); }
void FakeRenderer::SetDepthTest(ODepthTest* test) { Keep("SetDepthTest", test, &depthTests, &RenderStateStack::depthTest); }
void FakeRenderer::SetStencilTest(OStencilTest* test) { Keep("SetStencilTest", test, &stencilTests, &RenderStateStack::stencilTest); }
void FakeRenderer::SetScissorTest(OScissorTest* test) { Keep("SetScissorTest", test, &scissorTests, &RenderStateStack::scissorTest); }

void FakeRenderer::LoadMatrix(const float* m, int matrix) { Record("LoadMatrix", m, false, matrix); }
void FakeRenderer::MultMatrix(const float* m, int matrix) { Record("MultMatrix", m, false, matrix); }

OCamera* FakeRenderer::GetCamera() { return Stack() ? Stack()->camera.Top() : nullptr; }
OLight* FakeRenderer::GetLight(int i) { return Stack() ? Stack()->lights[i & 7].Top() : nullptr; }
OTexture* FakeRenderer::GetTexture(int unit) { return Stack() ? Stack()->TextureStack(unit).Top() : nullptr; }
ODepthTest* FakeRenderer::GetDepthTest() { return Stack() ? Stack()->depthTest.Top() : nullptr; }
OScissorTest* FakeRenderer::GetScissorTest() {
  return Stack() ? Stack()->scissorTest.Top() : nullptr;
}

void FakeRenderer::GetMatrix(float* out, int matrix) {
  Record("GetMatrix", out, false, matrix);
  // Only matrix indices 0 to 5 are copied out; a null out or any other index leaves out as it was
  // and only records the call.
  if (out && matrix >= 0 && matrix < 6) std::memcpy(out, matrices[matrix].m, sizeof(float) * 16);
}

bool FakeRenderer::CopyFrameToTexture(int buffer, OTexture* texture, bool) {
  Record("CopyFrameToTexture", texture, false, buffer);
  // As the OpenGL renderer does, the texture gets an image of the frame's
  // size (1024 x 768 rounded up to powers of two); no pixels are read.
  if (texture && !texture->image) {
    texture->image = ORefPtr<OTexObject>(new OTexObject);
    texture->image->width = 1024;
    texture->image->height = 1024;
  }
  return true;
}

bool FakeRenderer::SetRenderTarget(int id, bool) {
  Record("SetRenderTarget", nullptr, false, id);
  // An id out of range returns false and leaves both the current target and gRenderer unchanged.
  if (id < 0 || id >= kMaxRenderTargets) return false;
  current = id;
  gRenderer = this;
  return true;
}

bool FakeRenderer::Create(platform::Window*, const OVideoBuffer*) {
  Record("Create", nullptr, false);
  return true;
}

bool FakeRenderer::Close() {
  Record("Close", nullptr, false);
  return true;
}

int FakeRenderer::CreatePBuffer(const OVideoBuffer*, OTexture* texture, bool) {
  Record("CreatePBuffer", texture, false);
  // Every pbuffer gets the id 0; nothing is allocated.
  return 0;
}

bool FakeRenderer::DeletePBuffer(int id) {
  Record("DeletePBuffer", nullptr, false, id);
  return true;
}

bool FakeRenderer::BindPBufferAsTexture(int id, OTexture* texture) {
  Record("BindPBufferAsTexture", texture, false, id);
  return true;
}

void FakeRenderer::Present(bool vsync) { Record("Present", nullptr, false, vsync ? 1 : 0); }

// The limits are fixed values, except the texture unit count, which comes from maxTextureUnits.
int FakeRenderer::GetMaxLights() { return 8; }
int FakeRenderer::GetMaxTextureUnits() { return maxTextureUnits; }
int FakeRenderer::GetMaxTextureSize() { return 2048; }
int FakeRenderer::GetMaxElementsVertices() { return 102400; }
int FakeRenderer::GetMaxElementsIndices() { return 102400; }
int FakeRenderer::Probe() { return 1; }

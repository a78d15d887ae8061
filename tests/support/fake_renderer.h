// A recording renderer for tests without a display: every call is appended to
// `calls` with the state's kind, pointer and enabled flag at the time of the
// call, and the state kinds keep a copy of the values they were applied with.
//
// It installs itself as gRenderer on construction (unless told not to) and
// the base destructor clears gRenderer again. When the current target's slot
// holds a RenderStateStack (see AddTarget), the fake also records every state
// on it, pushes and pops it and re-applies from it, as the OpenGL renderer does.
#pragma once

#include <string>
#include <vector>

#include "render/orenderer.h"
#include "render/orenderstatestack.h"
#include "scene/maths/omath.h"
#include "scene/oblend.h"
#include "scene/ocamera.h"
#include "scene/ofog.h"
#include "scene/olight.h"
#include "scene/omaterial.h"
#include "scene/oteststates.h"
#include "scene/otexture.h"

struct FakeRendererCall {
  std::string op;       // "SetCamera", "SetLight", "PushState", "GetMatrix", ...
  const void* state;    // the state handed over (null for calls without one)
  bool enabled;         // the state's enabled flag at the call
  int arg;              // push flag, unit, matrix selector, target id... (-1 when unused)
};

class FakeRenderer : public ORenderer {
 public:
  explicit FakeRenderer(bool makeCurrent = true);
  ~FakeRenderer() override;

  // ---- what was recorded ----
  std::vector<FakeRendererCall> calls;
  std::vector<OCamera> cameras;
  std::vector<OLight> lights;
  std::vector<OFog> fogs;
  std::vector<OBlend> blends;
  std::vector<OColorTest> colorTests;
  std::vector<OAlphaTest> alphaTests;
  std::vector<ODepthTest> depthTests;
  std::vector<OStencilTest> stencilTests;
  std::vector<OScissorTest> scissorTests;
  std::vector<int> materialFlags;  // the flags SetMaterial saw (-1 for null)
  std::vector<int> textureUnits;   // the unit of each SetTexture (-1 for null)
  std::vector<OTexture*> textures;  // what each SetTexture got (may be null)

  // Answers of GetMatrix by selector 0..5.
  OMatrix matrices[6];
  // Textures on units at or above this are ignored (not recorded on the stack),
  // as the OpenGL renderer ignores units it does not have.
  int maxTextureUnits = 8;

  void Clear();
  // Gives target id a fresh RenderStateStack (owned by the fake).
  RenderStateStack* AddTarget(int id);
  RenderStateStack* Stack() { return contexts[current]; }
  // The ops in call order, e.g. {"PushState", "SetCamera"}.
  std::vector<std::string> Ops() const;
  int Count(const std::string& op) const;

  // ---- ORenderer ----
  void PushState(bool push) override;
  void ReapplyStates() override;
  void SetCamera(OCamera* camera) override;
  void SetFog(OFog* fog) override;
  void SetLight(OLight* light) override;
  void SetMaterial(OMaterial* material) override;
  void SetBlend(OBlend* blend) override;
  void SelectTextureUnit(int unit) override;
  void SetTexture(OTexture* texture) override;
  void DeleteTexture(OTexObject* image) override;
  void SetColorTest(OColorTest* test) override;
  void SetAlphaTest(OAlphaTest* test) override;
  void SetDepthTest(ODepthTest* test) override;
  void SetStencilTest(OStencilTest* test) override;
  void SetScissorTest(OScissorTest* test) override;
  void LoadMatrix(const float* m, int matrix) override;
  void MultMatrix(const float* m, int matrix) override;
  OCamera* GetCamera() override;
  OLight* GetLight(int i) override;
  OTexture* GetTexture(int unit) override;
  ODepthTest* GetDepthTest() override;
  OScissorTest* GetScissorTest() override;
  void GetMatrix(float* out, int matrix) override;
  bool CopyFrameToTexture(int buffer, OTexture* texture, bool toMemory) override;
  bool SetRenderTarget(int id, bool force) override;
  bool Create(platform::Window* window, const OVideoBuffer* requested) override;
  bool Close() override;
  int CreatePBuffer(const OVideoBuffer* requested, OTexture* texture, bool exactSize) override;
  bool DeletePBuffer(int id) override;
  bool BindPBufferAsTexture(int id, OTexture* texture) override;
  void Present(bool vsync) override;
  int GetMaxLights() override;
  int GetMaxTextureUnits() override;
  int GetMaxTextureSize() override;
  int GetMaxElementsVertices() override;
  int GetMaxElementsIndices() override;
  int Probe() override;

 private:
  void Record(const char* op, const void* state, bool enabled, int arg = -1);
  // Records a state call, keeps a copy of the state and sets it on the stack.
  template <class T>
  void Keep(const char* op, T* state, std::vector<T>* log, StateStack<T> RenderStateStack::*slot);
};

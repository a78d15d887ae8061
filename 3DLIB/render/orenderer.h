// The renderer interface: every render state of the scene library reaches
// the graphics API through the process-wide current renderer gRenderer. While
// there is none, applying a state does nothing, so scene code runs (drawing
// nothing) before any window or context exists.
#pragma once

class OCamera;
class OFog;
class OLight;
class OMaterial;
class OBlend;
class OTexture;
class OTexObject;
class OColorTest;
class OAlphaTest;
class ODepthTest;
class OStencilTest;
class OScissorTest;
class OVideoBuffer;
class RenderStateStack;

namespace platform {
class Window;
}

// Render-target IDs: 0 is the window's frame buffer, 1..199 are pbuffers.
constexpr int kMaxRenderTargets = 200;

// Selector of LoadMatrix, MultMatrix and GetMatrix.
enum ORendererMatrix {
  kMatrixModelView = 0,
  kMatrixCameraWorld = 1,
  kMatrixInverseModelView = 2,
  kMatrixView = 3,  // the inverse of the camera's world matrix
  kMatrixProjection = 4,
  kMatrixTexture = 5,
};

class ORenderer {
 public:
  ORenderer();
  ORenderer(const ORenderer&) = delete;
  ORenderer& operator=(const ORenderer&) = delete;

  // Clears gRenderer when it is this renderer, then puts back the display
  // mode the program found at start. A derived renderer closes its contexts
  // in its own destructor (this one cannot reach the derived Close).
  virtual ~ORenderer();
  // true pushes one level of the model-view matrix and of every state kind,
  // false pops it.
  virtual void PushState(bool push) = 0;
  // Applies again every state in force whose level was popped.
  virtual void ReapplyStates() = 0;
  virtual void SetCamera(OCamera* camera) = 0;
  virtual void SetFog(OFog* fog) = 0;
  virtual void SetLight(OLight* light) = 0;
  virtual void SetMaterial(OMaterial* material) = 0;
  virtual void SetBlend(OBlend* blend) = 0;
  virtual void SelectTextureUnit(int unit) = 0;
  virtual void SetTexture(OTexture* texture) = 0;
  virtual void DeleteTexture(OTexObject* image) = 0;
  virtual void SetColorTest(OColorTest* test) = 0;
  virtual void SetAlphaTest(OAlphaTest* test) = 0;
  virtual void SetDepthTest(ODepthTest* test) = 0;
  virtual void SetStencilTest(OStencilTest* test) = 0;
  virtual void SetScissorTest(OScissorTest* test) = 0;
  virtual void LoadMatrix(const float* m, int matrix) = 0;
  virtual void MultMatrix(const float* m, int matrix) = 0;
  virtual OCamera* GetCamera() = 0;
  virtual OLight* GetLight(int i) = 0;
  virtual OTexture* GetTexture(int unit) = 0;
  virtual ODepthTest* GetDepthTest() = 0;
  virtual OScissorTest* GetScissorTest() = 0;
  virtual void GetMatrix(float* out, int matrix) = 0;
  virtual bool CopyFrameToTexture(int buffer, OTexture* texture, bool toMemory) = 0;
  virtual bool SetRenderTarget(int id, bool force) = 0;
  virtual int GetCurrentContext();
  virtual bool Create(platform::Window* window, const OVideoBuffer* requested) = 0;
  virtual bool IsCreated();
  virtual bool Close() = 0;
  virtual int CreatePBuffer(const OVideoBuffer* requested, OTexture* texture, bool exactSize) = 0;
  virtual bool DeletePBuffer(int id) = 0;
  virtual bool BindPBufferAsTexture(int id, OTexture* texture) = 0;
  virtual void SetCurrentContext(int id);
  virtual void Present(bool vsync) = 0;
  virtual int GetMaxLights() = 0;
  virtual int GetMaxTextureUnits() = 0;
  virtual int GetMaxTextureLayers();
  virtual int GetMaxTextureSize() = 0;
  virtual int GetMaxElementsVertices() = 0;
  virtual int GetMaxElementsIndices() = 0;
  // Reserved query; every renderer answers 1.
  virtual int Probe() = 0;

  // The render-state stack of each target, or null.
  RenderStateStack* contexts[kMaxRenderTargets];
  // The ID of the current render target.
  int current;
};

// The process-wide current renderer; null until a renderer creates its context.
extern ORenderer* gRenderer;

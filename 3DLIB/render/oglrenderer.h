// The renderer on fixed-function OpenGL: applies every render state with
// the least GL calls the state in force allows, records it on the current
// target's render-state stack, and keeps the contexts: the window's frame
// buffer and the off-screen buffers (frame-buffer objects in contexts of
// their own that share textures with the main one).
#pragma once

#include <set>

#include "platform/sdl/osdlwindow.h"
#include "render/orenderer.h"
#include "render/orenderstatestack.h"
#include "render/oscaledpicture.h"
#include "scene/ovideobuffer.h"

// One render target's OpenGL objects.
class FrameBufferContext {
 public:
  FrameBufferContext();
  virtual ~FrameBufferContext();
  // An estimate of the memory the target takes, in bytes.
  virtual unsigned GetVideoMemorySize();
  virtual void LogFormat();

  platform::Window* hwnd = nullptr;   // the window (main frame buffer only)
  platform::Window* hdc = nullptr;    // the window the context draws through
  platform::GLContext hglrc = nullptr;
  OVideoBuffer format;  // first the format asked for, then the one obtained
};

// An off-screen render target: a frame-buffer object in a context of its own.
class PBufferContext : public FrameBufferContext {
 public:
  PBufferContext();
  ~PBufferContext() override;
  unsigned GetVideoMemorySize() override;
  void LogFormat() override;

  OTexture* texture = nullptr;  // a copy of the texture the buffer is bound to (owned)
  unsigned pbuffer = 0;         // the frame-buffer object drawn into (of the face chosen)
  unsigned faceBuffers[6] = {}; // one frame-buffer object per face (one only unless a cube map)
  int face = 0;                 // the cube map's face drawn into
  OTexture* previous = nullptr; // the unit's texture before the buffer was bound (owned)
  int boundOn = 0;              // the render target the binding was made on
  unsigned colorTexture = 0;    // its colour attachment
  unsigned depthBuffer = 0;     // its depth and stencil attachment
  bool boundAsTexture = false;
  bool mipmaps = false;
  int width = 0, height = 0;
  int textureDimension = 0;  // 0 none, 1 one-dimensional, 2 two-dimensional, 3 cube map
};

// The format the main frame buffer obtained.
extern OVideoBuffer gFrameBufferFormat;
// Every texture name the renderer generated and has not deleted.
extern std::set<unsigned> gTextureNames;

class OGLRenderer : public ORenderer {
 public:
  OGLRenderer();
  ~OGLRenderer() override;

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
  bool IsCreated() override;
  bool Close() override;
  int CreatePBuffer(const OVideoBuffer* requested, OTexture* texture, bool exactSize) override;
  bool DeletePBuffer(int id) override;
  bool BindPBufferAsTexture(int id, OTexture* texture) override;
  void Present(bool vsync) override;
  int GetMaxLights() override { return maxLights; }
  int GetMaxTextureUnits() override { return maxTextureUnits; }
  int GetMaxTextureLayers() override { return maxTextureLayers; }
  int GetMaxTextureSize() override { return maxTextureSize; }
  int GetMaxElementsVertices() override { return maxElementsVertices; }
  int GetMaxElementsIndices() override { return maxElementsIndices; }
  int Probe() override { return 1; }
  virtual void ActivateTextureUnit(int unit);

  // Releases one off-screen buffer's objects.
  void PBufferDelete(PBufferContext* context);
  // The face (0 to 5: +X, -X, +Y, -Y, +Z, -Z) of a cube-map buffer that
  // drawing into it reaches; false for an unknown buffer or face.
  bool SelectPBufferFace(int id, int face);
  // The stack of the current target, or null.
  RenderStateStack* Stack() const { return current >= 0 && current < kMaxRenderTargets ? contexts[current] : nullptr; }

  bool skipRedundant = true;
  int maxLights = 8;
  int maxTextureUnits = 1;
  int maxTextureLayers = 8;
  int maxTextureSize = 256;
  int maxElementsVertices = 102400;
  int maxElementsIndices = 0;
  int maxAnisotropy = 0;
  // The picture the main frame buffer draws into while the window shows it scaled.
  OScaledPicture picture;

 private:
  // Drawing of the main context follows the window's scaled picture (or
  // its absence) and the picture is shown; false when the picture changed
  // (the window is then shown black for one frame).
  bool FollowPicture(platform::Window* window);
  bool CreateBufferObjects(PBufferContext* pb);
  // The buffer's picture into the texture's GL object, in the buffer's context.
  void CopyBufferToTexture(int id, OTexObject* image);
  void DisableAllTextureTargets();
  void SetTextureEnvironment(OTexture* texture);
  void SetTextureCoordinateGeneration(OTexture* texture);
};

// The GL value of a compare code, stencil operation and blend factor.
unsigned GLCompareFunc(int code);
unsigned GLStencilOp(int code);
unsigned GLBlendFactor(bool fromDestination, int code);
unsigned GLTextureTarget(int dimensions);
unsigned GLUploadFormat(int format);
unsigned GLInternalFormat(int format);

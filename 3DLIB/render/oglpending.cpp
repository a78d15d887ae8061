// Materials, textures and off-screen buffers arrive with the texture and
// material classes; until then these operations do nothing.
#include "render/oglrenderer.h"
#include "render/orenderlog.h"

PBufferContext::PBufferContext() = default;
PBufferContext::~PBufferContext() = default;

void OGLRenderer::SetMaterial(OMaterial*) {}
void OGLRenderer::SetTexture(OTexture*) {}
void OGLRenderer::DeleteTexture(OTexObject*) {}
// Null for any index.
OTexture* OGLRenderer::GetTexture(int) { return nullptr; }
bool OGLRenderer::CopyFrameToTexture(int, OTexture*, bool) { return false; }
void OGLRenderer::DisableAllTextureTargets() {}
void OGLRenderer::SetTextureEnvironment(OTexture*) {}
void OGLRenderer::SetTextureCoordinateGeneration(OTexture*) {}
// Always logs the missing-extension error and returns 0, which is the only id it hands out.
int OGLRenderer::CreatePBuffer(const OVideoBuffer*, OTexture*, bool) {
  render_log::Error("WGL_ARB_pbuffer extension not found. There is no support for PBuffer!");
  render_log::Write("----------------------------------");
  return 0;
}
// Reports every id as invalid and returns false.
bool OGLRenderer::DeletePBuffer(int id) {
  render_log::Error("Request to delete PBuffer with not valid ID=%d.", id);
  return false;
}
// Returns true without any GL call.
bool OGLRenderer::BindPBufferAsTexture(int, OTexture*) { return true; }
void OGLRenderer::PBufferDelete(PBufferContext*) {}

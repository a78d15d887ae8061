#include "render/orenderer.h"

ORenderer* gRenderer = nullptr;

ORenderer::ORenderer() : current(0) {
  for (RenderStateStack*& slot : contexts) slot = nullptr;
}

ORenderer::~ORenderer() {
  if (gRenderer == this) gRenderer = nullptr;
  ResetScreenMode(true);
}

int ORenderer::GetCurrentContext() { return current; }

bool ORenderer::IsCreated() { return false; }

void ORenderer::SetCurrentContext(int id) { SetRenderTarget(id, false); }

int ORenderer::GetMaxTextureLayers() { return 8; }

// The display-mode module defines the real ResetScreenMode; a program that
// never links it (a tool, a test without a window) gets this empty one.
__attribute__((weak)) void ResetScreenMode(bool /*freeStart*/) {}

/*
 * Starts with every target's state stack null and target 0 current; selecting a context means
 * SetRenderTarget without force, and destruction detaches gRenderer and restores the screen mode.
 */
#include "render/orenderer.h"

#include "render/oscreenmode.h"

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

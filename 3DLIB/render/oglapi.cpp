/*
 * Fills OGLApi from the real library twice: ogl, which tests may overwrite, and kReal, which
 * RealOGLApi returns.
 */
#include "render/oglapi.h"

namespace {
OGLApi MakeReal() {
  OGLApi api;
#define FRL_OGL_BIND(fn) api.fn = &::fn;
  FRL_OGL_FUNCTIONS(FRL_OGL_BIND)
#undef FRL_OGL_BIND
  return api;
}
const OGLApi kReal = MakeReal();
}  // namespace

OGLApi ogl = MakeReal();

const OGLApi& RealOGLApi() { return kReal; }

// The renderer reaches OpenGL through this table, so that tests can
// record the calls without a display. It starts bound to the real library.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include "render/oglfunctions.h"

struct OGLApi {
#define FRL_OGL_MEMBER(fn) decltype(&::fn) fn;
  FRL_OGL_FUNCTIONS(FRL_OGL_MEMBER)
#undef FRL_OGL_MEMBER
};

extern OGLApi ogl;

// The table bound to the real library.
const OGLApi& RealOGLApi();

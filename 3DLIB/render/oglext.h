// Which OpenGL extensions the driver offers, their entry points and the
// OpenGL version number. Readers test the flag or the pointer before a call.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

#include "render/oglentrypoints.h"
#include "render/oglextnames.h"

enum OGLExtension {
#define FRL_EXT_ENUM(name) k##name,
  FRL_GL_EXTENSION_NAMES(FRL_EXT_ENUM)
  kFirstWindowSystemExtension,
  kBeforeWindowSystem_ = kFirstWindowSystemExtension - 1,
  FRL_WGL_EXTENSION_NAMES(FRL_EXT_ENUM)
#undef FRL_EXT_ENUM
  kExtensionCount
};

// The OpenGL extension string (no length limit). The window system adds no
// string of its own here: its flags come from what the platform layer offers.
extern std::string ExtensionString;
// Ten times the major plus the minor version; 11 before the first run, at
// least 10 after.
extern int GLVersionNumber;
// One flag per name, true when the name occurs in ExtensionString or the
// platform offers it.
extern bool gExtensionFlags[kExtensionCount];
// Frame-buffer objects, which stand in for off-screen buffers.
extern bool gHasFramebufferObject;
// Copies between frame buffers with scaling (a scaled full-screen picture).
extern bool gHasFramebufferBlit;

inline bool HasExtension(OGLExtension e) { return gExtensionFlags[e]; }
const char* ExtensionName(OGLExtension e);

// The entry points; null when the driver lacks them or their extension is
// not listed (on GLX a resolved address alone proves nothing).
namespace oglext {
#define FRL_EXT_POINTER(ext, fn, type) extern type fn;
#define FRL_FBO_POINTER(fn, type) extern type fn;
FRL_GL_ENTRY_POINTS(FRL_EXT_POINTER)
FRL_FBO_ENTRY_POINTS(FRL_FBO_POINTER)
extern PFNGLBLITFRAMEBUFFEREXTPROC glBlitFramebufferEXT;
#undef FRL_EXT_POINTER
#undef FRL_FBO_POINTER
}  // namespace oglext

// What the window system offers in place of its own extension string.
struct OWindowSystemCaps {
  bool multisample = false;
  bool framebufferObjects = false;  // off-screen buffers and render-to-texture
};

// Window-system flags alone (before a context exists).
void InitWGLExtensions(const OWindowSystemCaps& caps);
// Everything, from the current context.
void InitGLExtensions();

// The work of InitGLExtensions on given strings and a given resolver.
using OProcResolver = void* (*)(const char* name);
void InitExtensionsFrom(const char* version, const char* extensions, const OWindowSystemCaps& caps,
                        OProcResolver resolve);
// Major and minor digits of a version string ("4.5 (Compatibility Profile)
// Mesa 22.3.6" -> 45); previous when there is no string; at least 10.
int ParseGLVersion(const char* version, int previous);
// Back to the start state (tests).
void ResetExtensions();

/*
 * Works out which OpenGL and window-system extensions the current context offers, records the
 * OpenGL version number and resolves the extension entry points into the oglext pointers.
 * InitExtensionsFrom does all of this on given strings and a given resolver. InitGLExtensions
 * feeds it from glGetString and the platform resolver, InitWGLExtensions sets only the
 * window-system flags, and ResetExtensions restores the start state. The lists in oglentrypoints.h
 * are expanded three times, to define, resolve and clear the pointers, so an entry added to a list
 * is handled in all three places.
 */
#include "render/oglext.h"

#include <cstring>

#include "platform/sdl/osdlwindow.h"

std::string ExtensionString;
int GLVersionNumber = 11;
bool gExtensionFlags[kExtensionCount];
bool gHasFramebufferObject = false;
bool gHasFramebufferBlit = false;

namespace oglext {
// Every pointer starts null, so a call made before initialisation finds null rather than a stale
// address.
#define FRL_EXT_POINTER(ext, fn, type) type fn = nullptr;
#define FRL_FBO_POINTER(fn, type) type fn = nullptr;
FRL_GL_ENTRY_POINTS(FRL_EXT_POINTER)
FRL_FBO_ENTRY_POINTS(FRL_FBO_POINTER)
PFNGLBLITFRAMEBUFFEREXTPROC glBlitFramebufferEXT = nullptr;
#undef FRL_EXT_POINTER
#undef FRL_FBO_POINTER
}  // namespace oglext

namespace {

// Built from the same name lists as OGLExtension. The enum's marker shares its value with the
// first window-system name, and the table has no slot for the marker, so kNames[i] names
// gExtensionFlags[i] for every i.
const char* const kNames[kExtensionCount] = {
#define FRL_EXT_NAME(name) #name,
    FRL_GL_EXTENSION_NAMES(FRL_EXT_NAME) FRL_WGL_EXTENSION_NAMES(FRL_EXT_NAME)
#undef FRL_EXT_NAME
};

// A substring search, so a name that is the start of a longer listed name also counts:
// "GL_EXT_texture" is found inside "GL_EXT_texture3D".
bool Listed(const char* name) { return ExtensionString.find(name) != std::string::npos; }

void SetWindowSystemFlags(const OWindowSystemCaps& caps) {
  for (int i = kFirstWindowSystemExtension; i < kExtensionCount; ++i)
    gExtensionFlags[i] = Listed(kNames[i]);
  // Pixel format and swap control are set true whatever was found. Multisample can only be added
  // by caps, while pbuffer and render-to-texture follow caps exactly and drop anything the string
  // matched.
  gExtensionFlags[kWGL_ARB_pixel_format] = true;
  gExtensionFlags[kWGL_ARB_multisample] = gExtensionFlags[kWGL_ARB_multisample] || caps.multisample;
  gExtensionFlags[kWGL_ARB_pbuffer] = caps.framebufferObjects;
  gExtensionFlags[kWGL_ARB_render_texture] = caps.framebufferObjects;
  gExtensionFlags[kWGL_EXT_swap_control] = true;
}

void* SystemResolver(const char* name) { return platform::GetGLProcAddress(name); }

}  // namespace

const char* ExtensionName(OGLExtension e) {
  return e >= 0 && e < kExtensionCount && kNames[e] ? kNames[e] : "";
}

// Skips leading non-digits, reads every digit of the major version and only the first digit after
// the dot. "4.5 (Compatibility…)" gives 45, "3.10" gives 31, and "" gives 0, which is raised to
// 10.
int ParseGLVersion(const char* version, int previous) {
  if (!version) return previous < 10 ? 10 : previous;
  int major = 0, minor = 0;
  const char* p = version;
  while (*p && (*p < '0' || *p > '9')) ++p;
  while (*p >= '0' && *p <= '9') major = major * 10 + (*p++ - '0');
  if (*p == '.') {
    ++p;
    if (*p >= '0' && *p <= '9') minor = *p - '0';
  }
  int n = major * 10 + minor;
  return n < 10 ? 10 : n;
}

void InitWGLExtensions(const OWindowSystemCaps& caps) { SetWindowSystemFlags(caps); }

void InitExtensionsFrom(const char* version, const char* extensions, const OWindowSystemCaps& caps,
                        OProcResolver resolve) {
  // Clearing first means a null extension string leaves every GL flag false.
  ExtensionString.clear();
  GLVersionNumber = ParseGLVersion(version, GLVersionNumber);
  if (extensions) ExtensionString = extensions;
  for (int i = 0; i < kFirstWindowSystemExtension; ++i) gExtensionFlags[i] = Listed(kNames[i]);
  gHasFramebufferObject = Listed("GL_EXT_framebuffer_object");
  SetWindowSystemFlags(caps);
// A pointer is resolved only when its extension flag is set. Otherwise it stays null even if the
// resolver could supply an address.
#define FRL_EXT_RESOLVE(ext, fn, type) \
  oglext::fn = gExtensionFlags[k##ext] ? reinterpret_cast<type>(resolve(#fn)) : nullptr;
#define FRL_FBO_RESOLVE(fn, type) \
  oglext::fn = gHasFramebufferObject ? reinterpret_cast<type>(resolve(#fn)) : nullptr;
  FRL_GL_ENTRY_POINTS(FRL_EXT_RESOLVE)
  FRL_FBO_ENTRY_POINTS(FRL_FBO_RESOLVE)
  gHasFramebufferBlit = gHasFramebufferObject && Listed("GL_EXT_framebuffer_blit");
  oglext::glBlitFramebufferEXT =
      gHasFramebufferBlit ? reinterpret_cast<PFNGLBLITFRAMEBUFFEREXTPROC>(resolve("glBlitFramebufferEXT")) : nullptr;
  // Only the blit flag is cleared when resolution fails, so that flag and its pointer always
  // agree.
  if (!oglext::glBlitFramebufferEXT) gHasFramebufferBlit = false;
#undef FRL_EXT_RESOLVE
#undef FRL_FBO_RESOLVE
}

// Needs a current context, because both strings come from glGetString, and caps are read from the
// same GL extension string.
void InitGLExtensions() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  OWindowSystemCaps caps;
  caps.multisample = extensions && std::strstr(extensions, "GL_ARB_multisample") != nullptr;
  caps.framebufferObjects = extensions && std::strstr(extensions, "GL_EXT_framebuffer_object") != nullptr;
  InitExtensionsFrom(version, extensions, caps, SystemResolver);
}

void ResetExtensions() {
  ExtensionString.clear();
  GLVersionNumber = 11;
  for (bool& f : gExtensionFlags) f = false;
  gHasFramebufferObject = false;
  gHasFramebufferBlit = false;
  oglext::glBlitFramebufferEXT = nullptr;
#define FRL_EXT_CLEAR(ext, fn, type) oglext::fn = nullptr;
#define FRL_FBO_CLEAR(fn, type) oglext::fn = nullptr;
  FRL_GL_ENTRY_POINTS(FRL_EXT_CLEAR)
  FRL_FBO_ENTRY_POINTS(FRL_FBO_CLEAR)
#undef FRL_EXT_CLEAR
#undef FRL_FBO_CLEAR
}

// Pins the name counts, so adding or removing a name in either list fails to compile until this is
// updated.
static_assert(kFirstWindowSystemExtension == 230 && kExtensionCount == 254, "230 OpenGL and 24 window-system names");

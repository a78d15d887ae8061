/*
 * Builds the recording OpenGL table. For each function in the FRL_OGL_FUNCTIONS list, a Recorder
 * instance with that entry's own signature formats the name and arguments as text, appends it to
 * the shared Calls list and returns a value-initialised result. Constructing RecordingGL clears
 * the list, restarts texture names at 1 and installs these recorders into ogl. It then replaces
 * three query entries with versions that fill their outputs. The destructor puts RealOGLApi()
 * back.
 */
#include "render/recording_gl.h"

#include <GL/gl.h>

#include <cstdio>
#include <tuple>

#include "render/oglapi.h"

// Starts at 1 because GL keeps name 0 for the default texture.
int RecordingGL::nextTextureName = 1;

namespace {

// The name table and the index enum come from the same list, so kFunctionNames[kIndex_fn] is
// always the text of fn.
const char* const kFunctionNames[] = {
#define FRL_NAME(fn) #fn,
    FRL_OGL_FUNCTIONS(FRL_NAME)
#undef FRL_NAME
};
enum {
#define FRL_INDEX(fn) kIndex_##fn,
  FRL_OGL_FUNCTIONS(FRL_INDEX)
#undef FRL_INDEX
};

// Listed enums print as their macro names and anything else as hex, e.g. 0x1234. Every unsigned
// argument goes through here, so a count or name equal to a listed value prints as that enum.
std::string EnumName(unsigned e) {
  switch (e) {
#define N(x) case x: return #x;
    N(GL_FOG) N(GL_LIGHTING) N(GL_BLEND) N(GL_DEPTH_TEST) N(GL_ALPHA_TEST) N(GL_STENCIL_TEST)
    N(GL_SCISSOR_TEST) N(GL_CULL_FACE) N(GL_COLOR_MATERIAL) N(GL_TEXTURE_1D) N(GL_TEXTURE_2D)
    N(GL_TEXTURE_3D) N(GL_TEXTURE_CUBE_MAP) N(GL_MODELVIEW) N(GL_PROJECTION) N(GL_TEXTURE)
    N(GL_LIGHT0) N(GL_LIGHT1) N(GL_LIGHT2) N(GL_LIGHT6) N(GL_FRONT) N(GL_BACK) N(GL_FRONT_AND_BACK)
    N(GL_LINE) N(GL_FILL) N(GL_AMBIENT) N(GL_DIFFUSE) N(GL_SPECULAR) N(GL_EMISSION) N(GL_SHININESS)
    N(GL_AMBIENT_AND_DIFFUSE) N(GL_POSITION) N(GL_SPOT_CUTOFF) N(GL_SPOT_DIRECTION) N(GL_SPOT_EXPONENT)
    N(GL_CONSTANT_ATTENUATION) N(GL_LINEAR_ATTENUATION) N(GL_QUADRATIC_ATTENUATION)
    N(GL_LIGHT_MODEL_AMBIENT) N(GL_LIGHT_MODEL_TWO_SIDE) N(GL_LIGHT_MODEL_COLOR_CONTROL)
    N(GL_SEPARATE_SPECULAR_COLOR) N(GL_SINGLE_COLOR) N(GL_FOG_START) N(GL_FOG_END) N(GL_FOG_MODE)
    N(GL_FOG_COLOR) N(GL_FOG_DENSITY) N(GL_FOG_HINT) N(GL_DONT_CARE) N(GL_LINEAR) N(GL_EXP) N(GL_EXP2)
    N(GL_NEVER) N(GL_LESS) N(GL_EQUAL) N(GL_LEQUAL) N(GL_GREATER) N(GL_NOTEQUAL) N(GL_GEQUAL) N(GL_ALWAYS)
    N(GL_KEEP) N(GL_REPLACE) N(GL_INCR) N(GL_DECR) N(GL_INVERT)
    N(GL_SRC_COLOR) N(GL_ONE_MINUS_SRC_COLOR) N(GL_SRC_ALPHA) N(GL_ONE_MINUS_SRC_ALPHA)
    N(GL_DST_ALPHA) N(GL_ONE_MINUS_DST_ALPHA) N(GL_DST_COLOR) N(GL_ONE_MINUS_DST_COLOR) N(GL_SRC_ALPHA_SATURATE)
    N(GL_TEXTURE_WRAP_S) N(GL_TEXTURE_WRAP_T) N(GL_TEXTURE_WRAP_R) N(GL_REPEAT) N(GL_CLAMP) N(GL_CLAMP_TO_EDGE)
    N(GL_TEXTURE_MIN_FILTER) N(GL_TEXTURE_MAG_FILTER) N(GL_NEAREST) N(GL_NEAREST_MIPMAP_NEAREST)
    N(GL_LINEAR_MIPMAP_NEAREST) N(GL_NEAREST_MIPMAP_LINEAR) N(GL_LINEAR_MIPMAP_LINEAR)
    N(GL_TEXTURE_ENV) N(GL_TEXTURE_ENV_MODE) N(GL_MODULATE) N(GL_DECAL) N(GL_TEXTURE_ENV_COLOR)
    N(GL_RGB) N(GL_RGBA) N(GL_LUMINANCE) N(GL_ALPHA) N(GL_LUMINANCE_ALPHA) N(GL_INTENSITY) N(GL_UNSIGNED_BYTE)
    N(GL_S) N(GL_T) N(GL_R) N(GL_Q) N(GL_TEXTURE_GEN_MODE) N(GL_OBJECT_LINEAR) N(GL_EYE_LINEAR)
    N(GL_SPHERE_MAP) N(GL_OBJECT_PLANE) N(GL_EYE_PLANE) N(GL_TEXTURE_GEN_S) N(GL_TEXTURE_GEN_T)
    N(GL_TEXTURE_GEN_R) N(GL_TEXTURE_GEN_Q) N(GL_PERSPECTIVE_CORRECTION_HINT) N(GL_NICEST)
    N(GL_COMBINE_ARB) N(GL_COMBINE_RGB_ARB) N(GL_ADD) N(GL_SUBTRACT_ARB) N(GL_DOT3_RGB_ARB)
    N(GL_SOURCE0_RGB_ARB) N(GL_SOURCE1_RGB_ARB) N(GL_OPERAND0_RGB_ARB) N(GL_OPERAND1_RGB_ARB)
    N(GL_PREVIOUS_ARB) N(GL_GENERATE_MIPMAP_SGIS) N(GL_TEXTURE_MAX_ANISOTROPY_EXT)
    N(GL_BACK_LEFT) N(GL_FRONT_LEFT)
    N(GL_COLOR_ATTACHMENT0_EXT)
#undef N
    default: {
      // Room for "0x", eight hex digits and the terminator.
      char b[16];
      std::snprintf(b, sizeof b, "0x%X", e);
      return b;
    }
  }
}

std::string Arg(unsigned v) { return EnumName(v); }
std::string Arg(int v) { return std::to_string(v); }
std::string Arg(unsigned char v) { return std::to_string(static_cast<int>(v)); }
std::string Arg(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}
std::string Arg(float v) { return Arg(static_cast<double>(v)); }
// Prints the first four floats, e.g. {1,0,0,1}, so the pointer must reach at least four.
std::string Arg(const float* p) {
  if (!p) return "null";
  return "{" + Arg(p[0]) + "," + Arg(p[1]) + "," + Arg(p[2]) + "," + Arg(p[3]) + "}";
}
std::string Arg(float* p) { return Arg(static_cast<const float*>(p)); }
// Any other pointer prints as ptr; float pointers take the exact overloads above.
template <typename T>
std::string Arg(T*) {
  return "ptr";
}

template <typename F>
struct Recorder;
template <typename R, typename... A>
struct Recorder<R (*)(A...)> {
  template <int I>
  static R Call(A... a) {
    std::string s = std::string(kFunctionNames[I]) + "(";
    bool first = true;
    ((s += (first ? "" : ", ") + Arg(a), first = false), ...);
    RecordingGL::Calls().push_back(s + ")");
    // R() is zero or null for values and is allowed for void too.
    return R();
  }
};

void GenTextures(GLsizei n, GLuint* names) {
  RecordingGL::Calls().push_back("glGenTextures(" + std::to_string(n) + ")");
  // Consecutive names from the shared counter: after construction, two calls with n = 1 give 1 and
  // then 2.
  for (GLsizei i = 0; i < n; ++i) names[i] = static_cast<GLuint>(RecordingGL::nextTextureName++);
}
void GetFloatv(GLenum e, GLfloat* out) {
  RecordingGL::Calls().push_back("glGetFloatv(" + EnumName(e) + ")");
  // Writes 16 floats whatever is asked for, with 1 at indices 0, 5, 10 and 15 (the identity
  // matrix), so the caller's buffer must hold 16.
  for (int i = 0; i < 16; ++i) out[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}
void GetIntegerv(GLenum e, GLint* out) {
  RecordingGL::Calls().push_back("glGetIntegerv(" + EnumName(e) + ")");
  *out = 8;
}

}  // namespace

std::vector<std::string>& RecordingGL::Calls() {
  static std::vector<std::string> calls;
  return calls;
}

std::vector<std::string> RecordingGL::Matching(const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& c : Calls())
    if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
  return out;
}

RecordingGL::RecordingGL() {
  Calls().clear();
  nextTextureName = 1;
// Assigned first, so the three handwritten entries after it are not overwritten.
#define FRL_RECORD(fn) ogl.fn = &Recorder<decltype(ogl.fn)>::template Call<kIndex_##fn>;
  FRL_OGL_FUNCTIONS(FRL_RECORD)
#undef FRL_RECORD
  ogl.glGenTextures = GenTextures;
  ogl.glGetFloatv = GetFloatv;
  ogl.glGetIntegerv = GetIntegerv;
}

RecordingGL::~RecordingGL() { ogl = RealOGLApi(); }

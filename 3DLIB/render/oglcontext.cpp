// The context side of the OpenGL renderer: the main context on the game
// window, formats and their report, off-screen buffers, present and close.
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

#include "render/oglapi.h"
#include "render/oglext.h"
#include "render/oglrenderer.h"
#include "render/orenderlog.h"
#include "render/oscreenmode.h"
#include "scene/otexture.h"

// Copy of the main context's obtained format, taken in Create. Its depth, stencil and accumulation
// bits decide which buffers the first clear touches.
OVideoBuffer gFrameBufferFormat;
// Texture names deleted in Close while the main context is current; Close empties the set either
// way.
std::set<unsigned> gTextureNames;

namespace {

const char kSeparator[] = "----------------------------------";

// Which attempt gave the window its format: 1 the full wish, 2 the basic one.
int gFormatAttempt = 0;

// The format of the current context, as the renderer reports it.
bool DescribeFormat(OVideoBuffer* out, int number) {
  // Every field is zeroed first, so a failed description leaves an empty record with formatNumber
  // 0, which LogFormat prints without a memory line.
  OVideoBuffer& f = *out;
  f.reserved = 0;
  f.formatNumber = 0;
  f.redBits = f.greenBits = f.blueBits = f.colorBits = f.alphaBits = 0;
  f.accumRedBits = f.accumGreenBits = f.accumBlueBits = f.accumBits = f.accumAlphaBits = 0;
  f.stencilBits = f.depthBits = f.auxBuffers = f.samples = 0;
  f.doubleBuffered = f.stereo = f.pbufferSupport = f.textureBindSupport = false;
  f.acceleration = f.swapMethod = 0;
  if (!platform::CurrentGLContext()) {
    render_log::Error("Could not receive general description of pixel format #%d", number);
    return false;
  }
  // Values come from whichever context is current, so callers make the intended one current first.
  platform::GLFormat g = platform::DescribeCurrentFormat();
  f.doubleBuffered = g.doubleBuffer;
  f.depthBits = g.depth;
  f.stencilBits = g.stencil;
  f.auxBuffers = g.auxBuffers;
  f.swapMethod = 0;
  f.stereo = g.stereo;
  // A working context counts as accelerated: software rasterisers serve too.
  f.acceleration = g.accelerated ? kAccelerationFull : kAccelerationMiniDriver;
  f.redBits = g.red;
  f.greenBits = g.green;
  f.blueBits = g.blue;
  f.alphaBits = g.alpha;
  f.accumRedBits = g.accumRed;
  f.accumGreenBits = g.accumGreen;
  f.accumBlueBits = g.accumBlue;
  f.accumAlphaBits = g.accumAlpha;
  // Samples count only when the context has sample buffers; otherwise 0.
  f.samples = g.sampleBuffers > 0 ? g.samples : 0;
  // Both capabilities follow gHasFramebufferObject, since the off-screen buffers here are
  // frame-buffer objects.
  f.pbufferSupport = f.textureBindSupport = gHasFramebufferObject;
  // A non-zero number is what makes LogFormat add the video memory line.
  f.formatNumber = number;
  return true;
}

void LogFormatCommon(const OVideoBuffer& f, unsigned memory) {
  // Requested formats normally carry formatNumber 0, so their log has no memory size.
  if (f.formatNumber != 0) {
    render_log::Write("Format number          : %d", f.formatNumber);
    render_log::Write("   video memory size   : %d bytes", static_cast<int>(memory));
  }
  // Acceleration 0 logs as software, 1 as the mini-driver, and any other value as full hardware.
  if (f.acceleration == 0) render_log::Write("   acceleration        : software");
  else if (f.acceleration == 1) render_log::Write("   acceleration        : OpenGL mini-driver");
  else render_log::Write("   acceleration        : full hardware");
  render_log::Write("   color bits RxGxBxA  : %dx%dx%dx%d", f.redBits, f.greenBits, f.blueBits, f.alphaBits);
  render_log::Write("   accum bits RxGxBxA  : %dx%dx%dx%d", f.accumRedBits, f.accumGreenBits, f.accumBlueBits,
                    f.accumAlphaBits);
  render_log::Write("   depth x stencil bits: %dx%d", f.depthBits, f.stencilBits);
  render_log::Write("   FSAA sapmles        : %d", f.samples);
  render_log::Write("   num of AUX buffers  : %d", f.auxBuffers);
  render_log::Write("   double buffered     : %d", f.doubleBuffered ? 1 : 0);
  render_log::Write("   stereo buffered     : %d", f.stereo ? 1 : 0);
  if (f.swapMethod == 1) render_log::Write("   swap method         : copy");
  else if (f.swapMethod == 2) render_log::Write("   swap method         : exchange");
  else render_log::Write("   swap method         : unknown");
  render_log::Write("   supports pbuffer    : %d", f.pbufferSupport ? 1 : 0);
  render_log::Write("   supports texture bind:%d", f.textureBindSupport ? 1 : 0);
}

unsigned MemorySize(const OVideoBuffer& f, unsigned long long pixels, bool mipmaps, int width, int height,
                    bool cube) {
  // Bytes per pixel sum the colour, accumulation, depth and stencil bits. Example: 8x8x8x8 colour,
  // no accumulation, 24 depth and 8 stencil give (32+24+8)/8 = 8. At 640x480 (307200 pixels),
  // double-buffered, the total is 8*307200 + 307200*4 = 3686400.
  unsigned long long colour = static_cast<unsigned>(f.redBits + f.greenBits + f.blueBits + f.alphaBits);
  unsigned long long accum =
      static_cast<unsigned>(f.accumRedBits + f.accumGreenBits + f.accumBlueBits + f.accumAlphaBits);
  unsigned long long bytesPerPixel = (colour + accum + static_cast<unsigned>(f.stencilBits) +
                                      static_cast<unsigned>(f.depthBits)) / 8;
  // The back buffer counts colour bytes of the base level only, before mipmaps, cube faces,
  // samples or stereo are applied.
  unsigned long long back = f.doubleBuffered ? pixels * (colour / 8) : 0;
  if (mipmaps) {
    unsigned long long w = static_cast<unsigned>(width), h = static_cast<unsigned>(height);
    // Adds halved levels until the width reaches 1 or the height drops below 2. Example: 256x256
    // adds 128x128, 64x64 and so on down to 1x1; 256x4 adds 128x2 and 64x1 and stops.
    while (w / 2 != 0 && h >= 2) {
      w /= 2;
      h /= 2;
      pixels += w * h;
    }
  }
  // Cube maps count six faces, mip levels included.
  if (cube) pixels *= 6;
  if (f.samples != 0) pixels *= static_cast<unsigned>(f.samples);
  // Stereo doubles the front part only; the back buffer is added once.
  unsigned long long total = bytesPerPixel * pixels * (f.stereo ? 2 : 1) + back;
  return static_cast<unsigned>(total);
}

// The extension names in lines of at most 79 characters, each name with
// its leading blank.
void LogExtensionLines(const std::string& all) {
  std::string line;
  size_t i = 0;
  while (i < all.size()) {
    size_t start = i;
    // The search starts past i so that each piece keeps its own leading blank. Example: "GL_A
    // GL_B" splits into "GL_A", which gets a blank added, and " GL_B".
    size_t next = all.find(' ', i + 1);
    if (next == std::string::npos) next = all.size();
    std::string piece = all.substr(start, next - start);
    i = next;
    // A run of blanks yields single-blank pieces, which are skipped.
    if (piece.empty() || piece == " ") continue;
    if (piece[0] != ' ') piece = " " + piece;
    // The line is written out before a piece would push it past 79 characters. An empty line
    // always takes the piece, so a name longer than 79 still gets a line of its own.
    if (line.size() + piece.size() > 79 && !line.empty()) {
      render_log::Write("    %s", line.c_str());
      line.clear();
    }
    line += piece;
  }
  if (!line.empty()) render_log::Write("    %s", line.c_str());
}

int GetInt(GLenum e) {
  GLint v = 0;
  // Goes through the ogl table so tests see the query; returns 0 if the query writes nothing.
  ogl.glGetIntegerv(e, &v);
  return v;
}

}  // namespace

// ---- contexts --------------------------------------------------------------

FrameBufferContext::FrameBufferContext() = default;
FrameBufferContext::~FrameBufferContext() = default;

unsigned FrameBufferContext::GetVideoMemorySize() {
  // Uses the screen mode's size and falls back to the display's current mode while the screen mode
  // has none; negative sizes count as 0.
  int w = gScreenMode.width, h = gScreenMode.height;
  if (w <= 0 || h <= 0) {
    platform::DisplayMode cur = platform::CurrentDisplay().Current();
    w = cur.width;
    h = cur.height;
  }
  unsigned long long pixels = static_cast<unsigned long long>(w > 0 ? w : 0) * static_cast<unsigned>(h > 0 ? h : 0);
  return MemorySize(format, pixels, false, 0, 0, false);
}

// Memory is reported only once DescribeFormat has set a format number.
void FrameBufferContext::LogFormat() { LogFormatCommon(format, format.formatNumber ? GetVideoMemorySize() : 0); }


// The context owns texture and previous, and deletes both with itself.
PBufferContext::PBufferContext() : texture(new OTexture(OTexture::kDefaultFlags)) {}
PBufferContext::~PBufferContext() {
  delete texture;
  delete previous;
}

unsigned PBufferContext::GetVideoMemorySize() {
  unsigned long long pixels =
      static_cast<unsigned long long>(width > 0 ? width : 0) * static_cast<unsigned>(height > 0 ? height : 0);
  // Cube buffers (textureDimension 3) count six faces; mipmaps adds their levels.
  return MemorySize(format, pixels, mipmaps, width, height, textureDimension == 3);
}

void PBufferContext::LogFormat() {
  LogFormatCommon(format, format.formatNumber ? GetVideoMemorySize() : 0);
  render_log::Write("   width x height      : %dx%d", width, height);
  render_log::Write("   pbuffer texture dim : %d", textureDimension);
  render_log::Write("   pbuffer tex mipmaps : %d", mipmaps ? 1 : 0);
}

// ---- the main context --------------------------------------------------------

bool OGLRenderer::IsCreated() {
  // Created means slot 0 holds a stack whose frame-buffer context has a GL context. A failed
  // Create can leave the slot and context in place without one.
  RenderStateStack* s = contexts[0];
  return s && s->context && s->context->hglrc;
}

bool OGLRenderer::Create(platform::Window* window, const OVideoBuffer* requested) {
  // Creating a renderer that already exists closes everything first, off-screen buffers included.
  if (IsCreated()) Close();
  current = 0;
  if (!contexts[0]) contexts[0] = new RenderStateStack;
  RenderStateStack* stack = contexts[0];
  if (!stack->context) stack->context = new FrameBufferContext;
  FrameBufferContext* ctx = stack->context;
  // Both handles hold the platform window; every later MakeCurrent passes hdc.
  ctx->hwnd = window;
  ctx->hdc = window;
  ctx->format = requested ? *requested : OVideoBuffer();
  render_log::Write(kSeparator);
  render_log::Write("Frame buffer requested format:");
  // The requested format is logged before anything is made; it gets a memory line only if it
  // carries a format number.
  ctx->LogFormat();
  render_log::Write(kSeparator);

  if (ctx->format.formatNumber != 0) {
    // Formats are chosen when the window is made; a number cannot be set later.
    render_log::Write("Trying to set user supplied pixel format number %d...", ctx->format.formatNumber);
    render_log::Error("Failed to set user supplied pixel format number %d. Win32 error %d", ctx->format.formatNumber, 0);
    render_log::Write("Running pixel format query procedure...");
  }

  // The window's format was fixed when the window was made. 0 comes only from a null window, since
  // every window that exists has attempt 1 or 2.
  gFormatAttempt = window ? platform::GLAttemptOf(window) : 0;
  if (gFormatAttempt == 0) {
    ctx->format = OVideoBuffer();
    ctx->format.colorBits = ctx->format.depthBits = 0;
    ctx->format.doubleBuffered = false;
    ctx->format.acceleration = 0;
    render_log::Error("Could not set pixel format! Exit application!");
    // hdc is cleared while hglrc stays null, so IsCreated stays false.
    ctx->hdc = nullptr;
    return false;
  }

  ctx->hglrc = platform::CreateGLContext(window, nullptr);
  // On failure, Close removes any off-screen buffers, the slot and any context that was made.
  if (!ctx->hglrc || !platform::MakeCurrent(window, ctx->hglrc)) {
    render_log::Error("Creating main OpenGL context failed.");
    render_log::Write("%s", platform::LastError());
    Close();
    return false;
  }
  // Extensions are loaded only after the context is current, because their queries need one.
  InitGLExtensions();

  // There is a single format, numbered by the attempt: 1 logs as extended and 2 as base.
  int number = gFormatAttempt;
  if (gFormatAttempt == 1) {
    render_log::Write("%d possible extended pixel formats found.", 1);
    render_log::Write("Extended pixel format number %d was set successfully.", number);
    render_log::Write(kSeparator);
    render_log::Write("List of found extended pixel formats:");
  } else {
    render_log::Write("%d possible base pixel formats found.", 1);
    render_log::Write("Pixel format number %d was set successfully.", number);
    render_log::Write(kSeparator);
    render_log::Write("List of found pixel formats:");
  }
  // The requested format is replaced by the obtained one, and gFrameBufferFormat takes a copy
  // whether or not that succeeded.
  if (DescribeFormat(&ctx->format, number)) {
    ctx->LogFormat();
    render_log::Write(kSeparator);
  }
  gFrameBufferFormat = ctx->format;

  render_log::Write("***************************************************");
  render_log::Write("   GL_RED_BITS = %d", GetInt(GL_RED_BITS));
  render_log::Write("   GL_GREEN_BITS = %d", GetInt(GL_GREEN_BITS));
  render_log::Write("   GL_BLUE_BITS = %d", GetInt(GL_BLUE_BITS));
  render_log::Write("   GL_ALPHA_BITS = %d", GetInt(GL_ALPHA_BITS));
  render_log::Write("   GL_DITHER = %d", GetInt(GL_DITHER));
  render_log::Write("%s", "");
  render_log::Write("GL info**********************************************************************");
  auto str = [](GLenum e) {
    const GLubyte* s = ogl.glGetString(e);
    return s ? reinterpret_cast<const char*>(s) : "";
  };
  render_log::Write("GL vendor    :  %s", str(GL_VENDOR));
  render_log::Write("GL version   :  %s", str(GL_VERSION));
  render_log::Write("GL renderer  :  %s", str(GL_RENDERER));
  render_log::Write("%s", "");
  render_log::Write("Supported GL extensions:*****************************************************");
  LogExtensionLines(ExtensionString);
  render_log::CloseFile();

  // Only buffers the format has are cleared. Example: 24 depth bits, no stencil and no
  // accumulation give COLOR|DEPTH.
  GLbitfield clearMask = GL_COLOR_BUFFER_BIT;
  if (gFrameBufferFormat.depthBits > 0) clearMask |= GL_DEPTH_BUFFER_BIT;
  if (gFrameBufferFormat.stencilBits > 0) clearMask |= GL_STENCIL_BUFFER_BIT;
  if (gFrameBufferFormat.accumRedBits + gFrameBufferFormat.accumGreenBits + gFrameBufferFormat.accumBlueBits +
          gFrameBufferFormat.accumAlphaBits > 0)
    clearMask |= GL_ACCUM_BUFFER_BIT;
  ogl.glClear(clearMask);

  render_log::Write("%s", "");
  render_log::Write("GL Limits=======================================================================");
  maxLights = GetInt(GL_MAX_LIGHTS);
  render_log::Write("   GL_MAX_LIGHTS           = %u", static_cast<unsigned>(maxLights));
  maxTextureSize = GetInt(GL_MAX_TEXTURE_SIZE);
  render_log::Write("   GL_MAX_TEXTURE_SIZE     = %u x %u", static_cast<unsigned>(maxTextureSize),
                    static_cast<unsigned>(maxTextureSize));
  // maxAnisotropy and maxTextureUnits keep their earlier values when the extension is missing.
  if (HasExtension(kGL_EXT_texture_filter_anisotropic)) {
    GLfloat a = 0;
    ogl.glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &a);
    maxAnisotropy = static_cast<int>(a);
  }
  render_log::Write("   GL_MAX_ANISOTROPY = %d", maxAnisotropy);
  if (HasExtension(kGL_ARB_multitexture)) maxTextureUnits = GetInt(GL_MAX_TEXTURE_UNITS_ARB);
  render_log::Write("   GL_MAX_TEXTURE_UNIT_ARB = %d", maxTextureUnits);
  maxElementsVertices = GetInt(GL_MAX_ELEMENTS_VERTICES);
  render_log::Write("   GL_MAX_ELEMENTS_VERTICES= %u", static_cast<unsigned>(maxElementsVertices));
  maxElementsIndices = GetInt(GL_MAX_ELEMENTS_INDICES);
  render_log::Write("   GL_MAX_ELEMENTS_INDICES = %u", static_cast<unsigned>(maxElementsIndices));
  render_log::Write("   GL_MAX_MODELVIEW_STACK_DEPTH    = %d", GetInt(GL_MAX_MODELVIEW_STACK_DEPTH));
  render_log::Write("   GL_MAX_PROJECTION_STACK_DEPTH   = %d", GetInt(GL_MAX_PROJECTION_STACK_DEPTH));
  render_log::Write("   GL_MAX_TEXTURE_STACK_DEPTH      = %d", GetInt(GL_MAX_TEXTURE_STACK_DEPTH));
  render_log::Write("   GL_MAX_ATTRIB_STACK_DEPTH       = %d", GetInt(GL_MAX_ATTRIB_STACK_DEPTH));
  render_log::Write("   GL_MAX_CLIENT_ATTRIB_STACK_DEPTH= %d", GetInt(GL_MAX_CLIENT_ATTRIB_STACK_DEPTH));
  render_log::Write("%s", "");
  render_log::Write("%s", std::string(80, '=').c_str());

  ogl.glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

  // gRenderer must point here before the defaults are sent. As for off-screen targets,
  // skipRedundant is off during ResetToDefaults so the defaults go out in full, and then it is
  // turned back on.
  gRenderer = this;
  skipRedundant = false;
  current = 0;
  stack->ResetToDefaults();
  skipRedundant = true;
  render_log::CloseFile();

  // When GLVersionNumber is below 12, a single texture unit is used whatever the query reported.
  if (GLVersionNumber < 12) maxTextureUnits = 1;
  // The scaled picture is set up before the first frame.
  FollowPicture(window);
  // current is already 0 and gRenderer is this, so this returns true at once: a Create that gets
  // here succeeds.
  return SetRenderTarget(0, false);
}

bool OGLRenderer::Close() {
  // Off-screen buffers go first, while slot 0 still exists for DeletePBuffer to return to.
  for (int id = 1; id < kMaxRenderTargets; ++id)
    if (contexts[id]) DeletePBuffer(id);
  if (RenderStateStack* stack = contexts[0]) {
    // Forced, so the main target is selected even when the record already names it; the texture
    // names below belong to its context.
    SetRenderTarget(0, true);
    FrameBufferContext* ctx = stack->context;
    // Textures are deleted only when the main context really is current; otherwise the names are
    // dropped from the set without deletion.
    if (ctx && ctx->hglrc && platform::CurrentGLContext() == ctx->hglrc) {
      for (unsigned name : gTextureNames) {
        GLuint n = name;
        ogl.glDeleteTextures(1, &n);
      }
    }
    gTextureNames.clear();
    stack->ReleaseTextures();
    // The stack goes before the context; ctx is deleted separately below.
    delete stack;
    contexts[0] = nullptr;
    if (ctx && ctx->hglrc && platform::CurrentGLContext() == ctx->hglrc) picture.Release();
    if (ctx) {
      // The current context is released before deletion; a failed release is only logged.
      if (platform::CurrentGLContext() && !platform::MakeCurrent(ctx->hdc, nullptr))
        render_log::Error("Close(): wglMakeCurrent(0, 0) failed. Win32 error code %d", 0);
      if (ctx->hglrc) platform::DeleteGLContext(ctx->hglrc);
      delete ctx;
    }
  }
  // Also reached when slot 0 was empty, so Close can be called repeatedly.
  contexts[0] = nullptr;
  current = 0;
  return true;
}

bool OGLRenderer::SetRenderTarget(int id, bool force) {
  // An id outside 0..kMaxRenderTargets-1, or an empty slot, fails without changing anything.
  if (id < 0 || id >= kMaxRenderTargets || !contexts[id]) return false;
  // Without force, a target that is already current is a no-op. gRenderer is compared too, so a
  // switch from another renderer always goes through.
  if (!force && id == current && gRenderer == this) return true;
  gRenderer = this;
  // current and gRenderer change before activation, so they name the target even when MakeCurrent
  // fails below.
  current = id;
  FrameBufferContext* ctx = contexts[id]->context;
  if (!ctx) return false;
  // A slot without a GL context counts as selected.
  if (!ctx->hglrc) return true;
  // MakeCurrent is skipped when this GL context is already current.
  if (platform::CurrentGLContext() == ctx->hglrc) return true;
  if (platform::MakeCurrent(ctx->hdc, ctx->hglrc)) return true;
  render_log::Error("SetRenderTarget:: could not activate OpenGL context %d. Win32 error code %d", id, 0);
  return false;
}

void OGLRenderer::Present(bool vsync) {
  RenderStateStack* stack = Stack();
  if (!stack) return;
  for (unsigned depth = stack->GetPushDepth(); depth > 0; --depth) PushState(false);
  FrameBufferContext* ctx = stack->context;
  if (!ctx) return;
  // Single-buffered frames are not swapped: with vsync, glFinish waits until all drawing is
  // complete; otherwise glFlush only submits it.
  if (ctx->format.doubleBuffered) {
    // The main frame buffer shows its scaled picture, if it has one.
    if (current == 0) FollowPicture(ctx->hdc);
    platform::SetSwapInterval(vsync ? 1 : 0);  // refused by some servers: no matter
    platform::SwapWindowBuffers(ctx->hdc);
  } else if (vsync) {
    ogl.glFinish();
  } else {
    ogl.glFlush();
  }
}

bool OGLRenderer::FollowPicture(platform::Window* window) {
  // GetPictureSize leaves 0x0 when the window shows no picture; the drawable size is the whole
  // frame buffer.
  int w = 0, h = 0, outW = 0, outH = 0;
  platform::GetPictureSize(window, &w, &h);
  platform::GetDrawableSize(window, &outW, &outH);
  // An unchanged picture size is shown at the output size and returns true; any change returns
  // false.
  if (picture.Matches(w, h)) {
    picture.Show(outW, outH);
    return true;
  }
  if (!picture.Follow(w, h)) {
    // Drawing stays at the window's own size rather than nowhere.
    render_log::Error("The scaled picture of %dx%d cannot be drawn.", w, h);
    platform::SetPictureSize(window, 0, 0);
    // The size listener then receives the window's own size.
    platform::NotifySize(window);
  }
  // The frame was drawn for the former size: a black one is shown instead.
  if (oglext::glBindFramebufferEXT) picture.ClearWindow(outW, outH);
  return false;
}

// ---- off-screen buffers ----------------------------------------------------

namespace {

GLenum ColourTarget(int dimension) {
  // 1 gives 1D and 3 a cube map; every other value, 0 included, gives a 2D texture.
  return dimension == 1 ? GL_TEXTURE_1D : dimension == 3 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

}  // namespace

// In the buffer's own context: the colour texture (a row, a picture or six
// faces), one frame-buffer object per face and a shared depth and stencil
// buffer. The first face's object stays bound.
bool OGLRenderer::CreateBufferObjects(PBufferContext* pb) {
  const int dim = pb->textureDimension;
  const GLenum target = ColourTarget(dim);
  const int faces = dim == 3 ? 6 : 1;
  // A 1D buffer has one row, so its depth buffer is width x 1.
  const int rows = dim == 1 ? 1 : pb->height;
  GLuint colour = 0, depth = 0;
  ogl.glGenTextures(1, &colour);
  pb->colorTexture = colour;
  ogl.glBindTexture(target, colour);
  // Linear filters without mipmaps keep the texture complete with only level 0 allocated.
  ogl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  ogl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Storage without pixels. Cube faces are addressed as POSITIVE_X + f, which in GL order is +X,
  // -X, +Y, -Y, +Z, -Z.
  for (int f = 0; f < faces; ++f) {
    if (dim == 1)
      ogl.glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, pb->width, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    else
      ogl.glTexImage2D(dim == 3 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(f) : GL_TEXTURE_2D, 0, GL_RGBA,
                       pb->width, rows, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
  ogl.glBindTexture(target, 0);
  oglext::glGenRenderbuffersEXT(1, &depth);
  pb->depthBuffer = depth;
  oglext::glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depth);
  // One packed depth-stencil buffer serves every face and is attached below as both depth and
  // stencil.
  oglext::glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH24_STENCIL8_EXT, pb->width, rows);
  bool complete = true;
  // Faces are built from last to first so that face 0's object is the one left bound; the loop
  // stops at the first incomplete object.
  for (int f = faces - 1; f >= 0 && complete; --f) {
    GLuint fbo = 0;
    oglext::glGenFramebuffersEXT(1, &fbo);
    pb->faceBuffers[f] = fbo;
    oglext::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    if (dim == 1)
      oglext::glFramebufferTexture1DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_1D, colour, 0);
    else
      oglext::glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                        dim == 3 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(f)
                                                 : GL_TEXTURE_2D,
                                        colour, 0);
    oglext::glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depth);
    oglext::glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depth);
    complete = oglext::glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    // Draw and read buffers are state of each frame-buffer object, so every face's object gets its
    // own.
    ogl.glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
    ogl.glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
  }
  pb->pbuffer = pb->faceBuffers[0];
  pb->face = 0;
  if (!complete) return false;
  // The common fields come from the buffer's context as format number 1. The fixed layout of these
  // objects then overrides the rest: 8 bits per channel, 24 depth, 8 stencil, no accumulation, no
  // samples, single-buffered.
  DescribeFormat(&pb->format, 1);
  pb->format.doubleBuffered = false;
  pb->format.depthBits = 24;
  pb->format.stencilBits = 8;
  pb->format.redBits = pb->format.greenBits = pb->format.blueBits = pb->format.alphaBits = 8;
  pb->format.accumRedBits = pb->format.accumGreenBits = pb->format.accumBlueBits = pb->format.accumAlphaBits = 0;
  pb->format.samples = 0;
  return true;
}

bool OGLRenderer::SelectPBufferFace(int id, int face) {
  // Only off-screen slots 1 and up and faces 0..5 are accepted; a face without an object fails.
  if (id < 1 || id >= kMaxRenderTargets || !contexts[id] || face < 0 || face > 5) return false;
  PBufferContext* pb = static_cast<PBufferContext*>(contexts[id]->context);
  if (!pb || !pb->faceBuffers[face]) return false;
  int entry = current;
  // The binding belongs to the buffer's own context, so that context is made current for the bind
  // and the entry target is restored afterwards.
  SetRenderTarget(id, false);
  oglext::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, pb->faceBuffers[face]);
  pb->pbuffer = pb->faceBuffers[face];
  pb->face = face;
  SetRenderTarget(entry, false);
  return true;
}

int OGLRenderer::CreatePBuffer(const OVideoBuffer* requested, OTexture* texture, bool exactSize) {
  (void)exactSize;  // frame-buffer objects always have the exact size
  OTexObject* image = texture ? texture->image.Get() : nullptr;
  // The size comes from the texture's image. A missing texture or image, or a side that is not
  // positive, fails before anything is allocated.
  if (!image || image->width <= 0 || image->height <= 0) {
    render_log::Error("Cannot create PBuffer with zero size");
    return 0;
  }
  // Needs the pbuffer extension name and a loaded glGenFramebuffersEXT.
  if (!HasExtension(kWGL_ARB_pbuffer) || !oglext::glGenFramebuffersEXT) {
    render_log::Error("WGL_ARB_pbuffer extension not found. There is no support for PBuffer!");
    render_log::Write(kSeparator);
    return 0;
  }
  if (!IsCreated()) {
    render_log::Error("PBuffer could not be created since main buffer context not initialized yet.");
    render_log::Write(kSeparator);
    return 0;
  }
  int id = 0;
  // Takes the first free slot from 1 up; slot 0 is the main frame buffer.
  for (int i = 1; i < kMaxRenderTargets && !id; ++i)
    if (!contexts[i]) id = i;
  if (!id) {
    render_log::Error("PBuffer could not be created: max pixel buffers limit was reached.");
    render_log::Write(kSeparator);
    return 0;
  }
  int entryTarget = current;
  FrameBufferContext* mainCtx = contexts[0]->context;

  RenderStateStack* stack = new RenderStateStack;
  PBufferContext* pb = new PBufferContext;
  stack->context = pb;
  // Installed before creation so that the failure path can remove it through DeletePBuffer.
  contexts[id] = stack;
  pb->format = requested ? *requested : OVideoBuffer();
  pb->format.doubleBuffered = false;
  pb->format.pbufferSupport = true;
  pb->format.textureBindSupport = true;
  pb->mipmaps = image->filter > 1;
  // A dimension outside 1..3 becomes 0, which skips creation below and makes the call return 0.
  pb->textureDimension = (image->dimensions >= 1 && image->dimensions <= 3) ? image->dimensions : 0;
  pb->width = image->width;
  pb->height = image->height;
  // Buffer contexts live on the main window.
  pb->hdc = mainCtx->hdc;
  render_log::Write(kSeparator);
  render_log::Write("PBuffer requested format:");
  pb->LogFormat();

  bool created = false;
  if (pb->textureDimension >= 1 && pb->textureDimension <= 3) {
    // A context of its own (sharing textures with the main one) that keeps
    // a frame-buffer object bound.
    pb->hglrc = platform::CreateGLContext(mainCtx->hdc, mainCtx->hglrc);
    // CreateGLContext leaves the new context current while current still names the entry target,
    // so the SetRenderTarget calls below really switch.
    if (pb->hglrc) created = CreateBufferObjects(pb);
  }
  if (created) {
    render_log::Write(kSeparator);
    render_log::Write("PBuffer was created. ID=%d, Format number=%d.", id, pb->format.formatNumber);
    pb->LogFormat();
    render_log::Write(kSeparator);
    // The new target starts from its defaults in full.
    SetRenderTarget(id, false);
    bool skip = skipRedundant;
    skipRedundant = false;
    stack->ResetToDefaults();
    skipRedundant = skip;
  } else {
    // Deleting also releases any context that was made and reselects the entry target.
    DeletePBuffer(id);
    id = 0;
    render_log::Error("No valid pixel formats for PBuffer found!");
  }
  render_log::Write(kSeparator);
  // The entry target's context is made current again; it cannot be id, because that slot was free.
  SetRenderTarget(entryTarget, false);
  return id;
}

void OGLRenderer::PBufferDelete(PBufferContext* pb) {
  if (!pb) return;
  if (pb->hglrc) {
    // The objects live in the buffer's own context.
    if (platform::CurrentGLContext() != pb->hglrc) platform::MakeCurrent(pb->hdc, pb->hglrc);
    // The frame buffer is unbound before its objects are deleted, and each face name is cleared.
    if (oglext::glDeleteFramebuffersEXT) {
      oglext::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
      for (unsigned& f : pb->faceBuffers) {
        GLuint name = f;
        if (name) oglext::glDeleteFramebuffersEXT(1, &name);
        f = 0;
      }
    }
    if (pb->depthBuffer && oglext::glDeleteRenderbuffersEXT) {
      GLuint r = pb->depthBuffer;
      oglext::glDeleteRenderbuffersEXT(1, &r);
    }
    if (pb->colorTexture) {
      GLuint t = pb->colorTexture;
      // The colour texture is deleted from this context too; its name is shared with the main
      // context.
      ogl.glDeleteTextures(1, &t);
    }
    // The buffer's context is released before deletion, so afterwards no context is current.
    if (platform::CurrentGLContext() && !platform::MakeCurrent(pb->hdc, nullptr))
      render_log::Error("PBufferDelete(): wglMakeCurrent(0, 0) failed. Win32 error code %d", 0);
    platform::DeleteGLContext(pb->hglrc);
  }
  // Fields are reset so that a second call finds nothing to free.
  pb->hglrc = nullptr;
  pb->pbuffer = 0;
  pb->face = 0;
  pb->colorTexture = 0;
  pb->depthBuffer = 0;
  pb->hdc = nullptr;
  pb->hwnd = nullptr;
}

bool OGLRenderer::DeletePBuffer(int id) {
  // Deleting the current target falls back to the main frame buffer; otherwise the entry target is
  // kept.
  int back = current == id ? 0 : current;
  render_log::Write(kSeparator);
  if (id <= 0 || id >= kMaxRenderTargets) {
    render_log::Error("Request to delete PBuffer with not valid ID=%d.", id);
    render_log::Write(kSeparator);
    return false;
  }
  if (!contexts[id]) {
    render_log::Error("PBuffer with ID=%d could not be deleted since it does not exist!", id);
  } else {
    // The buffer's context is made current so its binding and texture records are released there.
    SetRenderTarget(id, false);
    RenderStateStack* stack = contexts[id];
    // A texture binding made from this buffer is undone first, which restores the unit's earlier
    // texture.
    if (stack->context) BindPBufferAsTexture(id, nullptr);
    stack->ReleaseTextures();
    PBufferContext* pb = static_cast<PBufferContext*>(stack->context);
    delete stack;
    contexts[id] = nullptr;
    PBufferDelete(pb);
    delete pb;
    if (current == id) current = 0;
    render_log::Write("PBuffer with ID=%d deleted!", id);
  }
  render_log::Write(kSeparator);
  // The context that was current may have been released with the buffer.
  SetRenderTarget(back, true);
  // A missing buffer is logged but still returns true; only an id outside 1..kMaxRenderTargets-1
  // returns false.
  return true;
}

bool OGLRenderer::BindPBufferAsTexture(int id, OTexture* texture) {
  // A texture without an image is rejected; a null texture means unbind.
  if (texture && !texture->image) return false;
  // An empty slot has nothing to bind or unbind.
  if (id < 1 || id >= kMaxRenderTargets || !contexts[id]) return true;
  PBufferContext* pb = static_cast<PBufferContext*>(contexts[id]->context);
  if (!pb) return true;
  // Bound again to the same texture: it takes what the buffer holds now.
  const bool again = pb->boundAsTexture && texture && pb->texture->image &&
                     pb->texture->image->glName == texture->image->glName;
  // Binding a different texture while one is bound unbinds first, restoring the texture saved
  // earlier.
  if (pb->boundAsTexture && texture && !again) BindPBufferAsTexture(id, nullptr);
  // Without render-texture support, a bind request returns true without doing anything.
  if (!texture || !HasExtension(kWGL_ARB_render_texture) || !pb->format.textureBindSupport) {
    if (!texture && pb->boundAsTexture) {
      // The unit gets back the texture it had before the binding, on the
      // target it was bound on.
      pb->boundAsTexture = false;
      if (pb->previous) {
        int entry = current;
        // The saved texture is restored on the target that was current at binding time, unless
        // that target was the buffer itself; the entry target is reselected either way.
        bool there = pb->boundOn != id && SetRenderTarget(pb->boundOn, false);
        if (there) SetTexture(pb->previous);
        SetRenderTarget(entry, false);
        delete pb->previous;
        pb->previous = nullptr;
      }
    }
    return true;
  }
  OTexObject* image = texture->image.Get();
  // The unit's texture before the bind is saved only once, so a repeated bind keeps the first
  // save. Example: binding name 5 saves the old texture, and binding 5 again only copies the
  // pixels afresh.
  if (!again) {
    delete pb->previous;
    pb->previous = new OTexture(OTexture::kDefaultFlags);
    if (OTexture* was = GetTexture(texture->unit)) *pb->previous = *was;
    pb->previous->unit = texture->unit;
    pb->boundOn = current;
  }
  // The texture gets storage without pixels, then the buffer's picture.
  if (!image->glName) {
    // Pixels are hidden and imageFlags set to 2 while SetTexture creates the GL name. The pixels
    // come back afterwards; the old flags come back only if no name was made.
    auto pixels = image->pixels;
    unsigned flags = image->imageFlags;
    image->pixels = nullptr;
    image->imageFlags = 2;
    SetTexture(texture);
    image->pixels = pixels;
    if (image->glName == 0) image->imageFlags = flags;
  } else {
    SetTexture(texture);
  }
  // The buffer's current picture is copied into the texture from the buffer's context.
  CopyBufferToTexture(id, image);
  pb->boundAsTexture = true;
  *pb->texture = *texture;
  return true;
}

void OGLRenderer::CopyBufferToTexture(int id, OTexObject* image) {
  PBufferContext* pb = static_cast<PBufferContext*>(contexts[id]->context);
  int entry = current;
  // The copy reads from the buffer's bound object, so its context must be current; the texture
  // name is shared with the main context.
  SetRenderTarget(id, false);
  // Image dimensions other than 1 and 3 are copied as 2D.
  const int dim = image->dimensions == 1 || image->dimensions == 3 ? image->dimensions : 2;
  const GLenum target = ColourTarget(dim);
  const GLenum bindingQuery =
      dim == 1 ? GL_TEXTURE_BINDING_1D : dim == 3 ? GL_TEXTURE_BINDING_CUBE_MAP : GL_TEXTURE_BINDING_2D;
  // The buffer's own texture binding is put back afterwards: its record
  // knows nothing of this one.
  GLint previousBinding = 0;
  ogl.glGetIntegerv(bindingQuery, &previousBinding);
  ogl.glBindTexture(target, image->glName);
  // The copied area is the smaller of buffer and image on each side. Example: a 512x512 buffer
  // into a 256x256 image copies 256x256 from the lower-left corner.
  int w = pb->width < image->width ? pb->width : image->width;
  int h = pb->height < image->height ? pb->height : image->height;
  if (dim == 1) {
    ogl.glCopyTexSubImage1D(GL_TEXTURE_1D, 0, 0, 0, 0, w);
  } else if (dim == 2) {
    ogl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
  } else {
    // Every face from its own object (a buffer of one face gives it to all);
    // faces are square.
    const int side = w < h ? w : h;
    for (int f = 0; f < 6; ++f) {
      GLuint from = pb->faceBuffers[f] ? pb->faceBuffers[f] : pb->faceBuffers[0];
      oglext::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, from);
      // glCopyTexImage2D redefines each face as side x side RGBA8 rather than copying into
      // existing storage.
      ogl.glCopyTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(f), 0, GL_RGBA8, 0, 0, side, side, 0);
    }
    // The selected face's object is bound again.
    oglext::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, pb->pbuffer);
  }
  // Mip levels are rebuilt from the new picture when the buffer wants mipmaps and the function is
  // loaded.
  if (pb->mipmaps && oglext::glGenerateMipmapEXT) oglext::glGenerateMipmapEXT(target);
  ogl.glBindTexture(target, static_cast<GLuint>(previousBinding));
  // Flushed so that the copy is submitted before another context uses the texture.
  ogl.glFlush();
  SetRenderTarget(entry, false);
}

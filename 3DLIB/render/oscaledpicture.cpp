/*
 * Keeps one off-screen frame buffer that the main context draws into at the game's size: a
 * linear-filtered RGBA8 colour texture plus one depth-stencil render buffer. Follow creates or
 * drops these objects as the wanted size changes, and leaves the picture bound. Show and
 * ClearWindow briefly bind the window, clear it black and may blit the picture in. They then bind
 * the picture again and put back the viewport, clear colour, colour mask and scissor they touched.
 * Release deletes the objects and binds the window.
 */
#include "render/oscaledpicture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/sdl/osdldisplay.h"
#include "render/oglapi.h"
#include "render/oglext.h"

bool OScaledPicture::Possible() { return gHasFramebufferObject && gHasFramebufferBlit; }

void OScaledPicture::Release() {
  // The window is bound first, so drawing goes to the window once the picture is gone.
  if (fbo_ && oglext::glBindFramebufferEXT) oglext::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  if (fbo_ && oglext::glDeleteFramebuffersEXT) {
    GLuint f = fbo_;
    oglext::glDeleteFramebuffersEXT(1, &f);
  }
  if (depth_ && oglext::glDeleteRenderbuffersEXT) {
    GLuint r = depth_;
    oglext::glDeleteRenderbuffersEXT(1, &r);
  }
  if (colour_) {
    GLuint t = colour_;
    ogl.glDeleteTextures(1, &t);
  }
  // Zero sizes make Matches(0, 0) true, which is the state of drawing to the window.
  fbo_ = colour_ = depth_ = 0;
  width_ = height_ = 0;
}

bool OScaledPicture::Follow(int width, int height) {
  // Any non-positive side means the window; for example, 1280 x 0 becomes 0 x 0.
  if (width <= 0 || height <= 0) width = height = 0;
  if (Matches(width, height)) return true;
  Release();
  // Asking for the window only releases the picture, and that always succeeds.
  if (!width) return true;
  if (!Possible()) return false;
  GLuint fbo = 0, colour = 0, depth = 0;
  GLint previous = 0;
  // The 2D texture binding is saved and put back around the colour texture's setup, so the texture
  // the game had bound stays bound.
  ogl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  ogl.glGenTextures(1, &colour);
  ogl.glBindTexture(GL_TEXTURE_2D, colour);
  ogl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  ogl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  ogl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  ogl.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  oglext::glGenFramebuffersEXT(1, &fbo);
  oglext::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
  oglext::glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, colour, 0);
  oglext::glGenRenderbuffersEXT(1, &depth);
  oglext::glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depth);
  // One depth-stencil buffer serves as both the depth and the stencil attachment.
  oglext::glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH24_STENCIL8_EXT, width, height);
  oglext::glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depth);
  oglext::glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depth);
  // The names are stored before the status check so that Release can delete them when the frame
  // buffer is incomplete.
  fbo_ = fbo;
  colour_ = colour;
  depth_ = depth;
  width_ = width;
  height_ = height;
  if (oglext::glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT) {
    Release();
    return false;
  }
  // Draw and read buffers point at the picture, so drawing and read-back work in its pixels.
  ogl.glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
  ogl.glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
  return true;
}

void OScaledPicture::Show(int outW, int outH) {
  if (fbo_) ToWindow(outW, outH, true);
}

void OScaledPicture::ClearWindow(int outW, int outH) { ToWindow(outW, outH, false); }

void OScaledPicture::ToWindow(int outW, int outH, bool picture) {
  // An empty window size leaves everything untouched.
  if (outW <= 0 || outH <= 0) return;
  platform::WindowRect fit = platform::FitPicture(outW, outH, width_, height_);
  // The scissor and the colour mask belong to the game's states: set aside.
  GLboolean scissor = ogl.glIsEnabled(GL_SCISSOR_TEST);
  GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  ogl.glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  GLfloat clear[16] = {};  // room for any query
  ogl.glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  if (scissor) ogl.glDisable(GL_SCISSOR_TEST);
  ogl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  GLint viewport[4] = {0, 0, 0, 0};
  ogl.glGetIntegerv(GL_VIEWPORT, viewport);
  // Binding 0 sends the viewport, the clear and the blit target to the window.
  oglext::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  // Setting the viewport makes the driver take the window's new size.
  ogl.glViewport(0, 0, outW, outH);
  ogl.glClearColor(0, 0, 0, 1);
  ogl.glClear(GL_COLOR_BUFFER_BIT);
  if (picture) {
    oglext::glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, fbo_);
    // GL rows count from the bottom; the bars are even, so y maps by itself.
    int y0 = outH - (fit.y + fit.height);
    oglext::glBlitFramebufferEXT(0, 0, width_, height_, fit.x, y0, fit.x + fit.width, y0 + fit.height,
                                 GL_COLOR_BUFFER_BIT, GL_LINEAR);
  }
  // Drawing goes on into the picture afterwards. When fbo_ is 0, as in ClearWindow without a
  // picture, this binds the window.
  oglext::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo_);
  ogl.glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  ogl.glClearColor(clear[0], clear[1], clear[2], clear[3]);
  ogl.glColorMask(mask[0], mask[1], mask[2], mask[3]);
  if (scissor) ogl.glEnable(GL_SCISSOR_TEST);
}

/*
 * Implements the fixed-function OpenGL renderer's state setters and matrix access. Each Set method
 * takes a scene state object, issues GL calls through the ogl table and records the object on the
 * matching stack of RenderStateStack, so the stack's top stands for what was last applied. With
 * skipRedundant, the top is compared before a call, mainly to skip disabling something already
 * off. When either the object or the stack is null, a setter neither applies nor records anything.
 * PushState pairs a GL matrix push with pushing every state stack, and the small mapping functions
 * turn the engine's numeric codes into GL enums, with a fallback for unknown codes.
 */
#include "render/oglrenderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "render/oglapi.h"
#include "render/oglext.h"
#include "scene/oblend.h"
#include "scene/ocamera.h"
#include "scene/ofog.h"
#include "scene/olight.h"
#include "scene/oteststates.h"

// Codes 0 to 7 follow GL's order from NEVER to ALWAYS. Any other code, such as 9, falls back to
// GL_LESS.
unsigned GLCompareFunc(int code) {
  switch (code) {
    case 0: return GL_NEVER;
    case 1: return GL_LESS;
    case 2: return GL_EQUAL;
    case 3: return GL_LEQUAL;
    case 4: return GL_GREATER;
    case 5: return GL_NOTEQUAL;
    case 6: return GL_GEQUAL;
    case 7: return GL_ALWAYS;
    default: return GL_LESS;
  }
}

// Codes 0 to 5 map in order. Any other code keeps the stencil value.
unsigned GLStencilOp(int code) {
  switch (code) {
    case 0: return GL_KEEP;
    case 1: return GL_ZERO;
    case 2: return GL_REPLACE;
    case 3: return GL_INCR;
    case 4: return GL_DECR;
    case 5: return GL_INVERT;
    default: return GL_KEEP;
  }
}

// The same code gives the source-side or the destination-side factor. Code 6 gives GL_ONE for the
// destination but GL_SRC_ALPHA_SATURATE for the source, and an unknown code gives GL_SRC_ALPHA as
// source or GL_ONE_MINUS_SRC_ALPHA as destination.
unsigned GLBlendFactor(bool fromDestination, int code) {
  switch (code) {
    case 0: return GL_ZERO;
    case 1: return GL_ONE;
    case 2: return fromDestination ? GL_DST_COLOR : GL_SRC_COLOR;
    case 3: return fromDestination ? GL_DST_ALPHA : GL_SRC_ALPHA;
    case 4: return fromDestination ? GL_ONE_MINUS_DST_COLOR : GL_ONE_MINUS_SRC_COLOR;
    case 5: return fromDestination ? GL_ONE_MINUS_DST_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
    case 6: return fromDestination ? GL_ONE : GL_SRC_ALPHA_SATURATE;
    default: return fromDestination ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  }
}

// 1 gives 1D, 3 a cube map and 4 3D. Any other value, 2 included, gives 2D.
unsigned GLTextureTarget(int dimensions) {
  switch (dimensions) {
    case 1: return GL_TEXTURE_1D;
    case 3: return GL_TEXTURE_CUBE_MAP;
    case 4: return GL_TEXTURE_3D;
    default: return GL_TEXTURE_2D;
  }
}

// Only 9 and 10 are told apart. Any other format is uploaded as luminance.
unsigned GLUploadFormat(int format) {
  switch (format) {
    case 9: return GL_RGB;
    case 10: return GL_RGBA;
    default: return GL_LUMINANCE;
  }
}

// Unknown formats become GL_RGBA.
unsigned GLInternalFormat(int format) {
  switch (format) {
    case 1: return GL_LUMINANCE;
    case 2: return GL_ALPHA;
    case 3: return GL_LUMINANCE_ALPHA;
    case 4: return GL_INTENSITY;
    case 9: return GL_RGB;
    case 10: return GL_RGBA;
    default: return GL_RGBA;
  }
}

OGLRenderer::OGLRenderer() = default;

OGLRenderer::~OGLRenderer() { Close(); }

// Calls must pair: a false call pops what a true call pushed. The matrix push and pop act on
// whichever GL matrix mode is current.
void OGLRenderer::PushState(bool push) {
  RenderStateStack* s = Stack();
  if (push) {
    ogl.glPushMatrix();
    if (s) s->PushAll();
  } else {
    ogl.glPopMatrix();
    if (s) s->PopAll();
  }
}

void OGLRenderer::ReapplyStates() {
  if (RenderStateStack* s = Stack()) s->ReapplyAll();
}

void OGLRenderer::SetCamera(OCamera* camera) {
  RenderStateStack* s = Stack();
  if (!camera || !s) return;
  // Read before the final Set replaces the top, because the disabled branch needs the previous
  // camera's state.
  bool previousEnabled = s->camera.Top()->enabled;
  if (camera->enabled) {
    float fw, fh, zn, zf;
    bool perspective;
    camera->GetFrustum(&fw, &fh, &zn, &zf, &perspective);
    int vx, vy, vw, vh;
    camera->GetViewport(&vx, &vy, &vw, &vh);
    ogl.glViewport(vx, vy, vw, vh);
    // While the stacks are replayed, nothing is cleared, so replaying does not wipe the frame.
    int clearFlags = s->reapplying ? 0 : camera->GetClearFlags();
    GLbitfield mask = 0;
    if (clearFlags & kClearColor) {
      mask |= GL_COLOR_BUFFER_BIT;
      OColor4 c = camera->GetClearColor();
      ogl.glClearColor(c.r, c.g, c.b, c.a);
    }
    if (clearFlags & kClearDepth) mask |= GL_DEPTH_BUFFER_BIT;
    // Stencil and accumulation clears are asked for only when the frame buffer format has bits for
    // them.
    if ((clearFlags & kClearStencil) && gFrameBufferFormat.stencilBits > 0) mask |= GL_STENCIL_BUFFER_BIT;
    if ((clearFlags & kClearAccum) &&
        gFrameBufferFormat.accumRedBits + gFrameBufferFormat.accumGreenBits + gFrameBufferFormat.accumBlueBits +
                gFrameBufferFormat.accumAlphaBits > 0)
      mask |= GL_ACCUM_BUFFER_BIT;
    if (mask) {
      // Depth writes must be on for the clear. The test in force is kept by
      // value: applying the temporary one records it over the same entry.
      ODepthTest* inForce = s->depthTest.Top();
      bool needWrites = (mask & GL_DEPTH_BUFFER_BIT) && (!inForce->enabled || !inForce->write);
      if (needWrites) {
        ODepthTest saved = *inForce;
        ODepthTest writing(inForce->func, false);
        writing.enabled = true;
        SetDepthTest(&writing);
        ogl.glClear(mask);
        // Restoring the saved copy records it over the temporary test, so the stack top ends as it
        // was before the clear.
        SetDepthTest(&saved);
      } else {
        ogl.glClear(mask);
      }
    }
    // The frustum sizes are full extents, halved for symmetric bounds: fw 2 and fh 1.5 give left
    // -1, right 1, bottom -0.75 and top 0.75.
    float w = fw / 2.0f, h = fh / 2.0f;
    ogl.glMatrixMode(GL_PROJECTION);
    ogl.glLoadIdentity();
    if (perspective)
      ogl.glFrustum(-w, w, -h, h, zn, zf);
    else
      ogl.glOrtho(-w, w, -h, h, zn, zf);
    ogl.glMatrixMode(GL_MODELVIEW);
    // The view matrix is the camera's world matrix inverted by InvertOrthoMatrix.
    if (!s->reapplying) {
      OMatrix view;
      InvertOrthoMatrix(&view, camera->matrix);
      ogl.glLoadMatrixf(view.m);
    }
  } else if (!(skipRedundant && !previousEnabled)) {
    ogl.glMatrixMode(GL_PROJECTION);
    ogl.glLoadIdentity();
    ogl.glMatrixMode(GL_MODELVIEW);
    ogl.glLoadIdentity();
  }
  s->camera.Set(*camera);
}

void OGLRenderer::SetFog(OFog* fog) {
  RenderStateStack* s = Stack();
  if (!fog || !s) return;
  if (fog->enabled) {
    ogl.glEnable(GL_FOG);
    ogl.glFogf(GL_FOG_START, fog->start);
    ogl.glFogf(GL_FOG_END, fog->end);
    // Linear and exp2 map directly. Any other mode becomes GL_EXP.
    ogl.glFogi(GL_FOG_MODE, fog->mode == kFogLinear ? GL_LINEAR : fog->mode == kFogExp2 ? GL_EXP2 : GL_EXP);
    float c[4] = {fog->color.r, fog->color.g, fog->color.b, fog->color.a};
    ogl.glFogfv(GL_FOG_COLOR, c);
    ogl.glFogf(GL_FOG_DENSITY, fog->density);
    ogl.glHint(GL_FOG_HINT, GL_DONT_CARE);
  } else if (!(skipRedundant && !s->fog.Top()->enabled)) {
    ogl.glDisable(GL_FOG);
  }
  s->fog.Set(*fog);
}

void OGLRenderer::SetLight(OLight* light) {
  RenderStateStack* s = Stack();
  if (!light || !s) return;
  int index = light->index;
  // Index -1 is the global ambient. 0 to 6 become GL_LIGHT0 onward, and any other index returns
  // with nothing applied or recorded.
  if (index < -1 || index > 6) return;
  StateStack<OLight>& stack = s->LightStack(index);
  if (light->enabled) {
    if (index == -1) {
      float a[4] = {light->ambient.r, light->ambient.g, light->ambient.b, light->ambient.a};
      ogl.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, a);
    } else {
      GLenum id = GL_LIGHT0 + index;
      ogl.glEnable(id);
      float am[4] = {light->ambient.r, light->ambient.g, light->ambient.b, light->ambient.a};
      float di[4] = {light->diffuse.r, light->diffuse.g, light->diffuse.b, light->diffuse.a};
      float sp[4] = {light->specular.r, light->specular.g, light->specular.b, light->specular.a};
      ogl.glLightfv(id, GL_AMBIENT, am);
      ogl.glLightfv(id, GL_DIFFUSE, di);
      ogl.glLightfv(id, GL_SPECULAR, sp);
      // The light's z axis serves as the spot direction. A directional light is given -z with w 0,
      // so it shines along +z.
      OVector3 z = light->GetAxis(2);
      if (light->positional) {
        OVector3 p = light->GetPosition();
        float pos[4] = {p.x, p.y, p.z, 1.0f};
        // GL transforms light positions by the modelview in force at this call, so where this call
        // falls relative to loading the view matrix decides the light's frame.
        ogl.glLightfv(id, GL_POSITION, pos);
        // A cutoff below 91 is passed as given, for example 45. Anything else, such as 120,
        // becomes 180, which gives no cone.
        if (light->spotCutoff < 91) {
          ogl.glLightf(id, GL_SPOT_CUTOFF, static_cast<float>(light->spotCutoff));
          float dir[4] = {z.x, z.y, z.z, 0.0f};
          ogl.glLightfv(id, GL_SPOT_DIRECTION, dir);
        } else {
          ogl.glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        }
        unsigned e = static_cast<unsigned>(light->spotExponent);
        // Exponents above 128 are capped, so 200 becomes 128.
        ogl.glLightf(id, GL_SPOT_EXPONENT, static_cast<float>(e > 128u ? 128u : e));
        ogl.glLightf(id, GL_CONSTANT_ATTENUATION, light->constantAttenuation);
        ogl.glLightf(id, GL_LINEAR_ATTENUATION, light->linearAttenuation);
        ogl.glLightf(id, GL_QUADRATIC_ATTENUATION, light->quadraticAttenuation);
      } else {
        float pos[4] = {-z.x, -z.y, -z.z, 0.0f};
        ogl.glLightfv(id, GL_POSITION, pos);
        ogl.glLightf(id, GL_SPOT_CUTOFF, 180.0f);
      }
    }
  } else if (!(skipRedundant && !stack.Top()->enabled)) {
    if (index == -1) {
      // Switching the global ambient off sets it to opaque black.
      float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
      ogl.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    } else {
      ogl.glDisable(GL_LIGHT0 + index);
    }
  }
  stack.Set(*light);
}

void OGLRenderer::SetBlend(OBlend* blend) {
  RenderStateStack* s = Stack();
  if (!blend || !s) return;
  bool inForce = s->blend.Top()->enabled;
  if (blend->enabled) {
    // Enabling is skipped only when skipRedundant is set and blending is already on. The blend
    // function is always reissued.
    if (!(skipRedundant && inForce)) ogl.glEnable(GL_BLEND);
    ogl.glBlendFunc(GLBlendFactor(blend->source.fromDestination, blend->source.code),
                    GLBlendFactor(blend->destination.fromDestination, blend->destination.code));
  } else if (inForce || !skipRedundant) {
    ogl.glDisable(GL_BLEND);
  }
  s->blend.Set(*blend);
}

void OGLRenderer::SetColorTest(OColorTest* test) {
  RenderStateStack* s = Stack();
  if (!test || !s) return;
  if (test->enabled) {
    // One byte per channel, red in the top byte. Any nonzero byte enables its channel, so
    // 0xFF00FF00 writes red and blue only.
    uint32_t m = test->mask;
    ogl.glColorMask((m >> 24) & 0xFF ? GL_TRUE : GL_FALSE, (m >> 16) & 0xFF ? GL_TRUE : GL_FALSE,
                    (m >> 8) & 0xFF ? GL_TRUE : GL_FALSE, m & 0xFF ? GL_TRUE : GL_FALSE);
  } else if (!skipRedundant || s->colorTest.Top()->enabled) {
    // A disabled colour test opens all four channels again.
    ogl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }
  s->colorTest.Set(*test);
}

void OGLRenderer::SetAlphaTest(OAlphaTest* test) {
  RenderStateStack* s = Stack();
  if (!test || !s) return;
  if (test->enabled) {
    ogl.glEnable(GL_ALPHA_TEST);
    ogl.glAlphaFunc(GLCompareFunc(test->func), test->ref);
  } else if (!skipRedundant || s->alphaTest.Top()->enabled) {
    ogl.glDisable(GL_ALPHA_TEST);
  }
  s->alphaTest.Set(*test);
}

void OGLRenderer::SetDepthTest(ODepthTest* test) {
  RenderStateStack* s = Stack();
  if (!test || !s) return;
  ODepthTest* inForce = s->depthTest.Top();
  if (!test->enabled) {
    if (!(skipRedundant && !inForce->enabled)) ogl.glDisable(GL_DEPTH_TEST);
  } else if (skipRedundant && inForce->enabled) {
    if (inForce->func != test->func) ogl.glDepthFunc(GLCompareFunc(test->func));
    if (inForce->write != test->write) ogl.glDepthMask(test->write ? GL_TRUE : GL_FALSE);
  } else {
    ogl.glEnable(GL_DEPTH_TEST);
    ogl.glDepthFunc(GLCompareFunc(test->func));
    ogl.glDepthMask(test->write ? GL_TRUE : GL_FALSE);
  }
  s->depthTest.Set(*test);
}

void OGLRenderer::SetStencilTest(OStencilTest* test) {
  RenderStateStack* s = Stack();
  if (!test || !s) return;
  if (test->enabled) {
    ogl.glEnable(GL_STENCIL_TEST);
    ogl.glStencilFunc(GLCompareFunc(test->func), test->ref, test->funcMask);
    ogl.glStencilMask(test->writeMask);
    ogl.glStencilOp(GLStencilOp(test->failOp), GLStencilOp(test->depthFailOp), GLStencilOp(test->passOp));
  } else if (!skipRedundant || s->stencilTest.Top()->enabled) {
    ogl.glDisable(GL_STENCIL_TEST);
  }
  s->stencilTest.Set(*test);
}

void OGLRenderer::SetScissorTest(OScissorTest* test) {
  RenderStateStack* s = Stack();
  if (!test || !s) return;
  if (test->enabled) {
    ogl.glEnable(GL_SCISSOR_TEST);
    ogl.glScissor(test->x, test->y, test->width, test->height);
  } else {
    // Disabling is always issued, whatever skipRedundant says.
    ogl.glDisable(GL_SCISSOR_TEST);
  }
  s->scissorTest.Set(*test);
}

void OGLRenderer::LoadMatrix(const float* m, int matrix) {
  // An unknown matrix code leaves the current mode as it is, and the load goes into that mode. The
  // chosen mode stays current afterwards.
  if (matrix == kMatrixModelView) ogl.glMatrixMode(GL_MODELVIEW);
  else if (matrix == kMatrixProjection) ogl.glMatrixMode(GL_PROJECTION);
  else if (matrix == kMatrixTexture) ogl.glMatrixMode(GL_TEXTURE);
  ogl.glLoadMatrixf(m);
}

void OGLRenderer::MultMatrix(const float* m, int matrix) {
  if (matrix == kMatrixModelView) ogl.glMatrixMode(GL_MODELVIEW);
  else if (matrix == kMatrixProjection) ogl.glMatrixMode(GL_PROJECTION);
  else if (matrix == kMatrixTexture) ogl.glMatrixMode(GL_TEXTURE);
  ogl.glMultMatrixf(m);
}

// out must hold 16 floats. An unknown code or a missing camera leaves it untouched.
void OGLRenderer::GetMatrix(float* out, int matrix) {
  if (!out) return;
  OMatrix tmp;
  switch (matrix) {
    case kMatrixModelView:
      ogl.glGetFloatv(GL_MODELVIEW_MATRIX, out);
      break;
    case kMatrixCameraWorld:
      if (OCamera* c = GetCamera())
        for (int i = 0; i < 16; ++i) out[i] = c->matrix.m[i];
      break;
    case kMatrixInverseModelView: {
      OMatrix mv;
      ogl.glGetFloatv(GL_MODELVIEW_MATRIX, mv.m);
      // The inverse of the current modelview is computed with InvertOrthoMatrix rather than read
      // from GL.
      InvertOrthoMatrix(&tmp, mv);
      for (int i = 0; i < 16; ++i) out[i] = tmp.m[i];
      break;
    }
    case kMatrixView:
      if (OCamera* c = GetCamera()) {
        InvertOrthoMatrix(&tmp, c->matrix);
        for (int i = 0; i < 16; ++i) out[i] = tmp.m[i];
      }
      break;
    case kMatrixProjection:
      ogl.glGetFloatv(GL_PROJECTION_MATRIX, out);
      break;
    case kMatrixTexture:
      ogl.glGetFloatv(GL_TEXTURE_MATRIX, out);
      break;
    default:
      break;
  }
}

void OGLRenderer::SelectTextureUnit(int unit) {
  // Negative units become 0 and the rest wrap modulo 8, so 9 becomes 1. The unit is recorded even
  // when activation is skipped for lacking the entry point or being at or above maxTextureUnits.
  int u = unit < 0 ? 0 : unit % 8;
  if (RenderStateStack* s = Stack()) s->textureUnit = u;
  ActivateTextureUnit(u);
}

void OGLRenderer::ActivateTextureUnit(int unit) {
  if (oglext::glActiveTextureARB && unit < maxTextureUnits) oglext::glActiveTextureARB(GL_TEXTURE0_ARB + unit);
}

OCamera* OGLRenderer::GetCamera() {
  RenderStateStack* s = Stack();
  return s ? s->camera.Top() : nullptr;
}

OLight* OGLRenderer::GetLight(int i) {
  RenderStateStack* s = Stack();
  // The index wraps through i & 7, so 9 reads light 1 and -1 reads light 7.
  return s ? s->lights[i & 7].Top() : nullptr;
}

ODepthTest* OGLRenderer::GetDepthTest() {
  RenderStateStack* s = Stack();
  return s ? s->depthTest.Top() : nullptr;
}

OScissorTest* OGLRenderer::GetScissorTest() {
  RenderStateStack* s = Stack();
  return s ? s->scissorTest.Top() : nullptr;
}

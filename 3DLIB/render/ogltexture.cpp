// Materials, textures and copying the frame into a texture.
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include "render/oglapi.h"
#include "render/oglext.h"
#include "render/oglrenderer.h"
#include "scene/omaterial.h"
#include "scene/otexture.h"

namespace {

// Bit 4 names the front face and bit 8 the back; both give GL_FRONT_AND_BACK and neither gives 0,
// meaning no face named (flags 0x0C gives GL_FRONT_AND_BACK, 0x04 gives GL_FRONT).
GLenum Face(int flags) {
  bool front = (flags & 4) != 0, back = (flags & 8) != 0;
  if (front && back) return GL_FRONT_AND_BACK;
  if (front) return GL_FRONT;
  if (back) return GL_BACK;
  return 0;
}

// Exactly one face drawn is the case where culling must be on, so that the other face is dropped.
bool OneSided(GLenum face) { return face == GL_FRONT || face == GL_BACK; }

void Color(const OColor4& c) {
  float v[4] = {c.r, c.g, c.b, c.a};
  ogl.glColor4fv(v);
}

void Material(GLenum face, GLenum what, const OColor4& c) {
  float v[4] = {c.r, c.g, c.b, c.a};
  ogl.glMaterialfv(face, what, v);
}

}  // namespace

// Compares the new material's flags with those in force and issues GL calls only for the bits that
// differ, then records the material. With skipRedundant off the old flags count as 0, so every
// call that switches something on is made again, while those that switch something off are not
// issued.
void OGLRenderer::SetMaterial(OMaterial* material) {
  RenderStateStack* s = Stack();
  if (!s) return;
  OMaterial* inForce = s->material.Top();
  // Lighting goes off and the colour goes to white only if the material in force was enabled; the
  // recorded entry keeps its flags and colours, so the next material compares against them.
  if (!material) {
    if (inForce->enabled) {
      ogl.glDisable(GL_LIGHTING);
      ogl.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    OMaterial off;
    off.enabled = false;
    off.flags = inForce->flags;
    off.ambient = inForce->ambient;
    off.diffuse = inForce->diffuse;
    off.specular = inForce->specular;
    off.emission = inForce->emission;
    off.shininess = inForce->shininess;
    s->material.Set(off);
    return;
  }
  // A disabled material loses bit 1 (lighting) so that it compares as unlit: flags 0x11 with
  // enabled false gives 0x10, wireframe without lighting.
  int nf = material->flags & ~(material->enabled ? 0 : 1);
  int of = skipRedundant ? (inForce->flags & ~(inForce->enabled ? 0 : 1)) : 0;
  GLenum newFace = Face(nf), oldFace = Face(of);
  // Where no face is named, colours and modes go to both.
  GLenum face = newFace ? newFace : GL_FRONT_AND_BACK;

  // Culling goes on when entering a one-sided face and off when leaving one; the culled face is
  // the opposite of the drawn one. Example: old 0, new 0x04 gives GL_FRONT, so culling is enabled
  // and the back face culled; two-sided lighting follows GL_FRONT_AND_BACK.
  if (newFace != oldFace) {
    if (OneSided(oldFace) && !OneSided(newFace)) ogl.glDisable(GL_CULL_FACE);
    if (!OneSided(oldFace) && OneSided(newFace)) ogl.glEnable(GL_CULL_FACE);
    if (newFace == GL_FRONT) ogl.glCullFace(GL_BACK);
    if (newFace == GL_BACK) ogl.glCullFace(GL_FRONT);
    if (newFace == GL_FRONT_AND_BACK) ogl.glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    else if (oldFace == GL_FRONT_AND_BACK) ogl.glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
  }
  // Bit 16 draws the face's polygons as lines and its absence as filled.
  if ((nf & 16) && !(of & 16)) ogl.glPolygonMode(face, GL_LINE);
  if (!(nf & 16) && (of & 16)) ogl.glPolygonMode(face, GL_FILL);
  if ((nf & 1) && !(of & 1)) ogl.glEnable(GL_LIGHTING);
  if (!(nf & 1) && (of & 1)) ogl.glDisable(GL_LIGHTING);
  // Separate specular colour needs GL 1.2; bit 2 asks for it.
  if (GLVersionNumber >= 12) {
    if ((nf & 2) && !(of & 2)) ogl.glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    if (!(nf & 2) && (of & 2)) ogl.glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
  }
  // Bits 0x20 to 0x200 let the vertex colour drive one material property, tested in order 0x80,
  // 0x20, 0x40, 0x100, then emission. Example: nf 0x61 lacks 0x80 but has 0x20, so GL_AMBIENT is
  // tracked and the current colour is the ambient one.
  if (nf & 1) {
    GLenum mode = 0;
    if (nf & 0x3E0) {
      if (nf & 0x80) {
        mode = GL_AMBIENT_AND_DIFFUSE;
        Color(material->ambient);
      } else if (nf & 0x20) {
        mode = GL_AMBIENT;
        Color(material->ambient);
      } else if (nf & 0x40) {
        mode = GL_DIFFUSE;
        Color(material->diffuse);
      } else if (nf & 0x100) {
        mode = GL_SPECULAR;
        Color(material->specular);
      } else {
        mode = GL_EMISSION;
        Color(material->emission);
      }
      ogl.glColorMaterial(face, mode);
    }
    if ((nf & 0x3E0) && !(of & 0x3E0)) ogl.glEnable(GL_COLOR_MATERIAL);
    if (!(nf & 0x3E0) && (of & 0x3E0)) ogl.glDisable(GL_COLOR_MATERIAL);
    // A property tracked by the colour is already set through glColor, so only the others go
    // through glMaterial; with mode 0 all four do.
    if (mode != GL_AMBIENT_AND_DIFFUSE && mode != GL_AMBIENT) Material(face, GL_AMBIENT, material->ambient);
    if (mode != GL_AMBIENT_AND_DIFFUSE && mode != GL_DIFFUSE) Material(face, GL_DIFFUSE, material->diffuse);
    if (mode != GL_SPECULAR) Material(face, GL_SPECULAR, material->specular);
    if (mode != GL_EMISSION) Material(face, GL_EMISSION, material->emission);
    ogl.glMaterialf(face, GL_SHININESS, material->shininess);
  } else {
    // Without lighting, the ambient colour serves as the flat vertex colour.
    Color(material->ambient);
  }
  s->material.Set(*material);
}

// Switches off every texture target the GL version has on the active unit: 3D from 1.2, cube maps
// from 1.3.
void OGLRenderer::DisableAllTextureTargets() {
  ogl.glDisable(GL_TEXTURE_1D);
  ogl.glDisable(GL_TEXTURE_2D);
  if (GLVersionNumber >= 12) ogl.glDisable(GL_TEXTURE_3D);
  if (GLVersionNumber >= 13) ogl.glDisable(GL_TEXTURE_CUBE_MAP);
}

// The mask maps any index into the eight stacks, so unit 9 reads unit 1.
OTexture* OGLRenderer::GetTexture(int unit) {
  RenderStateStack* s = Stack();
  return s ? s->textures[unit & 7].Top() : nullptr;
}

// Null switches every enabled unit off. Otherwise the texture's unit is selected, its target
// enabled and image bound as far as the entry in force requires, the texture matrix loaded, a
// pending image uploaded with its parameters, environment and coordinate generation set, and the
// texture recorded.
void OGLRenderer::SetTexture(OTexture* texture) {
  RenderStateStack* s = Stack();
  if (!s) return;
  if (!texture) {
    // The top entry's enabled flag is cleared in place rather than through Set; units at or above
    // maxTextureUnits get only the flag.
    for (int unit = 0; unit < 8; ++unit) {
      OTexture* t = s->textures[unit].Top();
      if (!t->enabled) continue;
      if (unit < maxTextureUnits) {
        ActivateTextureUnit(unit);
        if (t->image)
          ogl.glDisable(GLTextureTarget(t->image->dimensions));
        else
          DisableAllTextureTargets();
      }
      t->enabled = false;
    }
    return;
  }
  int unit = texture->unit;
  if (unit < 0 || unit > 7) return;
  StateStack<OTexture>& stack = s->textures[unit];
  // A unit the hardware lacks is only recorded, so GetTexture still reports it.
  if (unit >= maxTextureUnits) {
    stack.Set(*texture);
    return;
  }
  OTexObject* image = texture->image.Get();
  OTexture* previous = stack.Top();
  OTexObject* previousImage = previous->image.Get();
  SelectTextureUnit(unit);

  if (!image || !texture->enabled) {
    // The target goes off unless skipRedundant holds and the previous entry was already off.
    if (!(skipRedundant && !previous->enabled)) {
      if (previousImage)
        ogl.glDisable(GLTextureTarget(previousImage->dimensions));
      else
        DisableAllTextureTargets();
    }
    stack.Set(*texture);
    return;
  }

  GLenum target = GLTextureTarget(image->dimensions);
  // An image is pending when it has a size and image flag 2; its GL name is generated at its first
  // upload (texture objects need GL 1.1) and recorded in gTextureNames so DeleteTexture accepts
  // it.
  bool upload = image->width > 0 && image->height > 0 && (image->imageFlags & 2);
  if (upload && image->glName == 0 && GLVersionNumber >= 11) {
    GLuint name = 0;
    ogl.glGenTextures(1, &name);
    image->glName = name;
    gTextureNames.insert(name);
  }
  bool rebind = false;
  // A unit samples only its highest-priority enabled target, so the previous image's different
  // target must go off first.
  if (previousImage && GLTextureTarget(previousImage->dimensions) != target) {
    ogl.glDisable(GLTextureTarget(previousImage->dimensions));
    rebind = true;
  }
  // The target is enabled whenever the previous entry cannot show it is already on; the bind is
  // skipped only when the same name is bound and nothing was re-enabled.
  if (!skipRedundant || !previous->enabled || !previousImage) rebind = true;
  if (rebind) ogl.glEnable(target);
  if (GLVersionNumber >= 11 && (rebind || !previousImage || previousImage->glName != image->glName))
    ogl.glBindTexture(target, image->glName);

  // The matrix mode is put back to model-view so that later matrix calls act on it.
  ogl.glMatrixMode(GL_TEXTURE);
  if (texture->textureMatrix)
    ogl.glLoadMatrixf(texture->textureMatrix->m);
  else
    ogl.glLoadIdentity();
  ogl.glMatrixMode(GL_MODELVIEW);

  // Parameters belong to the texture object, so they are set only at upload; before GL 1.1 there
  // are no objects and they are set at every call. Flags 0x10, 0x20 and 0x40 clamp S, T and R.
  if (upload || GLVersionNumber < 11) {
    GLint clampMode = GLVersionNumber >= 12 ? GL_CLAMP_TO_EDGE : GL_CLAMP;
    ogl.glTexParameteri(target, GL_TEXTURE_WRAP_S, (texture->flags & 0x10) ? clampMode : GL_REPEAT);
    if (target != GL_TEXTURE_1D)
      ogl.glTexParameteri(target, GL_TEXTURE_WRAP_T, (texture->flags & 0x20) ? clampMode : GL_REPEAT);
    if (target == GL_TEXTURE_3D || target == GL_TEXTURE_CUBE_MAP)
      ogl.glTexParameteri(target, GL_TEXTURE_WRAP_R, (texture->flags & 0x40) ? clampMode : GL_REPEAT);
    // Filter 0 is nearest for both; 1 linear; 2 to 5 pick mipmapped minification with linear
    // magnification, so filter 3 gives GL_LINEAR_MIPMAP_NEAREST.
    GLint minFilter, magFilter = GL_LINEAR;
    switch (image->filter) {
      case 0: minFilter = magFilter = GL_NEAREST; break;
      case 1: minFilter = GL_LINEAR; break;
      case 2: minFilter = GL_NEAREST_MIPMAP_NEAREST; break;
      case 3: minFilter = GL_LINEAR_MIPMAP_NEAREST; break;
      case 4: minFilter = GL_NEAREST_MIPMAP_LINEAR; break;
      default: minFilter = GL_LINEAR_MIPMAP_LINEAR; break;
    }
    ogl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    ogl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
    // The anisotropy asked is capped at the maximum: 16 asked with a maximum of 8 gives 8.
    if (image->anisotropy > 0 && maxAnisotropy != 0)
      ogl.glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                          static_cast<float>(image->anisotropy < maxAnisotropy ? image->anisotropy : maxAnisotropy));
    if (image->priority > 0.001f) {
      GLuint name = image->glName;
      GLclampf priority = image->priority;
      ogl.glPrioritizeTextures(1, &name, &priority);
    }
    if (upload && (target == GL_TEXTURE_1D || target == GL_TEXTURE_2D)) {
      // Smaller copies only for a filter that samples them: a picture shown
      // at its size or larger (filter 0 or 1) gets none, which saves a third
      // of its memory and the work of making them at every upload or copy.
      const bool mipmapped = image->filter > 1;
      // With SGIS_generate_mipmap GL derives the smaller levels from level 0, so one upload
      // suffices; without it GLU builds and uploads every level from the pixels.
      bool autoMipmaps = HasExtension(kGL_SGIS_generate_mipmap);
      if (autoMipmaps) ogl.glTexParameteri(target, GL_GENERATE_MIPMAP_SGIS, mipmapped ? GL_TRUE : GL_FALSE);
      GLenum uploadFormat = GLUploadFormat(image->format);
      GLint internal = static_cast<GLint>(GLInternalFormat(image->internalFormat));
      const void* pixels = image->pixels;
      ogl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // rows are padded to 4 bytes
      if (image->filter <= 1 || autoMipmaps) {
        if (target == GL_TEXTURE_1D)
          ogl.glTexImage1D(target, 0, internal, image->width, 0, uploadFormat, GL_UNSIGNED_BYTE, pixels);
        else
          ogl.glTexImage2D(target, 0, internal, image->width, image->height, 0, uploadFormat, GL_UNSIGNED_BYTE,
                           pixels);
      } else if (pixels) {
        if (target == GL_TEXTURE_1D)
          ogl.gluBuild1DMipmaps(target, internal, image->width, uploadFormat, GL_UNSIGNED_BYTE, pixels);
        else
          ogl.gluBuild2DMipmaps(target, internal, image->width, image->height, uploadFormat, GL_UNSIGNED_BYTE,
                                pixels);
      } else {
        // Storage without pixels (a copy target): every level must exist.
        int w = image->width, h = image->height;
        // Each level halves both sides down to 1: 256x64 gives 256x64, 128x32, 64x16, 32x8, 16x4,
        // 8x2, 4x1, 2x1 and 1x1, nine levels.
        for (int level = 0;; ++level) {
          if (target == GL_TEXTURE_1D)
            ogl.glTexImage1D(target, level, internal, w, 0, uploadFormat, GL_UNSIGNED_BYTE, nullptr);
          else
            ogl.glTexImage2D(target, level, internal, w, h, 0, uploadFormat, GL_UNSIGNED_BYTE, nullptr);
          if (w == 1 && h == 1) break;
          w = w > 1 ? w / 2 : 1;
          h = h > 1 ? h / 2 : 1;
        }
      }
      // The memory copy is dropped only when texture objects keep the picture and image flag 1
      // asks for it.
      if (GLVersionNumber >= 11 && (image->imageFlags & 1)) image->FreePixels();
    }
    // Clearing flags 1 and 2 makes the next call with this image skip the upload.
    image->imageFlags &= ~3u;
  }
  SetTextureEnvironment(texture);
  SetTextureCoordinateGeneration(texture);
  stack.Set(*texture);
}

// The upper 32 bits of the flags choose the environment; the first set bit wins in the order 0x2
// replace, 0x4 decal, 0x8 blend, 0x10 add, 0x20 subtract, 0x40 dot3. A combine mode whose
// extension is absent falls through to modulate.
void OGLRenderer::SetTextureEnvironment(OTexture* texture) {
  uint32_t high = static_cast<uint32_t>(texture->flags >> 32);
  // Argument 0 is the previous stage's colour and argument 1 this texture's, each taken as its
  // colour; only the RGB part is set.
  auto combine = [](GLenum operation) {
    ogl.glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<float>(GL_COMBINE_ARB));
    ogl.glTexEnvf(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, static_cast<float>(operation));
    ogl.glTexEnvf(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, static_cast<float>(GL_PREVIOUS_ARB));
    ogl.glTexEnvf(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, static_cast<float>(GL_TEXTURE));
    ogl.glTexEnvf(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, static_cast<float>(GL_SRC_COLOR));
    ogl.glTexEnvf(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, static_cast<float>(GL_SRC_COLOR));
  };
  if (high & 0x2) {
    ogl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  } else if (high & 0x4) {
    ogl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
  } else if (high & 0x8) {
    ogl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
    if (texture->envColor) {
      const OColor4& c = *texture->envColor;
      float v[4] = {c.r, c.g, c.b, c.a};
      ogl.glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, v);
    }
  } else if ((high & 0x10) && (HasExtension(kGL_ARB_texture_env_combine) || HasExtension(kGL_ARB_texture_env_add))) {
    combine(GL_ADD);
  } else if ((high & 0x20) && HasExtension(kGL_ARB_texture_env_combine)) {
    combine(GL_SUBTRACT_ARB);
  } else if ((high & 0x40) && HasExtension(kGL_ARB_texture_env_dot3)) {
    combine(GL_DOT3_RGB_ARB);
  } else {
    ogl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  }
}

// Bits 16 to 19 select object-linear, 20 to 23 eye-linear, 24 to 27 sphere-map; the lowest group
// with a bit set wins, and bit i of it enables S, T, R or Q. Example: 0x300000 gives eye-linear S
// and T, with R and Q disabled.
void OGLRenderer::SetTextureCoordinateGeneration(OTexture* texture) {
  static const GLenum kCoord[4] = {GL_S, GL_T, GL_R, GL_Q};
  static const GLenum kGen[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
  uint32_t low = static_cast<uint32_t>(texture->flags);
  GLint mode;
  int shift;
  if (low & 0xF0000) {
    mode = GL_OBJECT_LINEAR;
    shift = 16;
  } else if (low & 0xF00000) {
    mode = GL_EYE_LINEAR;
    shift = 20;
  } else if (low & 0xF000000) {
    mode = GL_SPHERE_MAP;
    shift = 24;
  } else {
    for (GLenum g : kGen) ogl.glDisable(g);
    return;
  }
  bool pushed = false;
  // Eye planes are transformed by the model-view matrix in force at glTexGen, so the texture's eye
  // matrix, or while reapplying the view matrix inverted from the camera, is loaded for the
  // duration.
  if (mode == GL_EYE_LINEAR) {
    RenderStateStack* s = Stack();
    if (texture->eyeMatrix) {
      ogl.glPushMatrix();
      ogl.glLoadMatrixf(texture->eyeMatrix->m);
      pushed = true;
    } else if (s && s->reapplying) {
      OMatrix view;
      InvertOrthoMatrix(&view, s->camera.Top()->matrix);
      ogl.glPushMatrix();
      ogl.glLoadMatrixf(view.m);
      pushed = true;
    }
  }
  for (int i = 0; i < 4; ++i) {
    if (!(low & (1u << (shift + i)))) {
      ogl.glDisable(kGen[i]);
      continue;
    }
    ogl.glTexGeni(kCoord[i], GL_TEXTURE_GEN_MODE, mode);
    ogl.glEnable(kGen[i]);
    if (mode == GL_SPHERE_MAP) continue;
    // Without planes, coordinate i maps to itself: S gets (1,0,0,0), T (0,1,0,0); with them, row i
    // of the matrix is the plane.
    float plane[4] = {0, 0, 0, 0};
    if (texture->texGenPlanes) {
      for (int k = 0; k < 4; ++k) plane[k] = texture->texGenPlanes->m[i * 4 + k];
    } else {
      plane[i] = 1.0f;
    }
    ogl.glTexGenfv(kCoord[i], mode == GL_OBJECT_LINEAR ? GL_OBJECT_PLANE : GL_EYE_PLANE, plane);
  }
  if (pushed) ogl.glPopMatrix();
}

// Every enabled unit showing this GL name is switched off through SetTexture before the name is
// deleted; the zeroed name makes a later SetTexture generate a new one.
void OGLRenderer::DeleteTexture(OTexObject* image) {
  RenderStateStack* s = Stack();
  if (!image || image->glName == 0 || gTextureNames.empty()) return;
  if (s) {
    for (int unit = 0; unit < 8; ++unit) {
      OTexture* t = s->textures[unit].Top();
      if (!t->image || t->image->glName != image->glName || !t->enabled) continue;
      // Switched off through a copy: the entry itself still says what GL
      // holds, so the target really goes off, and the copy is recorded.
      OTexture off(*t);
      off.enabled = false;
      off.unit = static_cast<uint16_t>(unit);
      SetTexture(&off);
    }
  }
  GLuint name = image->glName;
  ogl.glDeleteTextures(1, &name);
  gTextureNames.erase(name);
  image->glName = 0;
}

// The copy size is the scissor rectangle rounded up to powers of two: 300x200 gives 512x256. Only
// buffer 2 reads pixels; other buffers only prepare the texture. The memory copy is dropped only
// when buffer 2 goes straight into the GL texture.
bool OGLRenderer::CopyFrameToTexture(int buffer, OTexture* texture, bool toMemory) {
  RenderStateStack* s = Stack();
  if (!texture || !s) return false;
  bool keepPixels = !(buffer == 2 && !toMemory);
  if (!texture->image) texture->image = ORefPtr<OTexObject>(new OTexObject);
  OScissorTest* scissor = s->scissorTest.Top();
  int w = NextPowerOfTwo(scissor->width);
  int h = NextPowerOfTwo(scissor->height);
  if (scissor->width <= 0 || scissor->height <= 0) return false;
  OTexObject* image = texture->image.Get();
  // The texture is re-created when its size differs or a needed memory copy is missing.
  if ((!image->pixels && keepPixels) || image->width != w || image->height != h) {
    texture->Create(2, w, h, 10, keepPixels);
    image = texture->image.Get();
  }
  // Without automatic mipmaps the copy fills only level 0, so filter 1 keeps sampling on that
  // level.
  if (!keepPixels && !HasExtension(kGL_SGIS_generate_mipmap)) image->filter = 1;
  // The pixels are hidden so SetTexture binds the texture and, the first time (no GL name yet),
  // allocates storage without uploading them; the pointer is then restored.
  if (!toMemory) {
    auto pixels = image->pixels;
    image->pixels = nullptr;
    image->imageFlags = image->glName == 0 ? 2 : 0;
    SetTexture(texture);
    image->pixels = pixels;
  }
  if (buffer != 2) return true;
  FrameBufferContext* ctx = s->context;
  // The main frame buffer reads its scaled picture's pixels while it has one.
  bool offscreen = current != 0 || picture.Active();
  ogl.glReadBuffer(offscreen ? GL_COLOR_ATTACHMENT0_EXT
                             : (ctx && ctx->format.doubleBuffered ? GL_BACK : GL_FRONT));
  if (!toMemory) {
    if (image->dimensions == 1)
      ogl.glCopyTexSubImage1D(GL_TEXTURE_1D, 0, 0, scissor->x, scissor->y, w);
    else
      ogl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, scissor->x, scissor->y, w, h);
  } else if (image->pixels) {
    // Rows are read 4-byte aligned into the memory copy, which flag 2 marks for upload at the next
    // SetTexture.
    ogl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    ogl.glReadPixels(scissor->x, scissor->y, w, h, GLUploadFormat(image->format),
                     GL_UNSIGNED_BYTE, image->pixels);
    image->imageFlags = 2;
  }
  return true;
}

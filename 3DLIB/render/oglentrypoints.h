// The entry points the loader resolves: X(extension, function, pointer type)
// for the listed extensions, F(function, pointer type) for the frame-buffer
// objects that stand in for off-screen buffers.
#define FRL_GL_ENTRY_POINTS(X) \
  X(GL_ARB_multitexture, glActiveTextureARB, PFNGLACTIVETEXTUREARBPROC) \
  X(GL_ARB_multitexture, glClientActiveTextureARB, PFNGLCLIENTACTIVETEXTUREARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord1dARB, PFNGLMULTITEXCOORD1DARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord1dvARB, PFNGLMULTITEXCOORD1DVARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord1fARB, PFNGLMULTITEXCOORD1FARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord1fvARB, PFNGLMULTITEXCOORD1FVARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord1iARB, PFNGLMULTITEXCOORD1IARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord1ivARB, PFNGLMULTITEXCOORD1IVARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord1sARB, PFNGLMULTITEXCOORD1SARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord1svARB, PFNGLMULTITEXCOORD1SVARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord2dARB, PFNGLMULTITEXCOORD2DARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord2dvARB, PFNGLMULTITEXCOORD2DVARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord2fARB, PFNGLMULTITEXCOORD2FARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord2fvARB, PFNGLMULTITEXCOORD2FVARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord2iARB, PFNGLMULTITEXCOORD2IARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord2ivARB, PFNGLMULTITEXCOORD2IVARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord2sARB, PFNGLMULTITEXCOORD2SARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord2svARB, PFNGLMULTITEXCOORD2SVARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord3dARB, PFNGLMULTITEXCOORD3DARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord3dvARB, PFNGLMULTITEXCOORD3DVARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord3fARB, PFNGLMULTITEXCOORD3FARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord3fvARB, PFNGLMULTITEXCOORD3FVARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord3iARB, PFNGLMULTITEXCOORD3IARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord3ivARB, PFNGLMULTITEXCOORD3IVARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord3sARB, PFNGLMULTITEXCOORD3SARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord3svARB, PFNGLMULTITEXCOORD3SVARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord4dARB, PFNGLMULTITEXCOORD4DARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord4dvARB, PFNGLMULTITEXCOORD4DVARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord4fARB, PFNGLMULTITEXCOORD4FARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord4fvARB, PFNGLMULTITEXCOORD4FVARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord4iARB, PFNGLMULTITEXCOORD4IARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord4ivARB, PFNGLMULTITEXCOORD4IVARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord4sARB, PFNGLMULTITEXCOORD4SARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord4svARB, PFNGLMULTITEXCOORD4SVARBPROC) \
  X(GL_EXT_draw_range_elements, glDrawRangeElementsEXT, PFNGLDRAWRANGEELEMENTSEXTPROC) \

// Unlike FRL_GL_ENTRY_POINTS, these have no extension column. oglext.cpp resolves all of them on
// gHasFramebufferObject alone and resolves glBlitFramebufferEXT, which is in neither list,
// separately. In FRL_GL_ENTRY_POINTS the first column must be a name from FRL_GL_EXTENSION_NAMES,
// because the expansions pair it with k as a prefix to index gExtensionFlags.
#define FRL_FBO_ENTRY_POINTS(F) \
  F(glGenFramebuffersEXT, PFNGLGENFRAMEBUFFERSEXTPROC) \
  F(glDeleteFramebuffersEXT, PFNGLDELETEFRAMEBUFFERSEXTPROC) \
  F(glBindFramebufferEXT, PFNGLBINDFRAMEBUFFEREXTPROC) \
  F(glFramebufferTexture1DEXT, PFNGLFRAMEBUFFERTEXTURE1DEXTPROC) \
  F(glFramebufferTexture2DEXT, PFNGLFRAMEBUFFERTEXTURE2DEXTPROC) \
  F(glCheckFramebufferStatusEXT, PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC) \
  F(glGenRenderbuffersEXT, PFNGLGENRENDERBUFFERSEXTPROC) \
  F(glDeleteRenderbuffersEXT, PFNGLDELETERENDERBUFFERSEXTPROC) \
  F(glBindRenderbufferEXT, PFNGLBINDRENDERBUFFEREXTPROC) \
  F(glRenderbufferStorageEXT, PFNGLRENDERBUFFERSTORAGEEXTPROC) \
  F(glFramebufferRenderbufferEXT, PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC) \
  F(glGenerateMipmapEXT, PFNGLGENERATEMIPMAPEXTPROC) \


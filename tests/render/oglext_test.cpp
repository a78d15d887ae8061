/*
 * Drives the extension loader through InitExtensionsFrom, passing in a version string, an
 * extension list, window-system capabilities and a name resolver, so no GL context is needed.
 * Loader state is global, so each test starts with ResetExtensions. The tests cover version
 * parsing, flags set by substring match, window-system flags taken from the capabilities, and
 * function pointers filled only for listed extensions.
 */
#include <gtest/gtest.h>

#include <string>

#include "render/oglext.h"

namespace {

int gResolved = 0;
// Gives one address for every name, so any lookup succeeds; gResolved counts the lookups.
void* ResolveEverything(const char*) {
  ++gResolved;
  static int dummy;
  return &dummy;  // like GLX: an address for any name
}
// Fails a single name, to show one pointer staying null while its extension's flag is set.
void* ResolveNothingForMultiTex2fv(const char* name) {
  static int dummy;
  return std::string(name) == "glMultiTexCoord2fvARB" ? nullptr : &dummy;
}

TEST(ExtensionLoader, VersionNumbers) {
  struct Row {
    const char* version;
    int expected;
  } rows[] = {{"1.5.2", 15},
              {"1.1.0", 11},
              {"2.0.6958 Vendor text 3.1", 20},
              {"1.4.0 - Build 7.14.10.4906", 14},
              {"1.2", 12},
              {"0.9", 10},
              {"4.5 (Compatibility Profile) Mesa 22.3.6", 45},
              {"1.1 Mesa 3.4", 11},
              {"", 10}};
  // The expected value is the first two numbers as major * 10 + minor, so "1.5.2" gives 15 and any
  // vendor text after them is ignored; "0.9" and "" both give 10.
  for (const Row& r : rows) EXPECT_EQ(r.expected, ParseGLVersion(r.version, 11)) << r.version;
  ResetExtensions();
  EXPECT_EQ(11, GLVersionNumber);
  InitExtensionsFrom(nullptr, nullptr, OWindowSystemCaps(), ResolveEverything);
  EXPECT_EQ(11, GLVersionNumber);  // no string: the old value stays
}

TEST(ExtensionLoader, FlagsBySubstring) {
  ResetExtensions();
  InitExtensionsFrom("1.3", "GL_EXT_texture3D GL_ARB_multitexture ", OWindowSystemCaps(), ResolveEverything);
  EXPECT_TRUE(HasExtension(kGL_EXT_texture3D));
  EXPECT_TRUE(HasExtension(kGL_EXT_texture));  // part of a longer name
  EXPECT_TRUE(HasExtension(kGL_ARB_multitexture));
  EXPECT_FALSE(HasExtension(kGL_ARB_multisample));
  EXPECT_FALSE(HasExtension(kGL_VERSION_1_2));  // version names come from the string alone
  EXPECT_EQ(13, GLVersionNumber);
  // ExtensionName maps each enum value to its text. Value 0 is the first name in the list and
  // kFirstWindowSystemExtension is the first WGL name.
  EXPECT_STREQ("GL_EXT_texture3D", ExtensionName(kGL_EXT_texture3D));
  EXPECT_STREQ("WGL_OML_sync_control", ExtensionName(kWGL_OML_sync_control));
  EXPECT_STREQ("GL_3DFX_multisample", ExtensionName(static_cast<OGLExtension>(0)));
  EXPECT_STREQ("WGL_3DFX_multisample", ExtensionName(kFirstWindowSystemExtension));
}

TEST(ExtensionLoader, WindowSystemFlagsComeFromThePlatform) {
  ResetExtensions();
  OWindowSystemCaps caps;
  caps.multisample = true;
  // With caps.multisample set, the pixel format and swap control flags are set as well, while
  // pbuffer and the extensions string are not.
  InitWGLExtensions(caps);
  EXPECT_TRUE(HasExtension(kWGL_ARB_multisample));
  EXPECT_TRUE(HasExtension(kWGL_ARB_pixel_format));
  EXPECT_TRUE(HasExtension(kWGL_EXT_swap_control));
  EXPECT_FALSE(HasExtension(kWGL_ARB_pbuffer));
  EXPECT_FALSE(HasExtension(kWGL_ARB_extensions_string));
  EXPECT_FALSE(HasExtension(kGL_ARB_multisample));  // no OpenGL name is set by them
  caps.framebufferObjects = true;
  // With framebufferObjects in caps and the framebuffer extension listed, the pbuffer and
  // render-texture flags appear and the framebuffer entry points are resolved.
  InitExtensionsFrom("2.1", "GL_EXT_framebuffer_object", caps, ResolveEverything);
  EXPECT_TRUE(HasExtension(kWGL_ARB_pbuffer));
  EXPECT_TRUE(HasExtension(kWGL_ARB_render_texture));
  EXPECT_TRUE(gHasFramebufferObject);
  EXPECT_NE(nullptr, oglext::glGenFramebuffersEXT);
}

TEST(ExtensionLoader, PointersOnlyForListedExtensions) {
  ResetExtensions();
  InitExtensionsFrom("1.5", "GL_EXT_draw_range_elements", OWindowSystemCaps(), ResolveEverything);
  EXPECT_NE(nullptr, oglext::glDrawRangeElementsEXT);
  EXPECT_EQ(nullptr, oglext::glActiveTextureARB);  // resolvable, but not listed
  EXPECT_EQ(nullptr, oglext::glMultiTexCoord2fvARB);
  EXPECT_EQ(nullptr, oglext::glBindFramebufferEXT);
  // A second call replaces the first: the pointer for the draw-range extension, no longer listed,
  // goes back to null.
  InitExtensionsFrom("1.5", "GL_ARB_multitexture", OWindowSystemCaps(), ResolveNothingForMultiTex2fv);
  EXPECT_TRUE(HasExtension(kGL_ARB_multitexture));
  EXPECT_NE(nullptr, oglext::glActiveTextureARB);
  EXPECT_NE(nullptr, oglext::glMultiTexCoord4svARB);
  EXPECT_EQ(nullptr, oglext::glMultiTexCoord2fvARB);  // flag stays, pointer null
  EXPECT_EQ(nullptr, oglext::glDrawRangeElementsEXT);
}

TEST(ExtensionLoader, LongStringsAreKeptWhole) {
  ResetExtensions();
  std::string s;
  while (s.size() < 9000) s += "GL_XYZ_padding_extension_name ";
  s += "GL_SGIS_generate_mipmap";
  InitExtensionsFrom("1.4", s.c_str(), OWindowSystemCaps(), ResolveEverything);
  EXPECT_EQ(s, ExtensionString);
  EXPECT_TRUE(HasExtension(kGL_SGIS_generate_mipmap));
}

}  // namespace

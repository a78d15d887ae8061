// Materials and textures against the recording GL table.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/oglext.h"
#include "render/oglrenderer.h"
#include "render/recording_gl.h"
#include "scene/omaterial.h"
#include "scene/otexture.h"

namespace {

using Calls = std::vector<std::string>;

// Describes a 1.5 context with multitexture, automatic mipmaps and combine, whose entry-point
// loader finds nothing, and two texture units. Defaults are written unskipped before the recorder
// is cleared.
class TextureStates : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetExtensions();
    InitExtensionsFrom("1.5", "GL_ARB_multitexture GL_SGIS_generate_mipmap GL_ARB_texture_env_combine", OWindowSystemCaps(),
                       [](const char*) -> void* { return nullptr; });
    r.contexts[0] = new RenderStateStack;
    r.current = 0;
    r.maxTextureUnits = 2;
    gRenderer = &r;
    r.skipRedundant = false;
    r.contexts[0]->ResetToDefaults();
    r.skipRedundant = true;
    RecordingGL::Clear();
  }
  void TearDown() override {
    // Texture names and extensions are global, so they are cleared for later tests.
    gTextureNames.clear();
    ResetExtensions();
    if (gRenderer == &r) gRenderer = nullptr;
  }
  RecordingGL gl;
  OGLRenderer r;
};

TEST_F(TextureStates, UploadOnceThenBindOnly) {
  OTexture t;
  t.Create(2, 4, 4, 10, true);
  OTexObject* img = t.image.Get();
  img->filter = 3;
  t.Enable();
  // The first Enable makes a name and registers it. It asks the driver for mipmaps instead of
  // building them with GLU, uploads level 0, and then drops the pixels and clears the image flags.
  EXPECT_EQ(1u, RecordingGL::Matching("glGenTextures(1)").size());
  EXPECT_EQ(1u, gTextureNames.count(img->glName));
  EXPECT_EQ(1u, RecordingGL::Matching("glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS").size());
  EXPECT_EQ(1u, RecordingGL::Matching("glTexImage2D(GL_TEXTURE_2D, 0").size());
  EXPECT_TRUE(RecordingGL::Matching("gluBuild2DMipmaps").empty());
  // GL_LINEAR_MIPMAP_NEAREST
  EXPECT_EQ(1u, RecordingGL::Matching("glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, 9985)").size());
  EXPECT_EQ(nullptr, img->pixels);
  EXPECT_EQ(0u, img->imageFlags);
  RecordingGL::Clear();
  t.Enable();
  // Later Enables only set the environment: no upload, no new name, and no bind while the same
  // name is bound.
  EXPECT_TRUE(RecordingGL::Matching("glTexImage").empty());
  EXPECT_TRUE(RecordingGL::Matching("glGenTextures").empty());
  EXPECT_TRUE(RecordingGL::Matching("glBindTexture").empty());  // same name, nothing to rebind
  EXPECT_EQ(1u, RecordingGL::Matching("glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, 8448)").size());  // modulate
}

TEST_F(TextureStates, OnlyAFilterThatSamplesSmallerCopiesHasThemMade) {
  struct Row {
    int filter;
    const char* generate;  // the call's last argument: GL_FALSE or GL_TRUE
  } rows[] = {{0, ", 0)"}, {1, ", 0)"}, {2, ", 1)"}, {3, ", 1)"}, {5, ", 1)"}};
  // Filters 0 and 1 turn automatic mipmaps off and 2, 3 and 5 turn them on; level 0 is uploaded
  // either way.
  for (const Row& row : rows) {
    RecordingGL::Clear();
    OTexture t;
    t.Create(2, 4, 4, 10, true);
    t.image->filter = static_cast<int16_t>(row.filter);
    t.Enable();
    const Calls generate = RecordingGL::Matching("glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS");
    ASSERT_EQ(1u, generate.size()) << row.filter;
    EXPECT_NE(std::string::npos, generate[0].find(row.generate)) << row.filter << ": " << generate[0];
    EXPECT_EQ(1u, RecordingGL::Matching("glTexImage2D(GL_TEXTURE_2D, 0").size()) << row.filter;
  }
}

TEST_F(TextureStates, UnitsBeyondTheHardwareAreOnlyRecorded) {
  OTexture t;
  t.Create(2, 4, 4, 10, true);
  t.unit = 3;
  // Unit 3 is past the two hardware units, so the record for unit 3 takes the image but no GL call
  // is made.
  t.Enable();
  EXPECT_TRUE(RecordingGL::Calls().empty());
  EXPECT_EQ(t.image.Get(), r.GetTexture(3)->image.Get());
  t.unit = 9;
  RecordingGL::Clear();
  // Unit 9 sends nothing either.
  t.Enable();
  EXPECT_TRUE(RecordingGL::Calls().empty());
}

TEST_F(TextureStates, MaterialTracking) {
  OMaterial m;
  m.flags = 0x181 | 4;
  // 0x185 lets colour material drive ambient and diffuse, so only specular and emission are set by
  // glMaterialfv.
  m.Enable();
  EXPECT_EQ(1u, RecordingGL::Matching("glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE)").size());
  EXPECT_EQ(1u, RecordingGL::Matching("glEnable(GL_COLOR_MATERIAL)").size());
  EXPECT_EQ(1u, RecordingGL::Matching("glMaterialfv(GL_FRONT, GL_SPECULAR").size());
  EXPECT_EQ(1u, RecordingGL::Matching("glMaterialfv(GL_FRONT, GL_EMISSION").size());
  EXPECT_TRUE(RecordingGL::Matching("glMaterialfv(GL_FRONT, GL_AMBIENT").empty());
  EXPECT_TRUE(RecordingGL::Matching("glMaterialfv(GL_FRONT, GL_DIFFUSE").empty());
  RecordingGL::Clear();
  m.flags = 1 | 8 | 16;
  // With 1 | 8 | 16, front faces are culled, back faces are drawn as lines and colour material is
  // turned off.
  m.Enable();
  EXPECT_EQ((Calls{"glCullFace(GL_FRONT)"}), RecordingGL::Matching("glCullFace"));
  EXPECT_EQ((Calls{"glPolygonMode(GL_BACK, GL_LINE)"}), RecordingGL::Matching("glPolygonMode"));
  EXPECT_EQ((Calls{"glDisable(GL_COLOR_MATERIAL)"}), RecordingGL::Matching("glDisable(GL_COLOR_MATERIAL"));
  RecordingGL::Clear();
  m.flags = 1 | 4 | 8;
  // With 1 | 4 | 8, culling is off and both sides are lit.
  m.Enable();
  EXPECT_EQ((Calls{"glDisable(GL_CULL_FACE)"}), RecordingGL::Matching("glDisable(GL_CULL_FACE"));
  EXPECT_EQ((Calls{"glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1)"}), RecordingGL::Matching("glLightModeli(GL_LIGHT_MODEL_TWO"));
  RecordingGL::Clear();
  // With no material, lighting is turned off and drawing is in white; the record is marked
  // disabled but keeps the last flags, 13.
  r.SetMaterial(nullptr);
  EXPECT_EQ((Calls{"glDisable(GL_LIGHTING)", "glColor4f(1, 1, 1, 1)"}), RecordingGL::Calls());
  EXPECT_FALSE(r.Stack()->material.Top()->enabled);
  EXPECT_EQ(1 | 4 | 8, r.Stack()->material.Top()->flags);
}

}  // namespace

namespace {

TEST_F(TextureStates, EnvironmentModesAndCoordinateGeneration) {
  // The high word of the flags chooses the environment: 1 modulate, 3 replace, 5 decal, 9 blend
  // and 0x11 combine with add. 0x41, a dot3 mode absent from this extension list, falls back to
  // modulate.
  struct Row {
    uint64_t flags;
    const char* envCall;  // the first texture-environment call
  } rows[] = {
      {0x100000003ull, "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, 8448)"},                // modulate
      {0x300000003ull, "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, 7681)"},                // replace
      {0x500000003ull, "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, 8449)"},                // decal
      {0x900000003ull, "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, 3042)"},                // blend
      {0x1100000003ull, "glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, 34160)"},              // combine: add
      {0x4100000003ull, "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, 8448)"},               // no dot3 here
  };
  // Here r is the row, hiding the fixture's renderer.
  for (const Row& r : rows) {
    OTexture t(r.flags);
    t.Create(2, 4, 4, 10, true);
    RecordingGL::Clear();
    t.Enable();
    auto env = RecordingGL::Matching("glTexEnv");
    ASSERT_FALSE(env.empty());
    // Combine is set with glTexEnvf and 34160, GL_COMBINE_ARB; the other modes are set with
    // glTexEnvi.
    EXPECT_EQ(r.envCall, env.front()) << std::hex << r.flags;
  }
  // Object-linear S and T with the unit planes; R and Q off.
  OTexture gen(0x100030003ull);
  gen.Create(2, 4, 4, 10, true);
  RecordingGL::Clear();
  gen.Enable();
  EXPECT_EQ((Calls{"glTexGenfv(GL_S, GL_OBJECT_PLANE, {1,0,0,0})", "glTexGenfv(GL_T, GL_OBJECT_PLANE, {0,1,0,0})"}),
            RecordingGL::Matching("glTexGenfv"));
  EXPECT_EQ((Calls{"glDisable(GL_TEXTURE_GEN_R)", "glDisable(GL_TEXTURE_GEN_Q)"}),
            RecordingGL::Matching("glDisable(GL_TEXTURE_GEN"));
  // Clamped S and T on OpenGL 1.5: clamp to edge.
  OTexture clamp(0x100000033ull);
  clamp.Create(2, 4, 4, 10, true);
  RecordingGL::Clear();
  clamp.Enable();
  EXPECT_EQ((Calls{"glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, 33071)",
                   "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, 33071)"}),
            RecordingGL::Matching("glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP"));
}

}  // namespace

// The resource holder on the generated data set.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/rules/ggame.h"
#include "game/visuals/gresources.h"
#include "scene/oblend.h"
#include "scene/ogroupmodel.h"
#include "scene/omaterial.h"
#include "scene/otexture.h"
#include "visuals_data.h"

namespace {

constexpr uint64_t kSphereMap = 0x3000000ull;
constexpr uint64_t kTextureReplaces = 0x200000000ull;

class ResourcesOnDataSet : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(VisualsDataFolder().empty()) << "make-data failed";
  }
  void TearDown() override { gRussianTexts = false; }
};

TEST_F(ResourcesOnDataSet, LoadsEveryTextureAndModelOfTheTables) {
  DataFolderScope in(VisualsDataFolder());
  ASSERT_TRUE(in.ok());
  GResources r;
  ASSERT_TRUE(r.LoadAll());
  EXPECT_EQ(16, r.TextureCount());
  EXPECT_EQ(38, r.ModelCount());
  for (short i = 0; i < 16; ++i) EXPECT_TRUE(r.GetTexture(i)) << "texture " << i;
  for (short i = 0; i < 38; ++i) EXPECT_TRUE(r.GetModel(i)) << "model " << i;
  EXPECT_FALSE(r.GetModel(-1));
  EXPECT_FALSE(r.GetModel(38));
  EXPECT_FALSE(r.GetTexture(16));
  EXPECT_FALSE(r.GetTexture(-1));

  // Flags of the sphere-mapped textures; texture 12 is shared with model 3.
  EXPECT_EQ(kSphereMap, r.GetTexture(kTexBubble)->flags & kSphereMap);
  EXPECT_EQ(kSphereMap | 0x1000000000ull, r.GetTexture(kTexEnvironment)->flags & (kSphereMap | 0x1000000000ull));
  EXPECT_EQ(kSphereMap, r.GetTexture(kTexShine)->flags & kSphereMap);
  OMaterial* shine = FirstChildMaterial(r.GetModel(kModelShine).Get());
  ASSERT_NE(nullptr, shine);
  ASSERT_EQ(1, shine->GetTextureCount());
  EXPECT_EQ(r.GetTexture(kTexShine).Get(), shine->GetTexture(0).Get());

  // Models 2 and 3 come from one file but are two objects.
  EXPECT_NE(r.GetModel(kModelEmptyShell).Get(), r.GetModel(kModelShine).Get());
  EXPECT_NE(FirstChildMaterial(r.GetModel(kModelEmptyShell).Get()), shine);

  // The environment layer ends the body's layers; the body starts transparent.
  OMaterial* body = FirstChildMaterial(r.GetModel(kModelSphere).Get());
  ASSERT_NE(nullptr, body);
  ASSERT_GE(body->GetTextureCount(), 1);
  EXPECT_EQ(r.GetTexture(kTexEnvironment).Get(), body->GetTexture(body->GetTextureCount() - 1).Get());
  EXPECT_EQ(0.0f, body->GetDiffuse().a);
  EXPECT_EQ(0.0f, body->GetAmbient().a);

  // Generated planes: the path dot and the glow.
  OMaterial* dot = r.GetModel(kModelPathDot)->GetMaterial(0);
  ASSERT_NE(nullptr, dot);
  EXPECT_EQ(0.5f, dot->GetDiffuse().a);
  EXPECT_EQ(r.GetTexture(kTexPath).Get(), dot->GetTexture(0).Get());
  EXPECT_EQ(1u, r.GetModel(kModelPathDot)->states.size());

  // Offsets: the shine is scaled by 1.06, the fish by 1.5 and turned.
  ASSERT_NE(nullptr, r.GetModel(kModelShine)->offsetMatrix);
  EXPECT_NEAR(1.06f, r.GetModel(kModelShine)->offsetMatrix->GetColumn(0).Length(), 1e-5);
  for (short f = kModelFishFirst; f < kModelFishFirst + 6; ++f) {
    ASSERT_NE(nullptr, r.GetModel(f)->offsetMatrix);
    EXPECT_NEAR(1.5f, r.GetModel(f)->offsetMatrix->GetColumn(0).Length(), 1e-5);
  }
  ASSERT_NE(nullptr, r.GetModel(kModelDragonFly)->offsetMatrix);
  EXPECT_NEAR(0.4f, r.GetModel(kModelDragonFly)->offsetMatrix->GetColumn(1).Length(), 1e-5);

  // Menu bar parts: lighting off, texture replaces the lit colour.
  auto* bar = dynamic_cast<OGroupModel*>(r.GetModel(kModelMenuBar).Get());
  ASSERT_NE(nullptr, bar);
  for (const char* part : {"menu_bar_background", "btn_menu_normal", "btn_menu_pressed", "btn_menu_active"}) {
    ORefPtr<OModel> found = bar->FindModel(part);
    ASSERT_TRUE(found) << part;
    EXPECT_EQ(0, found->GetMaterial(0)->flags & kMaterialLighting) << part;
    ASSERT_GE(found->GetMaterial(0)->GetTextureCount(), 1) << part;
    EXPECT_TRUE(found->GetMaterial(0)->GetTexture(0)->flags & kTextureReplaces) << part;
  }

  // The empty shell: its own first layer sphere-mapped, the environment last.
  OMaterial* shell = FirstChildMaterial(r.GetModel(kModelEmptyShell).Get());
  ASSERT_NE(nullptr, shell);
  ASSERT_GE(shell->GetTextureCount(), 2);
  EXPECT_EQ(kSphereMap, shell->GetTexture(0)->flags & kSphereMap);
  EXPECT_EQ(r.GetTexture(kTexEnvironment).Get(), shell->GetTexture(shell->GetTextureCount() - 1).Get());

  // One enabled blend shared by the shells, the menu bar and the dragonfly;
  // not by the bubble body.
  const auto& shellStates = r.GetModel(kModelEmptyShell)->states;
  ASSERT_EQ(1u, shellStates.size());
  O3DState* shared = shellStates[0].Get();
  ASSERT_NE(nullptr, dynamic_cast<OBlend*>(shared));
  EXPECT_TRUE(shared->enabled);
  auto uses = [&](short model) {
    for (const auto& st : r.GetModel(model)->states)
      if (st.Get() == shared) return true;
    return false;
  };
  for (short m : {kModelShine, kModelMenuBar, kModelDragonFly}) EXPECT_TRUE(uses(m)) << "model " << m;
  for (short m : {kModelSphere, kModelPathDot, kModelGlow}) EXPECT_FALSE(uses(m)) << "model " << m;

  // Offsets turned a quarter about X (y goes to -z), each at its own scale.
  struct Turned {
    short model;
    float scale;
  };
  const Turned turned[] = {{kModelMenuBar, 1.0f}, {kModelDragonFly, 0.4f}, {kModelFishFirst, 1.5f},
                           {kModelFishFirst + 5, 1.5f}};
  for (const Turned& t : turned) {
    const OMatrix* offset = r.GetModel(t.model)->offsetMatrix;
    ASSERT_NE(nullptr, offset) << "model " << t.model;
    const OVector3 x = offset->GetColumn(0), y = offset->GetColumn(1), z = offset->GetColumn(2);
    EXPECT_NEAR(t.scale, x.x, 1e-5) << "model " << t.model;
    EXPECT_NEAR(-t.scale, y.z, 1e-5) << "model " << t.model;
    EXPECT_NEAR(t.scale, z.y, 1e-5) << "model " << t.model;
    EXPECT_NEAR(0.0f, y.y, 1e-5) << "model " << t.model;
  }
}

TEST_F(ResourcesOnDataSet, TheRussianEditionAddsTheCyrillicFontAsTexture16) {
  DataFolderScope in(VisualsDataFolder());
  ASSERT_TRUE(in.ok());
  gRussianTexts = true;
  GResources r;
  ASSERT_TRUE(r.LoadAll());
  EXPECT_EQ(17, r.TextureCount());
  EXPECT_TRUE(r.GetTexture(kTexCyrillic));
  EXPECT_EQ(38, r.ModelCount());
}

// A copy of the data set without one file: loading stops there with false,
// keeping what came before.
struct MissingCase {
  const char* file;
  int textures;
  int models;
};

class ResourcesWithAMissingFile : public ResourcesOnDataSet,
                                  public ::testing::WithParamInterface<MissingCase> {};

TEST_P(ResourcesWithAMissingFile, StopsWithFalse) {
  const MissingCase& c = GetParam();
  std::string copy = VisualsDataFolder() + "-missing";
  std::string cmd = "rm -rf '" + copy + "' && cp -r '" + VisualsDataFolder() + "' '" + copy + "' && rm '" + copy +
                    "/DATA/" + c.file + "'";
  ASSERT_EQ(0, std::system(cmd.c_str()));
  {
    DataFolderScope in(copy);
    ASSERT_TRUE(in.ok());
    GResources r;
    EXPECT_FALSE(r.LoadAll());
    EXPECT_EQ(c.textures, r.TextureCount());
    EXPECT_EQ(c.models, r.ModelCount());
  }
  std::system(("rm -rf '" + copy + "'").c_str());
}

INSTANTIATE_TEST_SUITE_P(Files, ResourcesWithAMissingFile,
                         ::testing::Values(MissingCase{"gr3.tga", 0, 0}, MissingCase{"lu4.tga", 6, 0},
                                           MissingCase{"cursor2.tga", 15, 0}, MissingCase{"gsphere.krz", 16, 0},
                                           MissingCase{"fish2_1.krz", 16, 26},
                                           MissingCase{"menu.krz", 16, 37}));

// A model file may hold no child or a child without materials.
TEST(FirstChildMaterial, NullWhereTheModelHasNone) {
  EXPECT_EQ(nullptr, FirstChildMaterial(nullptr));
  OGroupModel empty;
  EXPECT_EQ(nullptr, FirstChildMaterial(&empty));
  OModel plain;
  EXPECT_EQ(plain.GetMaterial(0), FirstChildMaterial(&plain));
}

}  // namespace

// Stand-in game resources for the visual tests: every model index a small
// cube (groups with one cube child where the visuals expect a group), every
// texture an empty texture, and the rules' fakes installed.
#pragma once

#include <gtest/gtest.h>

#include "foundation/orandom.h"
#include "game/visuals/gresources.h"
#include "scene/model_fixtures.h"
#include "scene/ogroupmodel.h"
#include "scene/otexture.h"
#include "support/rules_fakes.h"

inline ORefPtr<OModel> MakeCubeGroup() {
  auto* g = new OGroupModel;
  ORefPtr<OModel> child(new OModel);
  MakeCube(child.Get());
  g->AddChild(child);
  return ORefPtr<OModel>(g);
}

inline void FillTestResources() {
  gResources.Clear();
  for (int i = 0; i < kModelCount; ++i) {
    if (i == kModelPathDot || i == kModelGlow) {
      ORefPtr<OModel> m(new OModel);
      MakeCube(m.Get());
      gResources.models.push_back(m);
    } else {
      gResources.models.push_back(MakeCubeGroup());
    }
  }
  for (int i = 0; i < 16; ++i) gResources.textures.push_back(ORefPtr<OTexture>(new OTexture));
}

class VisualTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FillTestResources();
    CosmeticRandom().Seed(7);
  }
  void TearDown() override { gResources.Clear(); }

  rules_fakes::RulesFakes fakes;
};

// The generated model files through the game's own loaders: every file
// loads as a group model with sound corner pointers, the names the screens
// and the scene look up are found, and the animations play and end.
#include <algorithm>
#include <gtest/gtest.h>
#include <cstdio>

#include <string>
#include <vector>

#include "data_set.h"
#include "foundation/ochunk.h"
#include "krz_tree.h"
#include "platform/oplatform.h"
#include "scene/ogroupmodel.h"
#include "scene/omaterial.h"

namespace {

bool LoadGroup(const std::string& relative, OGroupModel* group) {
  OChunkReader reader;
  if (reader.Open(platform::ResolvePath(DataSetFolder() + "/" + relative).c_str()) < 1) return false;
  return group->Load(&reader, 0) != 0;
}

void CheckTree(OModel* m, const std::string& where) {
  ASSERT_NE(nullptr, m->geometry);
  EXPECT_TRUE(m->geometry->CornersInside()) << where;
  if (auto* g = dynamic_cast<OGroupModel*>(m))
    for (unsigned i = 0; i < g->GetChildCount(); ++i) CheckTree(g->GetChild(i).Get(), where + "/" + std::to_string(i));
}

std::vector<std::string> KrzFiles() {
  std::vector<std::string> files;
  // Every .krz the generator wrote.
  std::vector<unsigned char> unused;
  std::string cmd = "ls '" + DataSetFolder() + "/DATA' > krz-list.txt";
  if (std::system(cmd.c_str()) != 0) return files;
  FILE* f = std::fopen("krz-list.txt", "r");
  char line[512];
  while (f && std::fgets(line, sizeof line, f)) {
    std::string name(line);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".krz") == 0) files.push_back("DATA/" + name);
  }
  if (f) std::fclose(f);
  return files;
}

TEST(LoaderData, EveryModelFileLoadsThroughTheGroupModelLoader) {
  ASSERT_FALSE(DataSetFolder().empty());
  std::vector<std::string> files = KrzFiles();
  EXPECT_GE(files.size(), 60u);
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    OGroupModel group;
    ASSERT_TRUE(LoadGroup(f, &group));
    EXPECT_GT(group.GetChildCount(), 0u);
    CheckTree(&group, f);
    // Loaded and plain-tree reads agree on the shape of the tree.
    KrzNode tree;
    std::string error;
    ASSERT_TRUE(LoadKrzTree(DataSetFolder() + "/" + f, &tree, &error)) << error;
    EXPECT_EQ(tree.children.size(), size_t(group.GetChildCount()));
  }
}

TEST(LoaderData, ScreensAndSceneFindTheirNamedModels) {
  struct Case {
    const char* file;
    std::vector<const char*> names;
  } cases[] = {
      {"data/menu_bar.krz", {"menu_bar_background", "btn_menu_normal", "btn_menu_active", "btn_menu_pressed"}},
      {"data/progress_bar.krz", {"frame", "indikator"}},
      {"data/target.krz", {"target_glow", "target_0"}},
      {"DATA/intro.krz", {"btn_start", "btn_start_normal", "btn_start_active", "btn_start_pressed"}},
      {"DATA/options.krz", {"checkbox_music", "chkbox_normal05", "slider_pressed_sound", "btn_back_pressed"}},
      {"DATA/top_10.krz", {"btn_publish", "edit_name10", "score_text10"}},
      {"DATA/map.krz", {"btn_pnc01", "btn_pnc31", "btn_pnc_empty_active26", "btn_pnc_active30"}},
      {"data/bonus_superstar.krz", {"checkbox_empty_pressed", "checkbox_pressed", "btn_ok_normal"}},
  };
  for (const Case& c : cases) {
    OGroupModel group;
    ASSERT_TRUE(LoadGroup(c.file, &group)) << c.file;
    for (const char* n : c.names) {
      ORefPtr<OModel> part = group.FindModel(n);
      ASSERT_TRUE(part.Get() != nullptr) << c.file << ": " << n;
      if (!dynamic_cast<OGroupModel*>(part.Get())) {
        EXPECT_GE(part->GetMaterialCount(), 1) << c.file << ": " << n;
      }
    }
  }
}

// A stop per arcade level of the level set, and no stop past them.
TEST(LoaderData, MapHasAStopForEachArcadeLevelAndNoMore) {
  const int levels = ArcadeLevelCount();
  ASSERT_EQ(levels, 30);
  OGroupModel group;
  ASSERT_TRUE(LoadGroup("DATA/map.krz", &group));
  char name[32];
  for (int i = 1; i <= levels + 1; ++i) {
    std::snprintf(name, sizeof name, "btn_pnc%02d", i);
    EXPECT_TRUE(group.FindModel(name)) << name;
  }
  std::snprintf(name, sizeof name, "btn_pnc_normal%02d", levels + 1);
  EXPECT_FALSE(group.FindModel(name)) << name;
  std::snprintf(name, sizeof name, "btn_pnc%02d", levels + 2);
  EXPECT_FALSE(group.FindModel(name)) << name;
}

TEST(LoaderData, AnimationsPlayOnceAndLoop) {
  for (const char* f : {"data/turtle_waiting.krz", "data/turtle_jump.krz", "data/turtle_dance.krz", "data/turtle_regret.krz",
                        "data/turtle_turn_say_turn.krz", "data/flower_r.krz", "data/dragonfly.krz", "DATA/fish2_3.krz",
                        "data/bonrem.krz", "data/target.krz", "DATA/logos.krz"}) {
    SCOPED_TRACE(f);
    OGroupModel group;
    ASSERT_TRUE(LoadGroup(f, &group));
    float longest = group.GetLongestAnimationDuration();
    EXPECT_GT(longest, 0.0f);
    EXPECT_LT(longest, 10000.0f);
    // Played once, the tree finishes within its longest animation.
    group.PlayAnimations(0, 1, -1);
    for (int i = 0; i < 200 && !group.IsFinished(); ++i) group.Update(longest / 100);
    EXPECT_TRUE(group.IsFinished());
    // Looping never finishes.
    group.PlayAnimations(0, -1, -1);
    for (int i = 0; i < 50; ++i) group.Update(longest / 10);
    EXPECT_FALSE(group.IsFinished());
  }
}

}  // namespace

// The box of a part of a loaded layout, in the layout's frame.
struct Box {
  float x0, y0, z0, x1, y1, z1;
};

Box PartBox(OGroupModel& group, const char* name) {
  ORefPtr<OModel> part = group.FindModel(name);
  if (!part) return Box{0, 0, 0, -1, -1, -1};
  OVector3 lo, hi;
  part->ComputeBoundingBox(&lo, &hi);
  OMatrix world;
  part->GetWorldMatrix(&world);
  const OVector3 a = world * lo, b = world * hi;
  return Box{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z),
             std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

// Every bonus hint page holds its OK button and its tick box on the panel,
// clear of the panel's rounded frame.
TEST(LoaderData, BonusHintPagesKeepTheirControlsOnThePanel) {
  int pages = 0;
  for (const std::string& f : KrzFiles()) {
    if (f.compare(0, 11, "DATA/bonus_") != 0) continue;
    SCOPED_TRACE(f);
    ++pages;
    OGroupModel group;
    ASSERT_TRUE(LoadGroup(f, &group));
    const Box panel = PartBox(group, "bonus_panel");
    ASSERT_LT(panel.x0, panel.x1);
    const float margin = 10.0f;
    for (const char* name : {"btn_ok_normal", "checkbox_empty_normal", "checkbox_label"}) {
      const Box part = PartBox(group, name);
      ASSERT_LT(part.x0, part.x1) << name;
      EXPECT_GE(part.x0, panel.x0 + margin) << name;
      EXPECT_LE(part.x1, panel.x1 - margin) << name;
      // The layout's screen plane is X by Z (the screens turn it to face the camera).
      EXPECT_GE(part.z0, panel.z0 + margin) << name << " reaches " << part.z0 << ", the panel " << panel.z0;
      EXPECT_LE(part.z1, panel.z1 - margin) << name;
    }
  }
  EXPECT_EQ(pages, 12);
}

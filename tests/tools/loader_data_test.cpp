// The generated model files through the game's own loaders: every file
// loads as a group model with sound corner pointers, the names the screens
// and the scene look up are found, and the animations play and end.
#include <algorithm>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>

#include <string>
#include <vector>

#include "data_set.h"
#include "foundation/ochunk.h"
#include "krz_tree.h"
#include "platform/oplatform.h"
#include "scene/ogroupmodel.h"
#include "scene/omaterial.h"
#include "scene/otexture.h"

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
    for (const char* name : {"btn_ok_normal", "checkbox_empty_normal", "checkbox_label", "bonus_picture"}) {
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

namespace {

bool Overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.z0 < b.z1 && b.z0 < a.z1; }

// The picture of a layout part, read from its texture: rgba(x, y) with y
// from the picture's top, channels 0..255.
struct Picture {
  int w = 0, h = 0;
  const OTexObject* image = nullptr;
  bool Read(OGroupModel& group, const char* name) {
    ORefPtr<OModel> part = group.FindModel(name);
    if (!part || part->GetMaterialCount() < 1 || part->GetMaterial(0)->GetTextureCount() < 1) return false;
    OTexture* t = part->GetMaterial(0)->GetTexture(0).Get();
    if (!t || !t->image || !t->image->pixels || t->image->bytesPerPixel < 3) return false;
    image = t->image.get();
    w = image->width;
    h = image->height;
    return true;
  }
  // Rows are stored from the bottom.
  const unsigned char* At(int x, int y) const {
    return image->pixels + size_t(h - 1 - y) * size_t(image->pitch) + size_t(x) * image->bytesPerPixel;
  }
};

}  // namespace

// The picture of each hint page stands clear of the page's controls.
TEST(LoaderData, BonusHintPicturesStandClearOfTheControls) {
  for (const std::string& f : KrzFiles()) {
    if (f.compare(0, 11, "DATA/bonus_") != 0) continue;
    SCOPED_TRACE(f);
    OGroupModel group;
    ASSERT_TRUE(LoadGroup(f, &group));
    const Box picture = PartBox(group, "bonus_picture");
    ASSERT_LT(picture.x0, picture.x1);
    for (const char* name : {"btn_ok_normal", "checkbox_empty_normal", "checkbox_label"})
      EXPECT_FALSE(Overlap(picture, PartBox(group, name))) << name;
  }
}

// The picture shows the bonus lit as the scene lights it in play: its own
// colour in light and shade (a flat light would give one even blot), over a
// window of the pool's dark water.
TEST(LoaderData, BonusHintPicturesShowTheBonusLitAsInPlay) {
  struct Case {
    const char* file;
    // Which pixels are the model's: the arrows and the bomb red, the rock
    // and the white bubble near white.
    bool (*ink)(int r, int g, int b);
    // How far apart its light and its shade lie at least (the white bubble
    // is white all over in play as well).
    int range;
  } cases[] = {
      {"DATA/bonus_remove_line.krz", [](int r, int g, int b) { return r > 120 && r > g + 60 && r > b + 60; }, 80},
      {"DATA/bonus_timer_bomb.krz", [](int r, int g, int b) { return r > 120 && r > g + 60 && r > b + 60; }, 80},
      {"DATA/bonus_rock.krz", [](int r, int g, int b) { return r > 150 && g > 150 && b > 150; }, 80},
      {"DATA/bonus_white.krz", [](int r, int g, int b) { return r > 150 && g > 150 && b > 150; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    OGroupModel group;
    ASSERT_TRUE(LoadGroup(c.file, &group));
    Picture pic;
    ASSERT_TRUE(pic.Read(group, "bonus_picture"));
    std::vector<int> shades;
    int water = 0;
    for (int y = 0; y < pic.h; ++y)
      for (int x = 0; x < pic.w; ++x) {
        const unsigned char* p = pic.At(x, y);
        const int r = p[0], g = p[1], b = p[2];
        if (pic.image->bytesPerPixel == 4 && p[3] < 250) continue;
        if (c.ink(r, g, b)) {
          shades.push_back(r + g + b);
        } else if (b > r + 30 && b < 230) {
          ++water;
        }
      }
    ASSERT_GT(shades.size(), size_t(pic.w * pic.h / 40)) << "the model";
    // The brightest and the darkest tenth of the model, its edges aside.
    std::sort(shades.begin(), shades.end());
    const int dark = shades[shades.size() / 10], light = shades[shades.size() * 9 / 10];
    EXPECT_GE(light - dark, c.range) << "light and shade over the model";
    EXPECT_GT(water, pic.w * pic.h / 4) << "the water around it";
  }
}

// The level map's route: the stops spread over the whole chart, evenly
// apart, clear of the title and the buttons, the checkpoints on islands and
// the other stops on open water.
TEST(LoaderData, MapStopsMakeAVoyageOverTheWholeChart) {
  const int levels = ArcadeLevelCount();
  ASSERT_GT(levels, 10);
  OGroupModel group;
  ASSERT_TRUE(LoadGroup("DATA/map.krz", &group));
  std::vector<OVector3> stops;
  for (int i = 1; i <= levels; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "btn_pnc%02d", i);
    ORefPtr<OModel> m = group.FindModel(name);
    ASSERT_TRUE(m.Get() != nullptr) << name;
    const OVector3 p = m->GetPosition();
    stops.push_back(OVector3(p.x, -p.z, 0));  // the screen's x and y
  }
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (const OVector3& p : stops) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  // Over the whole 1024 x 768 chart: both halves, both sides.
  EXPECT_GT(x1 - x0, 700.0f);
  EXPECT_GT(y1, 150.0f);
  EXPECT_LT(y0, -150.0f);
  // Far enough apart for a badge and the turtle beside it (about 90 x 70
  // across, drawn 10 left and 10 up of its stop).
  for (size_t i = 1; i < stops.size(); ++i) {
    const float d = std::hypot(stops[i].x - stops[i - 1].x, stops[i].y - stops[i - 1].y);
    EXPECT_GT(d, 80.0f) << "stops " << i << " and " << i + 1;
  }
  const Box title = PartBox(group, "map_title");
  ASSERT_LT(title.x0, title.x1);
  for (int i = 0; i < levels; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "btn_pnc_normal%02d", i + 1);
    const Box badge = PartBox(group, name);
    EXPECT_FALSE(Overlap(badge, title)) << name;
    EXPECT_FALSE(Overlap(badge, PartBox(group, "btn_start_normal"))) << name;
    EXPECT_FALSE(Overlap(badge, PartBox(group, "btn_cancel_normal"))) << name;
    // The turtle resting at this stop.
    const OVector3& p = stops[size_t(i)];
    const Box turtle{p.x - 10 - 45, 0, -(p.y + 10 + 35), p.x - 10 + 45, 0, -(p.y + 10 - 35)};
    EXPECT_FALSE(Overlap(turtle, title)) << "turtle at " << name;
  }
  // Water or island under each stop, read from the chart (1024 x 768
  // screen units over the picture, its middle at the screen's).
  Picture chart;
  ASSERT_TRUE(chart.Read(group, "map_background"));
  // 1 land (sand, grass), 0 water, -1 the route's white dashes.
  auto ground = [&](float x, float y) {
    const int px = std::clamp(int((x + 512) / 1024 * chart.w), 0, chart.w - 1);
    const int py = std::clamp(int((384 - y) / 768 * chart.h), 0, chart.h - 1);
    const unsigned char* c = chart.At(px, py);
    if (std::min({c[0], c[1], c[2]}) > 190) return -1;
    return c[2] < std::max(c[0], c[1]) ? 1 : 0;
  };
  for (int i = 0; i < levels; ++i) {
    const OVector3& p = stops[size_t(i)];
    const int want = i % 5 == 0 ? 1 : 0;
    int dashes = 0;
    for (int k = 0; k < 24; ++k) {
      const float a = 6.2831853f * k / 24;
      // Just outside the badge (27 across its middle).
      const int g = ground(p.x + 34 * std::cos(a), p.y + 34 * std::sin(a));
      if (g < 0) {
        ++dashes;
        continue;
      }
      EXPECT_EQ(want, g) << "stop " << i + 1 << " at angle " << k;
    }
    EXPECT_LT(dashes, 8) << "stop " << i + 1;
  }
}

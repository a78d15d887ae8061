// Models and screen layouts of the generated data set: every file of the
// manifest exists, every .krz passes krzdump and reads as a sound group
// model tree, the scene models have the parts the visuals use, and every
// layout holds every name its screen looks up.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "data_set.h"
#include "foundation/oencryptedfile.h"
#include "foundation/ofilekeys.h"
#include "krz_tree.h"
#include "platform/oplatform.h"

namespace {

// Zero-pads to two digits as the layout names do: 5 gives "05", 12 gives "12", and 100 gives
// "100".
std::string Nn(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", i);
  return b;
}

// The scene model files: 33 listed names plus six fish files built by the loop, 39 in all.
std::vector<std::string> ModelFiles() {
  std::vector<std::string> f = {
      "data/gsphere.krz", "data/white.krz", "data/empty.krz", "data/bomb.krz", "data/bondc.krz", "data/boneb.krz",
      "data/bonsuper.krz", "data/turtle.krz", "data/bonrep.krz", "data/stone.krz", "data/stone2.krz", "data/x2.krz",
      "data/level_up.krz", "data/path.krz", "data/bonrem.krz", "data/flower_r.krz", "data/lnd_str.krz",
      "data/lnd_arc.krz", "data/menu_bar.krz", "data/dragonfly.krz", "data/turtle_waiting.krz",
      "data/turtle_waiting_2.krz", "data/turtle_jump.krz", "data/turtle_swiming.krz", "data/turtle_throwing.krz",
      "data/turtle_turn_say_turn.krz", "data/turtle_dance.krz", "data/turtle_regret.krz", "data/menu.krz",
      "data/progress_bar.krz", "data/target.krz", "data/hint_arrow.krz", "DATA/turtle_swiming_on_the_map.krz"};
  // i is the fish number, 1 or 2, and j the variant, 1 to 3, giving fish1_1 through fish2_3.
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) f.push_back("DATA/fish" + std::to_string(i) + "_" + std::to_string(j) + ".krz");
  return f;
}

// Every layout and the names its screen looks up.
std::map<std::string, std::vector<std::string>> LayoutNames() {
  // The three state models of a button: b("btn_ok") gives btn_ok_normal, btn_ok_active and
  // btn_ok_pressed.
  auto b = [](const std::string& base) {
    return std::vector<std::string>{base + "_normal", base + "_active", base + "_pressed"};
  };
  // Concatenates the name lists in the order given. Repeats stay in, which Find does not mind.
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // Shared by main_menu and main_menu_2; the second adds the back button's states.
  std::vector<std::string> menu = join({b("btn_play"), b("btn_options"), b("btn_help"), b("btn_high"), b("btn_exit")});
  // The six tick-box states that every bonus page is checked for.
  std::vector<std::string> check = {"checkbox_empty_normal", "checkbox_empty_active", "checkbox_empty_pressed",
                                    "checkbox_normal", "checkbox_active", "checkbox_pressed"};
  // Intro wants the bare btn_start (its group) as well as its three state models.
  std::map<std::string, std::vector<std::string>> t = {
      {"DATA/intro.krz", join({{"btn_start"}, b("btn_start")})},
      {"DATA/main_menu.krz", menu},
      {"DATA/main_menu_2.krz", join({menu, b("btn_back")})},
      {"DATA/pick_game.krz", join({b("btn_casual"), b("btn_voyage")})},
      {"DATA/continue.krz", join({b("btn_yes"), b("btn_no")})},
      {"DATA/quit_the_game.krz", join({b("btn_yes"), b("btn_no")})},
      {"DATA/tutorial.krz", b("btn_ok")},
      {"DATA/help.krz", join({b("btn_bonuses"), b("btn_ok"), b("btn_help"),
                              {"help_main_background", "help_bonus_background1", "help_credits_background"}})},
      {"DATA/history.krz", join({b("btn_skip"), b("btn_start"), b("btn_next"), {"history_bkgnd_01", "history_bkgnd_02"}})},
      {"DATA/final.krz", join({b("btn_main_menu"), b("btn_try_again")})},
      {"DATA/final1.krz", join({b("btn_main_menu"), b("btn_try_again")})},
      {"DATA/final2.krz", join({b("btn_main_menu"), b("btn_try_again")})},
      {"DATA/hi_score.krz", join({b("btn_ok"), b("btn_cancel"), {"edit_score", "score_text", "edit_name", "name_text"}})},
  };
  // Twelve bonus pages, each keyed under "data/", each wanting the OK button's states and the six
  // tick-box states.
  for (const char* page : {"bonus_remove_line", "bonus_x2", "bonus_finish_level", "bonus_show_path", "bonus_timer_bomb",
                           "bonus_destroy_colour", "bonus_explode_bombs", "bonus_repaint", "bonus_turtle",
                           "bonus_superstar", "bonus_rock", "bonus_white"})
    t[std::string("data/") + page + ".krz"] = join({b("btn_ok"), check});
  // btn_publish is wanted both as a bare name and as the base of three states.
  std::vector<std::string> top = join({b("btn_ok"), b("btn_clear"), {"btn_publish"}, b("btn_publish")});
  // Ten rows of four names each, from edit_name01 to score_text10: 40 names.
  for (int i = 1; i <= 10; ++i)
    for (const char* n : {"edit_name", "name_text", "edit_score", "score_text"}) top.push_back(n + Nn(i));
  t["DATA/top_10.krz"] = top;
  std::vector<std::string> options = join({b("btn_ok"), b("btn_back"),
                                           {"checkbox_music", "slider_normal_music", "slider_active_music",
                                            "slider_pressed_music", "slider_normal_sound", "slider_active_sound",
                                            "slider_pressed_sound"}});
  // Five slots of four tick-box states each, from chkbox_empty_normal01 to chkbox_active05: 20
  // names.
  for (int i = 1; i <= 5; ++i)
    for (const char* n : {"chkbox_empty_normal", "chkbox_empty_active", "chkbox_normal", "chkbox_active"})
      options.push_back(n + Nn(i));
  t["DATA/options.krz"] = options;
  std::vector<std::string> map = join({b("btn_start"), b("btn_cancel")});
  // ArcadeLevelCount gives 0 when the level set cannot be read. The loop then adds nothing, and
  // only btn_pnc01 is pushed below.
  const int levels = ArcadeLevelCount();
  for (int i = 1; i <= levels; ++i) {
    map.push_back("btn_pnc" + Nn(i));
    map.push_back("btn_pnc_normal" + Nn(i));
    map.push_back("btn_pnc_active" + Nn(i));
    // Stops 1, 6, 11 and so on (i % 5 == 1) also want empty-badge states. With 30 levels that is
    // six stops.
    if (i % 5 == 1) {
      map.push_back("btn_pnc_empty_normal" + Nn(i));
      map.push_back("btn_pnc_empty_active" + Nn(i));
    }
  }
  // One stop past the last level, e.g. btn_pnc31 when there are 30 levels.
  map.push_back("btn_pnc" + Nn(levels + 1));
  t["DATA/map.krz"] = map;
  return t;
}

// std::map iterates its keys sorted, so the layout files follow the models and logos.krz in a
// stable order.
std::vector<std::string> AllKrz() {
  std::vector<std::string> all = ModelFiles();
  all.push_back("DATA/logos.krz");
  for (const auto& l : LayoutNames()) all.push_back(l.first);
  return all;
}

// Besides every model and layout, 14 named pictures, lu1 to lu7, 46 .wav files numbered 0 to 45
// and 6 .mid files numbered 0 to 5 must exist.
TEST(ModelData, EveryFileOfTheManifestExists) {
  ASSERT_FALSE(DataSetFolder().empty());
  std::vector<std::string> files = AllKrz();
  for (const char* f : {"data/gr3.tga", "data/numbers.tga", "data/abc.tga", "data/abc_rus.tga", "DATA/environment.tga",
                        "DATA/path.tga", "DATA/shine.tga", "DATA/glow.tga", "DATA/cursor.tga", "DATA/cursor2.tga",
                        "DATA/caustics.bmp", "DATA/water_sphere_reflection.tga", "DATA/f_arc.jpg", "DATA/f_str.jpg"})
    files.push_back(f);
  for (int i = 1; i <= 7; ++i) files.push_back("data/lu" + std::to_string(i) + ".tga");
  for (int i = 0; i < 46; ++i) files.push_back("SOUNDS/" + std::to_string(i) + ".wav");
  for (int i = 0; i < 6; ++i) files.push_back("SOUNDS/" + std::to_string(i) + ".mid");
  // EXPECT rather than ASSERT, so every missing file is reported, not just the first.
  for (const std::string& f : files) EXPECT_TRUE(platform::FileExists(DataSetFolder() + "/" + f)) << f;
}

TEST(ModelData, LevelConfigurationIsEncipheredWithItsKey) {
  ASSERT_FALSE(DataSetFolder().empty());
  std::string text;
  // Deciphers bubbles.cfg with the level key. The text must equal exactly what make-data was given
  // through --config.
  ASSERT_TRUE(LoadEncryptedFile((DataSetFolder() + "/DATA/bubbles.cfg").c_str(), &text, kLevelConfigKey, kFileKeyLength));
  EXPECT_EQ(LevelConfigText(), text);
}

TEST(ModelData, EveryModelFilePassesKrzdump) {
  ASSERT_FALSE(DataSetFolder().empty());
  // krzdump is taken from the tools folder of the build tree FRL_BINARY_DIR.
  std::string tool = std::string(FRL_BINARY_DIR) + "/tools/krzdump";
  for (const std::string& f : AllKrz()) {
    std::string path = platform::ResolvePath(DataSetFolder() + "/" + f);
    // The tool's output is discarded. A file passes when std::system returns 0.
    std::string cmd = "'" + tool + "' '" + path + "' > /dev/null 2>&1";
    EXPECT_EQ(0, std::system(cmd.c_str())) << f;
  }
}

// True for a single set bit: 64 & 63 is 0, so true; 48 & 47 is 32, so false. Zero and negative
// values are false.
bool PowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Checks a node and its children the way the loaders rely on them.
void CheckNode(const KrzNode& n, const std::string& where) {
  SCOPED_TRACE(where + "/" + n.name);
  // Each count is either 0 or at least three corners.
  for (int count : {n.vertices, n.normals, n.texCoords}) EXPECT_TRUE(count == 0 || count >= 3) << "count " << count;
  // A node with geometry needs one normal and one texture coordinate per vertex, and one material
  // per face group. Its groups must hold whole triangles with indices in 0 to vertices - 1.
  if (n.vertices) {
    EXPECT_EQ(n.vertices, n.normals);
    EXPECT_EQ(n.vertices, n.texCoords);
    EXPECT_EQ(n.groups.size(), n.materials.size()) << "one material per face group";
    for (const auto& g : n.groups) {
      EXPECT_EQ(0u, g.size() % 3);
      for (int i : g) EXPECT_TRUE(i >= 0 && i < n.vertices) << "index " << i;
    }
  }
  // A texture whose image was not read keeps width 0, and so fails here.
  for (const auto& m : n.materials)
    for (const KrzTexture& t : m) EXPECT_TRUE(PowerOfTwo(t.width) && PowerOfTwo(t.height)) << t.width << "x" << t.height;
  // Each animation needs at least two key times, a finite duration of about 1 or more, and times
  // rising strictly from exactly 0.0 to exactly 1.0.
  for (const KrzAnim& a : n.anims) {
    EXPECT_GE(a.times.size(), 2u);
    EXPECT_GT(a.duration, 0.9999999f);
    EXPECT_TRUE(std::isfinite(a.duration));
    // Class 42 is exempt. Every other class needs one key per key time.
    if (a.kind != 42) {
      EXPECT_EQ(a.times.size(), size_t(a.keys));
    }
    for (size_t i = 1; i < a.times.size(); ++i) EXPECT_GT(a.times[i], a.times[i - 1]);
    if (!a.times.empty()) {
      EXPECT_EQ(0.0f, a.times.front());
      EXPECT_EQ(1.0f, a.times.back());
    }
  }
  // Children are checked by recursion, and the trace path grows by one name per level.
  for (const KrzNode& c : n.children) CheckNode(c, where + "/" + n.name);
}

TEST(ModelData, EveryModelFileReadsAsASoundGroupTree) {
  ASSERT_FALSE(DataSetFolder().empty());
  for (const std::string& f : AllKrz()) {
    KrzNode root;
    std::string error;
    ASSERT_TRUE(LoadKrzTree(DataSetFolder() + "/" + f, &root, &error)) << f << ": " << error;
    // 40 is the group model class, as LoadKrzTree reads the root.
    EXPECT_EQ(40, root.classId) << f;
    EXPECT_FALSE(root.children.empty()) << f;
    CheckNode(root, f);
  }
}

TEST(ModelData, BubbleAndBonusModelsHaveABodyToEmitFrom) {
  for (const char* f : {"data/gsphere.krz", "data/white.krz", "data/empty.krz", "data/bomb.krz", "data/bondc.krz",
                        "data/boneb.krz", "data/bonsuper.krz", "data/turtle.krz", "data/bonrep.krz", "data/stone.krz",
                        "data/stone2.krz", "data/x2.krz", "data/level_up.krz", "data/path.krz", "data/bonrem.krz"}) {
    SCOPED_TRACE(f);
    KrzNode root;
    std::string error;
    ASSERT_TRUE(LoadKrzTree(DataSetFolder() + "/" + f, &root, &error)) << error;
    // The body is child 0. at() turns a file without children into a failure instead of undefined
    // behaviour.
    const KrzNode& body = root.children.at(0);
    EXPECT_GE(body.vertices, 3);
    EXPECT_EQ(body.vertices, body.normals);
    ASSERT_FALSE(body.materials.empty());
    // About a unit sphere: every vertex within 1.6 of the origin, some beyond 0.5.
    float far = 0;
    // Finds the largest distance of any vertex from the origin. The i + 2 bound skips a trailing
    // partial triple. For example, the vertex (0.6, 0.8, 0) lies 1.0 out.
    for (size_t i = 0; i + 2 < body.xyz.size(); i += 3)
      far = std::max(far, std::sqrt(body.xyz[i] * body.xyz[i] + body.xyz[i + 1] * body.xyz[i + 1] + body.xyz[i + 2] * body.xyz[i + 2]));
    EXPECT_GT(far, 0.5f);
    EXPECT_LT(far, 1.6f);
  }
  // These index child 0 and material 0 unchecked. They rely on the loop above, which already
  // asserted both for these three files.
  KrzNode empty, rem, level;
  std::string error;
  ASSERT_TRUE(LoadKrzTree(DataSetFolder() + "/data/empty.krz", &empty, &error));
  EXPECT_FALSE(empty.children[0].materials[0].empty()) << "the shell's texture layer 0";
  ASSERT_TRUE(LoadKrzTree(DataSetFolder() + "/data/bonrem.krz", &rem, &error));
  EXPECT_GE(rem.AnimationCount(), 1);
  ASSERT_TRUE(LoadKrzTree(DataSetFolder() + "/data/level_up.krz", &level, &error));
  EXPECT_GE(level.children[0].texCoords, 3);
}

// The root of each animated model carries no animations itself, while some node below it has at
// least one.
TEST(ModelData, AnimatedModelsCarryTheirAnimationsOnChildren) {
  for (const char* f : {"data/turtle_waiting.krz", "data/turtle_waiting_2.krz", "data/turtle_jump.krz",
                        "data/turtle_swiming.krz", "data/turtle_throwing.krz", "data/turtle_turn_say_turn.krz",
                        "data/turtle_dance.krz", "data/turtle_regret.krz", "data/dragonfly.krz", "data/flower_r.krz",
                        "data/lnd_str.krz", "DATA/fish1_1.krz", "DATA/fish1_2.krz", "DATA/fish1_3.krz",
                        "DATA/fish2_1.krz", "DATA/fish2_2.krz", "DATA/fish2_3.krz", "data/target.krz",
                        "DATA/turtle_swiming_on_the_map.krz", "DATA/logos.krz"}) {
    SCOPED_TRACE(f);
    KrzNode root;
    std::string error;
    ASSERT_TRUE(LoadKrzTree(DataSetFolder() + "/" + f, &root, &error)) << error;
    EXPECT_TRUE(root.anims.empty()) << "animations sit on the children";
    EXPECT_GE(root.AnimationCount(), 1);
  }
}

TEST(ModelData, NamedPartsOfTheSceneModels) {
  struct Case {
    const char* file;
    std::vector<std::string> names;
  } cases[] = {
      {"data/menu_bar.krz", {"menu_bar_background", "btn_menu_normal", "btn_menu_active", "btn_menu_pressed"}},
      {"data/progress_bar.krz", {"frame", "indikator"}},
      {"data/target.krz", {"target_glow", "target_0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    KrzNode root;
    std::string error;
    ASSERT_TRUE(LoadKrzTree(DataSetFolder() + "/" + c.file, &root, &error)) << error;
    for (const std::string& n : c.names) {
      const KrzNode* part = root.Find(n);
      ASSERT_NE(nullptr, part) << c.file << ": " << n;
      ASSERT_FALSE(part->materials.empty()) << n;
      // target_0 needs a material but may have no texture in it.
      if (n != "target_0") {
        EXPECT_FALSE(part->materials[0].empty()) << n << " texture";
      }
    }
  }
  // The hint models want a texture in their first part's first material.
  for (const char* f : {"data/target.krz", "data/hint_arrow.krz"}) {
    KrzNode root;
    std::string error;
    ASSERT_TRUE(LoadKrzTree(DataSetFolder() + "/" + f, &root, &error));
    // at() makes a missing first child or material fail the test instead of reading out of range.
    EXPECT_FALSE(root.children.at(0).materials.at(0).empty()) << f;
  }
}

TEST(ModelData, MenuButtonCoversItsHitArea) {
  KrzNode root;
  std::string error;
  ASSERT_TRUE(LoadKrzTree(DataSetFolder() + "/data/menu_bar.krz", &root, &error));
  // Only the x and y of the vertices count. Each state model must at least span x 391 to 508 and y
  // -15 to 73; a larger model passes.
  for (const char* n : {"btn_menu_normal", "btn_menu_active", "btn_menu_pressed"}) {
    const KrzNode* b = root.Find(n);
    ASSERT_NE(nullptr, b);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (size_t i = 0; i + 2 < b->xyz.size(); i += 3) {
      minX = std::min(minX, b->xyz[i]);
      maxX = std::max(maxX, b->xyz[i]);
      minY = std::min(minY, b->xyz[i + 1]);
      maxY = std::max(maxY, b->xyz[i + 1]);
    }
    EXPECT_LE(minX, 391.0f);
    EXPECT_GE(maxX, 508.0f);
    EXPECT_LE(minY, -15.0f);
    EXPECT_GE(maxY, 73.0f);
  }
}

TEST(ModelData, EveryLayoutHasEveryNameItsScreenLooksUp) {
  ASSERT_FALSE(DataSetFolder().empty());
  for (const auto& layout : LayoutNames()) {
    KrzNode root;
    std::string error;
    ASSERT_TRUE(LoadKrzTree(DataSetFolder() + "/" + layout.first, &root, &error)) << layout.first << ": " << error;
    for (const std::string& name : layout.second) {
      const KrzNode* part = root.Find(name);
      EXPECT_NE(nullptr, part) << layout.first << " lacks " << name;
      // A control's model needs geometry (its box) and a first material;
      // groups hold such models.
      if (part && part->children.empty()) {
        EXPECT_GE(part->vertices, 3) << layout.first << ": " << name;
        EXPECT_FALSE(part->materials.empty()) << layout.first << ": " << name;
      }
    }
  }
  // The music box's models sit inside its group.
  KrzNode options;
  std::string error;
  ASSERT_TRUE(LoadKrzTree(DataSetFolder() + "/DATA/options.krz", &options, &error));
  const KrzNode* music = options.Find("checkbox_music");
  ASSERT_NE(nullptr, music);
  // Find on checkbox_music searches only inside that group, so these states must be its
  // descendants.
  for (const char* n : {"chkbox_empty_normal", "chkbox_empty_active", "chkbox_normal", "chkbox_active"})
    EXPECT_NE(nullptr, music->Find(n)) << n;
  // Slider thumbs move: an animation of at least two keys on each.
  for (const char* n : {"slider_normal_music", "slider_active_sound"}) EXPECT_FALSE(options.Find(n)->anims.empty()) << n;
}

TEST(ModelData, LogoLayoutHasThreeAnimatedLogos) {
  KrzNode root;
  std::string error;
  ASSERT_TRUE(LoadKrzTree(DataSetFolder() + "/DATA/logos.krz", &root, &error));
  // Exactly three children, each with a material and an animation.
  ASSERT_EQ(3u, root.children.size()) << "children 0 to 2, no child 4";
  for (const KrzNode& c : root.children) {
    EXPECT_FALSE(c.materials.empty());
    EXPECT_FALSE(c.anims.empty());
  }
  KrzNode intro;
  ASSERT_TRUE(LoadKrzTree(DataSetFolder() + "/DATA/intro.krz", &intro, &error));
  // at() fails the test when intro.krz has no children.
  EXPECT_FALSE(intro.children.at(0).materials.empty()) << "the faded background is child 0";
}

}  // namespace

namespace {

// The height of the landscape's ground at (x, z) in the file's units (Y up):
// the highest of the triangles over the point, as the depth test shows it.
// Triangles are kept by cells of half a unit around a middle.
struct GroundSurface {
  static constexpr float kCell = 0.5f;
  static constexpr int kCells = 40;  // 20 units across
  float x0 = 0, z0 = 0;
  std::vector<std::array<float, 9>> tris;  // x, y, z of three corners
  // A 40 x 40 grid stored row by row: cell (i along x, j along z) sits at j * kCells + i.
  std::vector<std::vector<size_t>> cells = std::vector<std::vector<size_t>>(kCells * kCells);
  // Clamps, so a point outside the 20-unit square falls into an edge cell. With from = -21.5, v =
  // -11.5 gives cell 20, and v = -30 gives cell 0.
  int Cell(float v, float from) const { return std::clamp(int(std::floor((v - from) / kCell)), 0, kCells - 1); }
  // The triangle goes into every cell that its x-z bounding box touches, so a lookup needs only
  // the one cell under the point.
  void Add(const std::array<float, 9>& t) {
    tris.push_back(t);
    const int i0 = Cell(std::min({t[0], t[3], t[6]}), x0), i1 = Cell(std::max({t[0], t[3], t[6]}), x0);
    const int j0 = Cell(std::min({t[2], t[5], t[8]}), z0), j1 = Cell(std::max({t[2], t[5], t[8]}), z0);
    for (int i = i0; i <= i1; ++i)
      for (int j = j0; j <= j1; ++j) cells[size_t(j * kCells + i)].push_back(tris.size() - 1);
  }
  // Returns -1e9 where no triangle covers (x, z), so such a point counts as below any plane.
  float At(float x, float z) const {
    float best = -1e9f;
    for (size_t n : cells[size_t(Cell(z, z0) * kCells + Cell(x, x0))]) {
      const auto& t = tris[n];
      const float xa = t[0], za = t[2], xb = t[3], zb = t[5], xc = t[6], zc = t[8];
      // d is zero for a triangle that is a line when seen from above, such as a vertical wall.
      // Such triangles are skipped.
      const float d = (zb - zc) * (xa - xc) + (xc - xb) * (za - zc);
      if (std::fabs(d) < 1e-9f) continue;
      // Barycentric weights in x-z. For the triangle (0,0), (1,0), (0,1) and the point (0.25,
      // 0.25): d = 1, a = 0.5, b = 0.25, c = 0.25.
      const float a = ((zb - zc) * (x - xc) + (xc - xb) * (z - zc)) / d;
      const float b = ((zc - za) * (x - xc) + (xa - xc) * (z - zc)) / d;
      const float c = 1 - a - b;
      // The small tolerance lets a point on an edge shared by two triangles count for both.
      if (a < -1e-5f || b < -1e-5f || c < -1e-5f) continue;
      // Height interpolated from the corner heights. The highest triangle over the point wins.
      best = std::max(best, a * t[1] + b * t[4] + c * t[7]);
    }
    return best;
  }
};

}  // namespace

TEST(ModelData, TheWaterAndTheBottomMeetTheTurtlesRockInARoundLine) {
  // The scene puts each landscape (Y up) under the water surface at scene
  // depth -0.1 and its bottom picture at 3.0, with the height h of the file
  // at depth 0.5 - h (strategy) or 1.0 - h (arcade); the turtle stands on the
  // middle of its rock. Looking from the rock out into the pool, both planes
  // must cut the rock's flank at one distance all round, not in the steps of
  // a coarse grid.
  struct Case {
    const char* file;
    float rockX, rockZ;  // the rock's middle in the file's units
    float water, bottom;  // the heights of the two planes in the file's units
    int fromDeg, toDeg;   // the rays that run into the pool, clear of its banks
  };
  const Case cases[] = {{"data/lnd_str.krz", -11.5f, 10.5f, 0.6f, -2.5f, 25, 60},
                        {"data/lnd_arc.krz", -12.6f, 5.0f, 1.1f, -2.0f, 35, 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    KrzNode root;
    std::string error;
    ASSERT_TRUE(LoadKrzTree(DataSetFolder() + "/" + c.file, &root, &error)) << error;
    const KrzNode* ground = root.Find("ground");
    ASSERT_NE(nullptr, ground);
    GroundSurface surface;
    // The grid starts 10 units before the rock's middle on both axes, so it spans the rock ±10 and
    // covers rays out to 7.
    surface.x0 = c.rockX - 10;
    surface.z0 = c.rockZ - 10;
    for (const auto& g : ground->groups)
      for (size_t i = 0; i + 2 < g.size(); i += 3) {
        std::array<float, 9> t;
        // Only triangles with a corner within 9 units of the rock's middle in x-z are kept.
        bool near = false;
        for (int k = 0; k < 3; ++k) {
          const size_t v = size_t(g[i + size_t(k)]) * 3;
          // Stops this file at a face index that points past the vertex array.
          ASSERT_LT(v + 2, ground->xyz.size());
          for (int a = 0; a < 3; ++a) t[size_t(k * 3 + a)] = ground->xyz[v + size_t(a)];
          near = near || std::hypot(t[size_t(k * 3)] - c.rockX, t[size_t(k * 3 + 2)] - c.rockZ) < 9.0f;
        }
        if (near) surface.Add(t);
      }
    for (float h : {c.water, c.bottom}) {
      // Along rays into the pool, from 7 units out inward: where the ground
      // first rises above the plane.
      std::vector<float> cut;
      // One ray per degree, ends included: 25 to 60 gives 36 rays.
      for (int deg = c.fromDeg; deg <= c.toDeg; deg += 1) {
        // z is negated, so the angle turns from +x toward -z.
        const float dx = std::cos(deg * 3.14159265f / 180), dz = -std::sin(deg * 3.14159265f / 180);
        float out = 7.0f, in = out;
        while (in > 0 && surface.At(c.rockX + dx * in, c.rockZ + dz * in) < h) in -= 0.05f;
        ASSERT_GT(in, 0.0f) << "the ray at " << deg << " degrees never meets the rock";
        // Brackets the cut: in lies on the rock at or above h, and out one step further out lies
        // below it.
        out = in + 0.05f;
        // Sixteen halvings shrink the 0.05 bracket below 0.05 / 65536, under a millionth of a
        // unit.
        for (int k = 0; k < 16; ++k) {
          const float mid = (in + out) / 2;
          (surface.At(c.rockX + dx * mid, c.rockZ + dz * mid) < h ? out : in) = mid;
        }
        cut.push_back(in);
      }
      // All cut distances along the rays must lie within 0.1 units of one another.
      const auto [lo, hi] = std::minmax_element(cut.begin(), cut.end());
      EXPECT_LT(*hi - *lo, 0.1f) << "the plane at height " << h << " cuts the rock from " << *lo << " to " << *hi << " out";
    }
  }
}

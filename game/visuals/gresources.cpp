/*
 * Loads the shared textures, then the models, into two vectors whose positions are the fixed
 * GTextureIndex and GModelIndex values. Handles are handed out by index. Later models rely on
 * earlier textures, such as the environment, shine, path and glow layers, so the texture loop must
 * finish first. One blend state is shared by several models, while the two planes each get their
 * own.
 */
#include "game/visuals/gresources.h"

#include <cstdio>

#include "foundation/ochunk.h"
#include "game/rules/ggame.h"
#include "scene/oblend.h"
#include "scene/ogroupmodel.h"
#include "scene/omaterial.h"
#include "scene/omodel.h"
#include "scene/otexture.h"

GResources gResources;

namespace {

// Texture flag bits, ORed into OTexture::flags.
constexpr uint64_t kSphereMapST = 0x1000000ull | 0x2000000ull;
constexpr uint64_t kCombineAdd = 0x1000000000ull;
constexpr uint64_t kTextureReplaces = 0x200000000ull;
constexpr float kPi = 3.14159265358979f;

}  // namespace

OMaterial* FirstChildMaterial(OModel* model) {
  if (!model) return nullptr;
  // A plain model has no children, so its own first material is used.
  auto* group = dynamic_cast<OGroupModel*>(model);
  if (!group) return model->GetMaterial(0);
  ORefPtr<OModel> child = group->GetChild(0);
  return child ? child->GetMaterial(0) : nullptr;
}

GResources::~GResources() = default;

void GResources::Clear() {
  textures.clear();
  models.clear();
}

ORefPtr<OModel> GResources::GetModel(short i) const {
  // Any index outside the table, negative or past the end, gives an empty handle instead of
  // failing.
  if (i < 0 || i >= static_cast<int>(models.size())) return ORefPtr<OModel>();
  return models[i];
}

ORefPtr<OTexture> GResources::GetTexture(short i) const {
  if (i < 0 || i >= static_cast<int>(textures.size())) return ORefPtr<OTexture>();
  return textures[i];
}

bool GResources::LoadAll() {
  OChunkReader reader;

  // Textures.
  std::vector<std::string> names = {"data/gr3.tga", "data/numbers.tga", "data/abc.tga"};
  for (int i = 1; i <= 7; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "data/lu%d.tga", i);
    names.push_back(name);
  }
  for (const char* n : {"DATA/environment.tga", "DATA/path.tga", "DATA/shine.tga", "DATA/glow.tga",
                        "DATA/cursor.tga", "DATA/cursor2.tga"})
    names.push_back(n);
  if (gRussianTexts) names.push_back("data/abc_rus.tga");
  // The position in names is the texture index. gr3 is 0, numbers 1, abc 2, lu1..lu7 are 3..9,
  // environment 10, path 11, shine 12, glow 13, the cursors 14 and 15. abc_rus is 16 and is
  // present only in the Russian edition.
  for (size_t i = 0; i < names.size(); ++i) {
    OTexture* loaded = LoadTexture(names[i].c_str(), 2, true);
    if (!loaded) return false;
    // Only the bubble and environment textures get extra flags, and the environment layer is also
    // combined additively.
    if (i == kTexBubble) loaded->flags |= kSphereMapST;
    if (i == kTexEnvironment) loaded->flags |= kSphereMapST | kCombineAdd;
    textures.push_back(ORefPtr<OTexture>(loaded));
  }

  // This single blend instance is added to models 2, 3, 21 and 22, so enabling or disabling it
  // affects all four.
  ORefPtr<O3DState> blend(new OBlend());
  blend->Enable();
  O3D scaleNode;
  // Used only by the shine shell, which is drawn 1.06 times the size of the empty shell it wraps.
  scaleNode.SetUniformScale(1.06f);
  O3D turnNode;

  // Adds the environment texture as an extra layer on the first material, as the reflection that
  // bubble and bonus models carry.
  auto environmentLayer = [&](OModel* m) {
    if (OMaterial* mat = FirstChildMaterial(m)) mat->AddTexture(textures[kTexEnvironment]);
  };
  // The result of Open is not looked at here. A failed file shows up as a failed Load, and the
  // group is then deleted.
  auto loadFile = [&](const char* path) -> OGroupModel* {
    auto* group = new OGroupModel();
    reader.Open(path);
    if (!group->Load(&reader, 0)) {
      delete group;
      return nullptr;
    }
    return group;
  };

  // One row of the model table: file (or null for a plane made by make),
  // settings, compiled.
  struct Row {
    const char* file;
    bool environment;
    bool compiled;
  };
  // Compile is done before the handle is stored, so the table never holds an uncompiled model that
  // was meant to be compiled.
  auto add = [&](OModel* m, bool compile) {
    if (compile) m->Compile();
    models.push_back(ORefPtr<OModel>(m));
  };

  // 0: the bubble body.
  {
    OGroupModel* m = loadFile("data/gsphere.krz");
    if (!m) return false;
    // The body of the plain bubble starts fully transparent.
    if (OMaterial* mat = FirstChildMaterial(m)) mat->SetAlpha(0.0f);
    environmentLayer(m);
    add(m, true);
  }
  // 1: the any-colour bubble.
  {
    OGroupModel* m = loadFile("data/white.krz");
    if (!m) return false;
    environmentLayer(m);
    add(m, true);
  }
  // 2: the empty shell.
  {
    OGroupModel* m = loadFile("data/empty.krz");
    if (!m) return false;
    if (OMaterial* mat = FirstChildMaterial(m)) {
      if (mat->GetTextureCount() > 0 && mat->GetTexture(0)) mat->GetTexture(0)->flags |= kSphereMapST;
    }
    environmentLayer(m);
    m->AddState(blend);
    add(m, true);
  }
  // 3: the shine shell, a second model from the same file.
  {
    // A second, independent load of the same file lets this model swap its textures without
    // changing model 2.
    OGroupModel* m = loadFile("data/empty.krz");
    if (!m) return false;
    if (OMaterial* mat = FirstChildMaterial(m)) {
      mat->ClearTextures();
      mat->AddTexture(textures[kTexShine]);
      // Safe to index 0 here because AddTexture has just supplied a texture.
      mat->GetTexture(0)->flags |= kSphereMapST;
    }
    m->AddState(blend);
    m->SetOffsetMatrix(scaleNode);
    add(m, true);
  }
  // 4: the path dot plane.
  {
    // The path dot is a flat 1×1 plane built in code, with half alpha over the path texture.
    auto* m = new OModel();
    BuildPlaneMesh(m, 1.0f, 1.0f, 1, 1, 1.0f, 1.0f);
    if (OMaterial* mat = m->GetMaterial(0)) {
      mat->SetAlpha(0.5f);
      mat->AddTexture(textures[kTexPath]);
    }
    ORefPtr<O3DState> own(new OBlend());
    own->Enable();
    m->AddState(own);
    add(m, true);
  }
  // 5: the glow plane.
  {
    auto* m = new OModel();
    BuildPlaneMesh(m, 2.0f, 2.0f, 1, 1, 1.0f, 1.0f);
    ORefPtr<O3DState> own(new OBlend());
    own->Enable();
    m->AddState(own);
    if (OMaterial* mat = m->GetMaterial(0)) {
      mat->SetAlpha(0.5f);
      mat->AddTexture(textures[kTexGlow]);
    }
    add(m, true);
  }
  // 6-18: bonuses, rocks and the flower; 19-20: the landscapes, compiled
  // too: their geometry never changes (only their parts' placements play),
  // and a display list spares drawing tens of thousands of corners one call
  // at a time every frame.
  static const Row kRows[] = {
      {"data/bomb.krz", true, true},     {"data/bondc.krz", true, true},
      {"data/boneb.krz", true, true},    {"data/bonsuper.krz", true, true},
      {"data/turtle.krz", true, true},   {"data/bonrep.krz", true, true},
      {"data/stone.krz", true, true},    {"data/stone2.krz", true, true},
      {"data/x2.krz", true, true},       {"data/level_up.krz", true, true},
      {"data/path.krz", true, true},     {"data/bonrem.krz", true, true},
      {"data/flower_r.krz", false, true}, {"data/lnd_str.krz", false, true},
      {"data/lnd_arc.krz", false, true},
  };
  // The 15 rows fill indices 6 to 20 in table order. After the loop, the two landscapes at 19 and
  // 20 drop their compiled faces.
  for (const Row& r : kRows) {
    OGroupModel* m = loadFile(r.file);
    if (!m) return false;
    if (r.environment) environmentLayer(m);
    add(m, r.compiled);
  }
  // The landscapes draw from their display lists alone and are never
  // recompiled or copied with geometry of their own: their triangles, most
  // of all the models' faces, are let go.
  for (const short i : {kModelLandscapeStrategy, kModelLandscapeArcade})
    if (static_cast<size_t>(i) < models.size() && models[static_cast<size_t>(i)])
      models[static_cast<size_t>(i)]->ReleaseCompiledFaces();
  // 21: the menu bar.
  turnNode.SetUniformScale(1.0f);
  // From here turnNode carries this quarter turn about X. The dragonfly and the fish later get
  // only a new uniform scale on the same node.
  turnNode.RotateX(-kPi / 2);
  {
    OGroupModel* m = loadFile("data/menu_bar.krz");
    if (!m) return false;
    m->SetOffsetMatrix(turnNode);
    m->AddState(blend);
    for (const char* part : {"menu_bar_background", "btn_menu_normal", "btn_menu_pressed", "btn_menu_active"}) {
      ORefPtr<OModel> found = m->FindModel(part);
      if (!found) continue;
      OMaterial* mat = found->GetMaterial(0);
      if (!mat) continue;
      // The menu bar parts are lit by no light, and their textures replace the material colour.
      mat->flags &= ~kMaterialLighting;
      if (mat->GetTextureCount() > 0 && mat->GetTexture(0)) mat->GetTexture(0)->flags |= kTextureReplaces;
    }
    add(m, false);
  }
  // 22: the dragonfly.
  turnNode.SetUniformScale(0.4f);
  {
    OGroupModel* m = loadFile("data/dragonfly.krz");
    if (!m) return false;
    m->SetOffsetMatrix(turnNode);
    m->AddState(blend);
    add(m, false);
  }
  // 23-28: the fish.
  turnNode.SetUniformScale(1.5f);
  // Fish files are named by kind and variant: fish1_1 lands at 23, fish1_3 at 25 and fish2_3 at
  // 28.
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 3; ++j) {
      char name[40];
      std::snprintf(name, sizeof name, "DATA/fish%d_%d.krz", i, j);
      OGroupModel* m = loadFile(name);
      if (!m) return false;
      m->SetOffsetMatrix(turnNode);
      add(m, false);
    }
  }
  // 29-36: the turtle's states; 37: the floating menu.
  for (const char* file : {"data/turtle_waiting.krz", "data/turtle_waiting_2.krz", "data/turtle_jump.krz",
                           "data/turtle_swiming.krz", "data/turtle_throwing.krz",
                           "data/turtle_turn_say_turn.krz", "data/turtle_dance.krz",
                           "data/turtle_regret.krz"}) {
    // The order of the list must match the turtle model indices 29 to 36 that CPokkoTurtle's clip
    // table names.
    OGroupModel* m = loadFile(file);
    if (!m) return false;
    add(m, false);
  }
  {
    OGroupModel* m = loadFile("data/menu.krz");
    if (!m) return false;
    add(m, true);
  }
  // Success leaves 38 models, which is kModelCount, and 16 or 17 textures.
  return true;
}

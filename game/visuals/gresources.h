// The game's one holder of shared textures and models: everything the game
// scene and its visuals draw with is loaded once at start-up and handed out
// by index afterwards. The two index tables are fixed; every visual names
// its textures and models by them.
#pragma once

#include <vector>

#include "foundation/orefptr.h"

class OMaterial;
class OModel;
class OTexture;

// Texture indices.
enum GTextureIndex : short {
  kTexBubble = 0,       // "data/gr3.tga", sphere-mapped
  kTexNumbers = 1,      // "data/numbers.tga"
  kTexLetters = 2,      // "data/abc.tga"
  kTexLevelUpFirst = 3, // "data/lu1.tga" .. "data/lu7.tga": 3 + colour
  kTexEnvironment = 10, // "DATA/environment.tga"
  kTexPath = 11,
  kTexShine = 12,
  kTexGlow = 13,
  kTexCursor = 14,
  kTexCursor2 = 15,
  kTexCyrillic = 16,    // "data/abc_rus.tga", only with gRussianTexts set
};

// Model indices.
enum GModelIndex : short {
  kModelSphere = 0,
  kModelWhite = 1,
  kModelEmptyShell = 2,
  kModelShine = 3,
  kModelPathDot = 4,
  kModelGlow = 5,
  kModelBomb = 6,
  kModelColorDestroy = 7,
  kModelExplodeBombs = 8,
  kModelSuperman = 9,
  kModelTurtleBonus = 10,
  kModelRepaint = 11,
  kModelStone = 12,
  kModelStone2 = 13,
  kModelMultiply = 14,
  kModelLevelUp = 15,
  kModelShowPath = 16,
  kModelRemoveLine = 17,
  kModelFlower = 18,
  kModelLandscapeStrategy = 19,
  kModelLandscapeArcade = 20,
  kModelMenuBar = 21,
  kModelDragonFly = 22,
  kModelFishFirst = 23,  // 23 + fish kind (0..5)
  kModelTurtleWaiting = 29,
  kModelTurtleWaiting2 = 30,
  kModelTurtleJump = 31,
  kModelTurtleSwimming = 32,
  kModelTurtleThrowing = 33,
  kModelTurtleTurnSayTurn = 34,
  kModelTurtleDance = 35,
  kModelTurtleRegret = 36,
  kModelFloatMenu = 37,
  kModelCount = 38,
};

class GResources {
 public:
  GResources() = default;
  GResources(const GResources&) = delete;
  GResources& operator=(const GResources&) = delete;
  // The textures go first, then the models.
  ~GResources();

  // Loads both tables in order; false at the first texture that cannot be
  // read or the first model whose Load fails (what was loaded stays).
  bool LoadAll();
  // The stored handles; empty outside the tables.
  ORefPtr<OModel> GetModel(short i) const;
  ORefPtr<OTexture> GetTexture(short i) const;

  int ModelCount() const { return static_cast<int>(models.size()); }
  int TextureCount() const { return static_cast<int>(textures.size()); }
  // Lets go of everything (tests and shutdown of the renderer).
  void Clear();

  std::vector<ORefPtr<OModel>> models;
  std::vector<ORefPtr<OTexture>> textures;
};

extern GResources gResources;

// The first material of a group's first child (of a plain model, its own
// first material); null when the model, the child or the material is missing.
OMaterial* FirstChildMaterial(OModel* model);

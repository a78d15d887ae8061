// The animated water under the playfield: a rectangular grid of nodes whose
// heights follow a damped wave relaxation, plus a travelling sine swell. It
// is drawn in two passes: the sea bottom seen through the water (flat, its
// texture shifted by the wave normals, with a caustic light layer) before
// the scene's objects, and the translucent reflecting surface after them.
//
// Bubbles, the gun, the turtle and the scene poke the water (Disturb);
// floating objects read its height and normal. Node (i, j), i along x and j
// along y, is element i * rows + j of every per-node array. Every index is
// checked: a node outside the grid is never read or written.
#pragma once

#include <vector>

#include "scene/maths/omath.h"
#include "scene/o3d.h"
#include "scene/omaterial.h"
#include "scene/oprojtexture.h"
#include "scene/otexture.h"

class shallow_water : public O3D {
 public:
  shallow_water();
  shallow_water(const shallow_water&) = delete;
  shallow_water& operator=(const shallow_water&) = delete;
  ~shallow_water() override;

  void Update(float dtMs) override;
  // Before the scene's objects: the bottom at origin from the node, unlit.
  virtual void DrawBottom();
  // After the scene's objects: the translucent surface at the node.
  virtual void DrawWaterSurface();

  // Replaces the grid; an odd count gains one node; 0 columns or rows leave
  // the surface empty. Phase and budget are kept.
  void Create(const OVector3& origin, float width, float height, unsigned cols, unsigned rows);
  // Velocity factor per pass: x ^ (100 / (cols + rows)).
  void SetDamping(float x);
  void SetWaveParams(float speed, float amplitude, const OVector3& waveVector);
  void SetReflection(const OProjTexture& projector, const OTexture& texture);
  // Shares the texture's image as the bottom picture (replace, add).
  void SetBottomTexture(const OTexture* texture);
  void SetMaterial(const OMaterial& material);
  // Adds dh to the node's height and dv to its velocity; ignored outside the grid.
  void Disturb(unsigned i, unsigned j, float dh, float dv);
  // The node's rendered z; 0 outside the grid.
  float GetHeight(unsigned i, unsigned j) const;
  // The node's normal; (0, 0, 1) on the outer ring and outside the grid.
  void GetNormal(OVector3* out, unsigned i, unsigned j) const;

  int GetCols() const { return cols; }
  int GetRows() const { return rows; }
  float GetWidth() const { return width; }
  float GetHeightExtent() const { return height; }
  // Per-node values for the scene's readers; the index must lie in the grid.
  float NodeHeight(int n) const { return heights[n]; }
  float NodeVelocity(int n) const { return velocities[n]; }
  const OVector3& NodePosition(int n) const { return positions[n]; }
  const OVector2& NodeCausticCoord(int n) const { return causticCoords[n]; }
  const OVector2& NodeBaseCoord(int n) const { return baseCoords[n]; }
  float GetDamping() const { return damping; }
  double GetBudget() const { return budget; }
  double GetPhase() const { return phase; }
  const OMaterial& GetMaterial() const { return material; }
  const OTexture& GetBottomTexture() const { return bottomTexture; }

 private:
  int Index(int i, int j) const { return i * rows + j; }
  void RelaxationPass();
  void DrawStrips(const std::vector<OVector3>& where, bool bottomCoords);

  float speed;
  float amplitude;
  OVector3 waveVector;
  OVector3 origin;
  OMaterial material;
  OTexture bottomTexture;
  OProjTexture reflectionProjector;
  OTexture reflectionTexture;
  float damping;
  int cols, rows;
  float width, height;
  std::vector<float> heights;
  std::vector<float> velocities;
  std::vector<float> swell;
  std::vector<OVector3> positions;
  std::vector<OVector3> normals;
  std::vector<OVector3> bottomPositions;
  std::vector<OVector2> causticCoords;
  std::vector<OVector2> baseCoords;
  double budget;
  double phase;
};

// The caustic light layer of the sea bottom ("DATA/caustics.bmp"), loaded by
// the water's constructor; null when the file is missing. Lives until exit.
extern OTexture* gCausticsTexture;
// Loads the caustics picture from the working folder once (the first water
// made does it; a program that reaches its game folder later calls it then).
void LoadCausticsTexture();

// The game's one water surface.
extern shallow_water gShallowWater;

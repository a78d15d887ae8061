/*
 * Simulates and draws a rippling water sheet on a grid of nodes. Create sizes every per-node array
 * and lays out flat positions and texture coordinates, and Disturb adds height and velocity at one
 * node. Update runs a number of relaxation passes set by elapsed time, adds a travelling cosine
 * swell, then works out displayed heights, normals and caustic coordinates in that order, each
 * step reading the one before. DrawBottom draws the floor with its texture and caustics, and
 * DrawWaterSurface draws the blended surface with the reflection; both use DrawStrips. The scene's
 * other files read and poke the global gShallowWater.
 */
#include "game/visuals/shallow_water.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>

#include "render/oglext.h"
#include "render/orenderer.h"
#include "scene/oblend.h"
#include "scene/oteststates.h"

// Shared by every instance; the first constructor to succeed loads it.
OTexture* gCausticsTexture = nullptr;
shallow_water gShallowWater;

namespace {

// 2 pi as the single-precision constant the phase wraps at.
constexpr double kTwoPi = 6.2831854820251465;

constexpr uint64_t kTexSphereS = 0x1000000ull;
constexpr uint64_t kTexSphereT = 0x2000000ull;
constexpr uint64_t kTexReplace = 0x200000000ull;
constexpr uint64_t kTexAdd = 0x1000000000ull;

// Gives all four material colours the same alpha.
void SetAlpha(OMaterial& m, float a) {
  m.emission.a = a;
  m.specular.a = a;
  m.diffuse.a = a;
  m.ambient.a = a;
}

}  // namespace

shallow_water::shallow_water()
    : speed(0.0f),
      amplitude(0.0f),
      damping(0.0f),
      cols(0),
      rows(0),
      width(0.0f),
      height(0.0f),
      budget(0.0),
      phase(0.0) {
  // Lighting off, both faces drawn, blue ambient at half alpha.
  material.flags = (material.flags & ~kMaterialLighting) | kMaterialFront | kMaterialBack;
  material.ambient.Set(0.0f, 0.3f, 0.75f, 1.0f);
  SetAlpha(material, 0.5f);
  LoadCausticsTexture();
}

void LoadCausticsTexture() {
  if (gCausticsTexture) return;
  gCausticsTexture = LoadTexture("DATA/caustics.bmp", 2, true);
  // On failure the pointer stays null, so the next call tries to load again.
  if (!gCausticsTexture) return;
  gCausticsTexture->flags |= kTexSphereS | kTexSphereT | kTexAdd;
  gCausticsTexture->unit = 1;
}

shallow_water::~shallow_water() = default;

// Everything is cleared first, so a zero size leaves an empty grid that every accessor's bounds
// check turns away.
void shallow_water::Create(const OVector3& o, float w, float h, unsigned c, unsigned r) {
  heights.clear();
  velocities.clear();
  swell.clear();
  positions.clear();
  normals.clear();
  bottomPositions.clear();
  causticCoords.clear();
  baseCoords.clear();
  cols = rows = 0;
  width = height = 0.0f;
  if (c == 0 || r == 0) return;
  origin = o;
  // Odd counts are rounded up to even: 7 becomes 8 and 10 stays 10, so both are at least 2 and
  // cols - 1 never divides by zero.
  cols = static_cast<int>(c + (c & 1));
  rows = static_cast<int>(r + (r & 1));
  const size_t n = static_cast<size_t>(cols) * static_cast<size_t>(rows);
  heights.assign(n, 0.0f);
  velocities.assign(n, 0.0f);
  swell.assign(n, 0.0f);
  positions.resize(n);
  normals.assign(n, OVector3(0.0f, 0.0f, 1.0f));
  bottomPositions.resize(n);
  causticCoords.resize(n);
  baseCoords.resize(n);
  width = w;
  height = h;
  const float dx = width / static_cast<float>(cols);
  const float dy = height / static_cast<float>(rows);
  const float halfC = static_cast<float>(cols) / 2.0f;
  const float halfR = static_cast<float>(rows) / 2.0f;
  for (int i = 0; i < cols; ++i) {
    for (int j = 0; j < rows; ++j) {
      const int k = Index(i, j);
      // Nodes start half a grid left of and below the origin: 8 columns over a width of 16 give x
      // = -8, -6, ..., 6.
      positions[k].Set((static_cast<float>(i) - halfC) * dx, (static_cast<float>(j) - halfR) * dy, 0.0f);
      bottomPositions[k] = positions[k];
      // Texture coordinates run from 0 to 0.999 across the grid.
      baseCoords[k].Set(static_cast<float>(i) * 0.999f / static_cast<float>(cols - 1),
                        static_cast<float>(j) * 0.999f / static_cast<float>(rows - 1));
      causticCoords[k] = baseCoords[k];
    }
  }
  // Needs cols and rows already set, because the damping depends on them.
  SetDamping(0.96f);
}

void shallow_water::SetDamping(float x) {
  const int n = cols + rows;
  if (n <= 0) return;  // no grid: nothing to spread the damping over
  // Damping is x raised to 100 / (cols + rows). Update runs about 0.0005·(cols + rows) passes per
  // ms, so the damping per ms is x^0.05 for any grid size. Example: x = 0.96 gives 0.96 per pass
  // at cols + rows = 100 and about 0.98 at 200.
  damping = static_cast<float>(std::exp(std::log(x) * 100.0 / n));
}

void shallow_water::SetWaveParams(float s, float a, const OVector3& v) {
  speed = s;
  amplitude = a;
  waveVector = v;
}

void shallow_water::SetReflection(const OProjTexture& projector, const OTexture& texture) {
  // The camera and texture parts of the projector are copied one at a time, then its pbuffer id
  // and inverse-camera flag.
  static_cast<OCamera&>(reflectionProjector) = projector;
  static_cast<OTexture&>(reflectionProjector) = projector;
  reflectionProjector.pbufferId = projector.pbufferId;
  reflectionProjector.useCameraInverse = projector.useCameraInverse;
  reflectionTexture = texture;
}

void shallow_water::SetBottomTexture(const OTexture* texture) {
  if (!texture) return;
  // Only the image is taken; a null texture is ignored.
  bottomTexture.image = texture->image;
  bottomTexture.flags |= kTexReplace | kTexAdd;
}

void shallow_water::SetMaterial(const OMaterial& m) { material = m; }

void shallow_water::Disturb(unsigned i, unsigned j, float dh, float dv) {
  // Indices are compared as unsigned, so negative ints cast in by callers are rejected too.
  if (i >= static_cast<unsigned>(cols) || j >= static_cast<unsigned>(rows)) return;
  const int k = Index(static_cast<int>(i), static_cast<int>(j));
  heights[k] += dh;
  velocities[k] += dv;
}

float shallow_water::GetHeight(unsigned i, unsigned j) const {
  if (i >= static_cast<unsigned>(cols) || j >= static_cast<unsigned>(rows)) return 0.0f;
  // Returns the displayed z, which is scaled by 0.001 and includes the swell, not the raw
  // simulated height.
  return positions[Index(static_cast<int>(i), static_cast<int>(j))].z;
}

void shallow_water::GetNormal(OVector3* out, unsigned i, unsigned j) const {
  // Only nodes 1 to cols - 2 and 1 to rows - 2 return their stored normal; any other node gets
  // straight up.
  if (i >= 1 && j >= 1 && cols >= 2 && rows >= 2 && i <= static_cast<unsigned>(cols - 2) &&
      j <= static_cast<unsigned>(rows - 2)) {
    *out = normals[Index(static_cast<int>(i), static_cast<int>(j))];
  } else {
    out->Set(0.0f, 0.0f, 1.0f);
  }
}

// Compares each height with a weighted sum of its 8 neighbours: edge neighbours count 4 and
// corners 1, divided by 25. On a flat sheet of height 1, s = 20 and d = 0.2, so v grows by about
// 0.029 a pass and the sheet sinks toward 0. The two outer rings of nodes never change.
void shallow_water::RelaxationPass() {
  for (int i = 2; i < cols - 2; ++i) {
    for (int j = 2; j < rows - 2; ++j) {
      const float s = 4.0f * (heights[Index(i - 1, j)] + heights[Index(i + 1, j)] + heights[Index(i, j - 1)] +
                              heights[Index(i, j + 1)]) +
                      heights[Index(i - 1, j - 1)] + heights[Index(i + 1, j - 1)] + heights[Index(i - 1, j + 1)] +
                      heights[Index(i + 1, j + 1)];
      const float d = heights[Index(i, j)] - s / 25.0f;
      float& v = velocities[Index(i, j)];
      v += d / 7.0f;
      v *= damping;
    }
  }
  // Heights change only after every velocity is updated, so each node reads its neighbours from
  // the same pass.
  for (int i = 2; i < cols - 2; ++i)
    for (int j = 2; j < rows - 2; ++j) heights[Index(i, j)] -= velocities[Index(i, j)];
}

void shallow_water::Update(float dtMs) {
  // The phase stays within one turn; the fmod first keeps a huge jump from looping for long.
  phase += static_cast<double>(dtMs) * speed;
  if (!std::isfinite(phase)) phase = 0.0;
  if (phase > kTwoPi * 1024.0) phase = std::fmod(phase, kTwoPi);
  while (phase > kTwoPi) phase -= kTwoPi;

  // With cols + rows = 100 and 16 ms, 0.8 is added. The do-while always runs one pass and can
  // leave the budget negative, so a debt carries over. From 0: 0.8 gives one pass (-0.2), then 0.6
  // gives -0.4, and so on, until 0.0 gives -1.0; the next frame's -0.2 is still below 0.
  budget += static_cast<double>(cols + rows) * dtMs * 0.0005;
  if (!std::isfinite(budget)) budget = 0.0;
  // Returning here also skips the swell, normal and caustic updates, so that frame shows the
  // previous surface.
  if (budget < 0.0) return;
  do {
    RelaxationPass();
    budget -= 1.0;
  } while (budget > 0.0);

  const int n = cols * rows;
  for (int k = 0; k < n; ++k) {
    const OVector3 at(positions[k].x, positions[k].y, 0.0f);
    // The swell is amplitude · cos(flat position · waveVector + phase).
    swell[k] = static_cast<float>(amplitude * std::cos(DotProduct(at, waveVector) + phase));
    positions[k].z = (heights[k] + swell[k]) * 0.001f;
  }
  for (int i = 0; i < cols; ++i) {
    for (int j = 0; j < rows; ++j) {
      OVector3& nrm = normals[Index(i, j)];
      // Central differences of the displayed z, with 1 for the z part; border nodes face straight
      // up.
      if (i > 0 && i < cols - 1 && j > 0 && j < rows - 1) {
        nrm.Set(positions[Index(i + 1, j)].z - positions[Index(i - 1, j)].z,
                positions[Index(i, j + 1)].z - positions[Index(i, j - 1)].z, 1.0f);
        nrm.Normalize();
      } else {
        nrm.Set(0.0f, 0.0f, 1.0f);
      }
    }
  }
  // Caustic coordinates shift against the normal's slope by 0.1 of its x and y.
  for (int k = 0; k < n; ++k)
    causticCoords[k].Set(baseCoords[k].u - 0.1f * normals[k].x, baseCoords[k].v - 0.1f * normals[k].y);
}

namespace {

// The node indices drawn along one side: every second node and the last
// one. The surface is smooth at that spacing (the simulation keeps every
// node); drawing a quarter of the quads halves the frame's cost of both
// water passes on a software renderer.
std::vector<int> DrawnNodes(int count) {
  std::vector<int> nodes;
  // For 8 nodes this gives 0, 2, 4, 6, 7; for 7 nodes, 0, 2, 4, 6.
  for (int i = 0; i < count; i += 2) nodes.push_back(i);
  if (nodes.back() != count - 1) nodes.push_back(count - 1);
  return nodes;
}

}  // namespace

// One quad strip for each pair of neighbouring drawn rows, with two vertices per drawn column.
// Only the vertex positions come from where; normals and caustic coordinates always come from the
// simulated surface.
void shallow_water::DrawStrips(const std::vector<OVector3>& where, bool bottomCoords) {
  if (cols < 2 || rows < 2) return;
  const std::vector<int> across = DrawnNodes(cols), along = DrawnNodes(rows);
  for (size_t row = 0; row + 1 < along.size(); ++row) {
    glBegin(GL_QUAD_STRIP);
    for (int a : across) {
      for (int step = 0; step < 2; ++step) {
        const int k = Index(a, along[row + step]);
        if (bottomCoords) oglext::glMultiTexCoord2fvARB(GL_TEXTURE0_ARB, &causticCoords[k].u);
        glNormal3fv(&normals[k].x);
        glVertex3fv(&where[k].x);
      }
    }
    glEnd();
  }
}

// Moves to origin before applying matrix, which DrawWaterSurface does not do.
void shallow_water::DrawBottom() {
  if (!gRenderer) return;
  PushRenderState();
  OMatrix shift;
  shift.SetTranslation(origin);
  gRenderer->MultMatrix(shift.m, kMatrixModelView);
  gRenderer->MultMatrix(matrix.m, kMatrixModelView);
  material.Disable();
  ODepthTest depth(kCompareLess, false);
  depth.Enable();
  const bool hasBottom = static_cast<bool>(bottomTexture.image);
  if (hasBottom) bottomTexture.Apply();
  if (gCausticsTexture) gCausticsTexture->Apply();
  gRenderer->ReapplyStates();
  // Texture coordinates are sent only with a bottom texture and the multitexture entry point
  // loaded.
  const bool coords = hasBottom && HasExtension(kGL_ARB_multitexture) && oglext::glMultiTexCoord2fvARB;
  DrawStrips(bottomPositions, coords);
  PopRenderState();
}

void shallow_water::DrawWaterSurface() {
  if (!gRenderer) return;
  PushRenderState();
  // Texture is cleared first; the reflection projector and texture are applied only when they hold
  // an image.
  gRenderer->SetTexture(nullptr);
  if (reflectionProjector.image) reflectionProjector.Apply();
  if (reflectionTexture.image) reflectionTexture.Apply();
  gRenderer->MultMatrix(matrix.m, kMatrixModelView);
  material.Apply();
  OBlend blend;
  blend.Enable();
  gRenderer->ReapplyStates();
  DrawStrips(positions, false);
  PopRenderState();
}

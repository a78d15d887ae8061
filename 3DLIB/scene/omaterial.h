// The material: the render state that describes a surface (lighting and face
// switches, four colours, shininess) with up to seven texture layers and a
// base texture that goes first. Applying it gives its textures units in
// order, applies them, then hands the material to the renderer.
#pragma once

#include <cstdint>

#include "foundation/orefptr.h"
#include "scene/maths/omath.h"
#include "scene/o3dstate.h"
#include "scene/oclip.h"
#include "scene/otexture.h"

class OChunkReader;
class OChunkWriter;

// Bits of OMaterial::flags.
enum OMaterialFlags {
  kMaterialLighting = 0x1,
  kMaterialSeparateSpecular = 0x2,
  kMaterialFront = 0x4,
  kMaterialBack = 0x8,
  kMaterialWireframe = 0x10,
  kMaterialColorTracking = 0x3E0,
};

class OMaterial : public O3DState {
 public:
  static constexpr int kLayerSlots = 8;
  static constexpr int kMaxLayers = 7;
  static constexpr int kExtraTextures = 3;

  OMaterial();
  // A copy takes the flags, scale, colours and shininess and shares the
  // texture references; the clip and the buffer stay the copy's own (empty).
  OMaterial(const OMaterial& other);
  OMaterial& operator=(const OMaterial& other);
  ~OMaterial() override;

  void Apply() override;
  // Chunk 32.
  virtual int Save(OChunkWriter* writer, const char* name);
  virtual int Load(OChunkReader* reader, int index);

  // The narrow copy the renderer's state record keeps: the enabled flag, the
  // flags, the four colours and the shininess; never the textures.
  void CopyStateValues(const OMaterial& other);

  OColor4& GetAmbient() { return ambient; }
  OColor4& GetDiffuse() { return diffuse; }
  OColor4& GetSpecular() { return specular; }
  OColor4& GetEmission() { return emission; }
  float& GetShininess() { return shininess; }
  int GetTextureCount() const { return layerCount; }
  // Layer i; an index of 8 or more gives the last slot.
  ORefPtr<OTexture>& GetTexture(unsigned i) { return layers[i < kLayerSlots ? i : kLayerSlots - 1]; }
  // The base texture, applied on unit 0 before the layers.
  ORefPtr<OTexture>& GetBaseTexture() { return extraTextures[0]; }
  // -1 for an empty handle or when seven layers are in use; else the new layer's index.
  int AddTexture(ORefPtr<OTexture> texture);
  // The alpha of the emission, specular, diffuse and ambient colours.
  void SetAlpha(float a) { emission.a = specular.a = diffuse.a = ambient.a = a; }
  // Empties the layers and the extra references.
  void ClearTextures();

  int flags;
  OClip clip;
  unsigned char* buffer;
  float scale;
  OColor4 ambient, diffuse, specular, emission;
  float shininess;
  ORefPtr<OTexture> layers[kLayerSlots];
  ORefPtr<OTexture> extraTextures[kExtraTextures];
  int layerCount;
};

/*
 * Implements the material's copying, texture layers, applying and chunk storage. Apply binds the
 * enabled base texture and each non-null layer to consecutive texture units. It then passes the
 * material to the renderer, with lighting switched off for that call when a base texture or a
 * replace-mode layer was applied. Save writes the seven state fields and, when layers exist, a
 * layers field followed by each layer's own chunk. Load reads them back field by field and
 * rebuilds the layers through AddTexture.
 */
#include "scene/omaterial.h"

#include <cstdint>

#include "foundation/ochunk.h"
#include "render/orenderer.h"
#include "scene/otexture.h"

namespace {
// Environment mode "replace": the texture's colour is the surface's, unlit.
constexpr uint64_t kTextureReplace = 0x200000000ull;
constexpr uint64_t kNewTextureFlags = 0x100000003ull;
constexpr int kLayersField = 7;
}  // namespace

OMaterial::OMaterial()
    : O3DState(true),
      flags(kMaterialLighting | kMaterialFront),
      buffer(nullptr),
      scale(1.0f),
      ambient(0.2f, 0.2f, 0.2f, 1.0f),
      diffuse(0.8f, 0.8f, 0.8f, 1.0f),
      specular(0.0f, 0.0f, 0.0f, 1.0f),
      emission(0.0f, 0.0f, 0.0f, 1.0f),
      shininess(128.0f),
      layerCount(0) {}

// Delegating to the default constructor first gives the clip and the buffer their defaults before
// the assignment copies the rest.
OMaterial::OMaterial(const OMaterial& other) : OMaterial() { *this = other; }

OMaterial& OMaterial::operator=(const OMaterial& other) {
  if (this == &other) return *this;
  CopyStateValues(other);
  scale = other.scale;
  // All eight slots are copied, not just the first layerCount, so both materials then refer to the
  // same textures.
  for (int i = 0; i < kLayerSlots; ++i) layers[i] = other.layers[i];
  for (int i = 0; i < kExtraTextures; ++i) extraTextures[i] = other.extraTextures[i];
  layerCount = other.layerCount;
  return *this;
}

OMaterial::~OMaterial() {
  delete[] buffer;
  buffer = nullptr;
  ClearTextures();
}

void OMaterial::CopyStateValues(const OMaterial& other) {
  enabled = other.enabled;
  flags = other.flags;
  ambient = other.ambient;
  diffuse = other.diffuse;
  specular = other.specular;
  emission = other.emission;
  shininess = other.shininess;
}

int OMaterial::AddTexture(ORefPtr<OTexture> texture) {
  if (!texture || layerCount >= kMaxLayers) return -1;
  layers[layerCount] = texture;
  return layerCount++;
}

void OMaterial::ClearTextures() {
  for (ORefPtr<OTexture>& t : layers) t.Reset(nullptr);
  for (ORefPtr<OTexture>& t : extraTextures) t.Reset(nullptr);
  layerCount = 0;
}

void OMaterial::Apply() {
  if (gRenderer == nullptr) return;
  int unit = 0;
  bool unlit = false;
  OTexture* base = extraTextures[0].Get();
  if (base && base->enabled) {
    base->unit = 0;
    base->Apply();
    unit = 1;
    unlit = true;
  }
  // Units continue from the base texture: an enabled base and two layers take units 0, 1 and 2,
  // and a null layer uses no unit.
  for (int i = 0; i < layerCount && i < kLayerSlots; ++i) {
    OTexture* t = layers[i].Get();
    if (!t) continue;
    t->unit = static_cast<uint16_t>(unit++);
    t->Apply();
    if (t->flags & kTextureReplace) unlit = true;
  }
  // The renderer may have gone while the textures were applied.
  if (gRenderer == nullptr) return;
  // Lighting is cleared only for the SetMaterial call and restored afterwards, so the stored flags
  // stay as they were.
  int saved = flags;
  if (unlit) flags &= ~kMaterialLighting;
  gRenderer->SetMaterial(this);
  flags = saved;
}

int OMaterial::Save(OChunkWriter* writer, const char* name) {
  writer->BeginChunk(kChunkClassMaterial, name, this);
  writer->WriteField1(3, 0, &enabled, 1, 0);
  writer->WriteField4(3, 1, &flags, 1, 0);
  writer->WriteField16(11, 2, &ambient, 1, 0);
  writer->WriteField16(11, 3, &diffuse, 1, 0);
  writer->WriteField16(11, 4, &specular, 1, 0);
  writer->WriteField16(11, 5, &emission, 1, 0);
  writer->WriteField4(4, 6, &shininess, 1, 0);
  if (layerCount > 0) {
    writer->WriteField4(0x9000021, kLayersField, nullptr, layerCount, 0);
    for (int i = 0; i < layerCount; ++i)
      if (layers[i]) layers[i]->Save(writer, nullptr);
  }
  return writer->EndChunk();
}

int OMaterial::Load(OChunkReader* reader, int index) {
  if (!reader->BeginChunk(kChunkClassMaterial, index, this)) return 0;
  int count = 0;
  // Each field is read only when it is present with exactly one value; otherwise the current value
  // is kept.
  if (reader->FindField(3, 0, &count) && count == 1) {
    int8_t v = 0;
    reader->ReadField1(&v, 1);
    enabled = v != 0;
  }
  if (reader->FindField(3, 1, &count) && count == 1) reader->ReadField4(&flags, 1);
  OColor4* colours[4] = {&ambient, &diffuse, &specular, &emission};
  for (int i = 0; i < 4; ++i)
    if (reader->FindField(11, 2 + i, &count) && count == 1) reader->ReadField16(colours[i], 1);
  if (reader->FindField(4, 6, &count) && count == 1) reader->ReadField4(&shininess, 1);

  // Every current layer is released first; a stored layer that fails to load is deleted and takes
  // no slot.
  ClearTextures();
  int layersStored = reader->FindField(0x21, kLayersField, &count);
  for (int i = 0; i < layersStored; ++i) {
    OTexture* t = new OTexture(kNewTextureFlags);
    if (!t->Load(reader, 0)) {
      delete t;
      continue;
    }
    AddTexture(ORefPtr<OTexture>(t));
  }
  return reader->EndChunk();
}

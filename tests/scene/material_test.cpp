/*
 * Checks OMaterial's defaults, its texture-layer list, copying, how Apply passes textures and
 * flags to a renderer, and how materials save and load as chunks. NewTexture builds
 * reference-counted textures for the layers. Bytes saves an OChunkWriter to memory so an
 * OChunkReader can open the result. Apply is first called with no FakeRenderer alive, and must
 * then change no texture unit. Calls are recorded only after a FakeRenderer is constructed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/ochunk.h"
#include "scene/omaterial.h"
#include "scene/otexture.h"
#include "support/fake_renderer.h"

namespace {

// Textures get OTexture::kDefaultFlags unless a test passes other flags.
ORefPtr<OTexture> NewTexture(uint64_t flags = OTexture::kDefaultFlags) {
  return ORefPtr<OTexture>(new OTexture(flags));
}

// A failed save is recorded as a test failure, but the vector is still returned, so later checks
// run on whatever it holds.
std::vector<unsigned char> Bytes(OChunkWriter& w) {
  std::vector<unsigned char> out;
  EXPECT_TRUE(w.SaveToMemory(&out));
  return out;
}

}  // namespace

TEST(Material, Defaults) {
  OMaterial m;
  EXPECT_TRUE(m.enabled);
  EXPECT_EQ(m.flags, 5);
  EXPECT_EQ(m.GetShininess(), 128);
  EXPECT_EQ(m.scale, 1);
  EXPECT_EQ(m.buffer, nullptr);
  EXPECT_TRUE(m.GetAmbient() == OColor4(0.2f, 0.2f, 0.2f, 1));
  EXPECT_TRUE(m.GetDiffuse() == OColor4(0.8f, 0.8f, 0.8f, 1));
  EXPECT_TRUE(m.GetSpecular() == OColor4(0, 0, 0, 1));
  EXPECT_TRUE(m.GetEmission() == OColor4(0, 0, 0, 1));
  EXPECT_EQ(m.GetTextureCount(), 0);
  // Slot 7 is one past the seven layers a material accepts, so it must read empty as well.
  for (unsigned i = 0; i < 8; ++i) EXPECT_FALSE(m.GetTexture(i));
}

TEST(Material, AddTextureLimits) {
  OMaterial m;
  // An empty pointer is refused with -1 and is not counted as a layer.
  EXPECT_EQ(m.AddTexture(ORefPtr<OTexture>()), -1);
  // Layers are numbered from 0 in the order added; the seven slots fill at index 6, so the eighth
  // add is refused.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(m.AddTexture(NewTexture()), i);
  EXPECT_EQ(m.AddTexture(NewTexture()), -1);
  EXPECT_EQ(m.GetTextureCount(), 7);
  // Any index past the end returns a reference to the same slot as index 7, which stays empty.
  EXPECT_EQ(&m.GetTexture(100), &m.GetTexture(7));
  EXPECT_FALSE(m.GetTexture(100));
  // The material holds one reference and `shared` the other, so the count is 2.
  ORefPtr<OTexture> shared = m.GetTexture(3);
  EXPECT_EQ(shared.UseCount(), 2);
  // GetBaseTexture returns an assignable reference. The checks below show ClearTextures drops the
  // base texture as well as every layer.
  m.GetBaseTexture() = NewTexture();
  m.ClearTextures();
  EXPECT_EQ(m.GetTextureCount(), 0);
  EXPECT_FALSE(m.GetBaseTexture());
  EXPECT_EQ(shared.UseCount(), 1);
}

TEST(Material, CopySharesTexturesButNotItsOwnParts) {
  OMaterial a;
  a.flags = 0x1F;
  a.GetDiffuse().Set(1, 0, 0, 1);
  a.GetShininess() = 3;
  a.scale = 2;
  a.buffer = new unsigned char[4];
  ORefPtr<OTexture> t = NewTexture();
  a.AddTexture(t);
  // The copy keeps flags, colours, shininess, scale and the same texture objects, but starts with
  // a null buffer.
  OMaterial b(a);
  EXPECT_EQ(b.flags, 0x1F);
  EXPECT_TRUE(b.GetDiffuse() == OColor4(1, 0, 0, 1));
  EXPECT_EQ(b.GetShininess(), 3);
  EXPECT_EQ(b.scale, 2);
  EXPECT_EQ(b.GetTextureCount(), 1);
  EXPECT_EQ(b.GetTexture(0).Get(), t.Get());
  EXPECT_EQ(b.buffer, nullptr);  // each material keeps its own buffer
  OMaterial c;
  // CopyStateValues brings over flags but not the layers or scale, which keep their defaults.
  c.CopyStateValues(a);
  EXPECT_EQ(c.flags, 0x1F);
  EXPECT_EQ(c.GetTextureCount(), 0);
  EXPECT_EQ(c.scale, 1);
}

TEST(Material, ApplyAssignsUnitsInOrder) {
  OMaterial m;
  ORefPtr<OTexture> base = NewTexture(), l0 = NewTexture(), l1 = NewTexture();
  base->unit = 5;
  m.GetBaseTexture() = base;
  m.AddTexture(l0);
  m.AddTexture(l1);
  m.Apply();  // no renderer: nothing, no unit changes
  EXPECT_EQ(base->unit, 5);

  FakeRenderer fake;
  m.Apply();
  // One SetTexture for the base and one for each layer, in that order, then a single SetMaterial.
  EXPECT_EQ(fake.Ops(), (std::vector<std::string>{"SetTexture", "SetTexture", "SetTexture",
                                                  "SetMaterial"}));
  EXPECT_EQ(fake.textureUnits, (std::vector<int>{0, 1, 2}));
  // The first SetTexture carries the base texture object itself.
  EXPECT_EQ(fake.calls[0].state, static_cast<const void*>(base.Get()));
  // The base texture makes the surface unlit for the renderer only.
  EXPECT_EQ(fake.materialFlags, std::vector<int>{4});
  // The unlit flag is sent only to the renderer: 5 with bit 0 cleared gives 4, while the material
  // keeps 5.
  EXPECT_EQ(m.flags, 5);

  // A disabled base texture is skipped: the layers start at unit 0.
  fake.Clear();
  base->enabled = false;
  m.Apply();
  EXPECT_EQ(fake.textureUnits, (std::vector<int>{0, 1}));
  EXPECT_EQ(fake.materialFlags, std::vector<int>{5});

  // A layer in replace mode: unlit as well.
  fake.Clear();
  // Sets bit 33 in the layer's 64-bit flags, which Apply reads as replace mode.
  l1->flags |= 0x200000000ull;
  m.Apply();
  EXPECT_EQ(fake.materialFlags, std::vector<int>{4});
  EXPECT_EQ(m.flags, 5);
}

TEST(Material, FileRoundTrip) {
  OMaterial a;
  a.enabled = false;
  a.flags = 0x2C;
  a.GetAmbient().Set(0.1f, 0.2f, 0.3f, 0.4f);
  a.GetDiffuse().Set(0.5f, 0.6f, 0.7f, 0.8f);
  a.GetSpecular().Set(1, 0.5f, 0.25f, 1);
  a.GetEmission().Set(0, 0.1f, 0, 1);
  a.GetShininess() = 17.5f;
  // t1's flags have a bit above 32 set, so the check after loading shows all 64 bits survive.
  ORefPtr<OTexture> t0 = NewTexture(), t1 = NewTexture(0x100000013ull);
  t0->Create(2, 4, 2, kTexFormatRGB, true);
  // Each pixel byte holds its own index, so the memcmp after loading catches reordered or
  // truncated pixels.
  for (size_t i = 0; i < t0->image->PixelBytes(); ++i) t0->image->pixels[i] = static_cast<unsigned char>(i);
  t1->unit = 3;
  a.AddTexture(t0);
  a.AddTexture(t1);
  OMaterial plain;

  OChunkWriter w;
  EXPECT_EQ(a.Save(&w, "material"), 1);
  EXPECT_EQ(plain.Save(&w, "plain"), 1);
  std::vector<unsigned char> file = Bytes(w);

  OChunkReader r;
  // Two Save calls wrote two chunks, and OpenMemory reports 2; Load takes a chunk's index.
  ASSERT_EQ(r.OpenMemory(file.data(), file.size(), "material.krz"), 2);
  OMaterial b;
  EXPECT_NE(b.Load(&r, 0), 0);
  EXPECT_EQ(b.enabled, false);
  EXPECT_EQ(b.flags, 0x2C);
  EXPECT_TRUE(b.GetAmbient() == a.GetAmbient());
  EXPECT_TRUE(b.GetDiffuse() == a.GetDiffuse());
  EXPECT_TRUE(b.GetSpecular() == a.GetSpecular());
  EXPECT_TRUE(b.GetEmission() == a.GetEmission());
  EXPECT_EQ(b.GetShininess(), 17.5f);
  ASSERT_EQ(b.GetTextureCount(), 2);
  ASSERT_TRUE(b.GetTexture(0)->image);
  EXPECT_EQ(b.GetTexture(0)->image->width, 4);
  EXPECT_EQ(0, std::memcmp(b.GetTexture(0)->image->pixels, t0->image->pixels, t0->image->PixelBytes()));
  EXPECT_EQ(b.GetTexture(1)->flags, 0x100000013ull);
  EXPECT_EQ(b.GetTexture(1)->unit, 3);

  // A chunk without layers leaves the material with none, even if it had some.
  EXPECT_NE(b.Load(&r, 1), 0);
  EXPECT_EQ(b.GetTextureCount(), 0);
  // Loading the plain chunk also puts enabled and flags back to their defaults.
  EXPECT_TRUE(b.enabled);
  EXPECT_EQ(b.flags, 5);
}

TEST(Material, CorruptLayerIsSkipped) {
  OMaterial a;
  for (int i = 0; i < 3; ++i) {
    ORefPtr<OTexture> t = NewTexture();
    t->unit = static_cast<uint16_t>(i + 1);
    a.AddTexture(t);
  }
  OChunkWriter w;
  a.Save(&w, "m");
  std::vector<unsigned char> file = Bytes(w);
  // Find the third nested texture chunk (class 33, record count 3) and give it
  // an impossible record count.
  int seen = 0;
  // Scans byte by byte, skipping the first 16 bytes, for a class id of 33 followed by a record
  // count of 3, read in native byte order. The third match is the third layer.
  for (size_t i = 16; i + 8 <= file.size(); ++i) {
    uint32_t cls, records;
    std::memcpy(&cls, &file[i], 4);
    std::memcpy(&records, &file[i + 4], 4);
    if (cls == 33 && records == 3 && ++seen == 3) {
      // A record count this large cannot fit in the file, so the reader must reject that chunk.
      uint32_t huge = 0x7FFFFFFF;
      std::memcpy(&file[i + 4], &huge, 4);
      break;
    }
  }
  ASSERT_EQ(seen, 3);
  OChunkReader r;
  // Only one material was saved, so the reader reports one chunk.
  ASSERT_EQ(r.OpenMemory(file.data(), file.size(), "corrupt.krz"), 1);
  OMaterial b;
  // b starts with three layers, so ending with two shows Load replaced them and dropped only the
  // corrupt one.
  b.AddTexture(NewTexture());
  b.AddTexture(NewTexture());
  b.AddTexture(NewTexture());
  EXPECT_NE(b.Load(&r, 0), 0);
  ASSERT_EQ(b.GetTextureCount(), 2);
  // Units 1 and 2 show the two good layers kept their order.
  EXPECT_EQ(b.GetTexture(0)->unit, 1);
  EXPECT_EQ(b.GetTexture(1)->unit, 2);
}

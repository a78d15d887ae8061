/*
 * Checks that OTexture sends its work to the FakeRenderer alive at the time: Apply calls
 * SetTexture with the texture's address, and an image's Release calls DeleteTexture only once the
 * image has a nonzero glName.
 */
#include <gtest/gtest.h>

#include "scene/otexture.h"
#include "support/fake_renderer.h"

namespace {

TEST(Texture, ApplyReachesTheCurrentRendererOnly) {
  OTexture t;
  // No fake exists yet, so this call must leave nothing behind for the fake made below to count.
  t.Apply();
  t.Disable();
  EXPECT_FALSE(t.enabled);
  FakeRenderer fake;
  t.Enable();
  t.Apply();
  ASSERT_EQ(2, fake.Count("SetTexture"));
  EXPECT_EQ(static_cast<const void*>(&t), fake.calls[0].state);
}

TEST(Texture, ReleaseAsksTheRendererToDeleteAnUploadedImage) {
  FakeRenderer fake;
  OTexture t;
  t.Create(2, 2, 2, 9, true);
  t.image->Release();  // never uploaded: nothing to delete
  EXPECT_EQ(0, fake.Count("DeleteTexture"));
  t.Create(2, 2, 2, 9, true);
  OTexObject* img = t.image.Get();
  img->glName = 7;
  img->Release();
  ASSERT_EQ(1, fake.Count("DeleteTexture"));
  EXPECT_EQ(static_cast<const void*>(img), fake.calls.back().state);
  EXPECT_EQ(8u, img->imageFlags);
  EXPECT_EQ(0u, img->glName);
  EXPECT_EQ(nullptr, img->pixels);
  EXPECT_EQ(0, img->width);
  EXPECT_EQ(0, img->height);
}

}  // namespace

// Textures, copies of the frame and off-screen targets on a real context.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/oglext.h"
#include "render/oglrenderer.h"
#include "render/owindow.h"
#include "render/render_log_capture.h"
#include "scene/ocamera.h"
#include "scene/oteststates.h"
#include "scene/otexture.h"

namespace {

// Its creation hook succeeds without doing anything, so window.Create rests on the native window
// alone.
class PlainWindow : public OWindow {
 public:
  PlainWindow() : OWindow(nullptr, 0, 0, -1, -1) {}
  bool OnCreate() override { return true; }
};

using Rgb = std::vector<int>;

// Members are built in declaration order, so the log capture is listening before the window and
// renderer are made.
class TexturesOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* d = std::getenv("DISPLAY");
    // An empty DISPLAY counts as none.
    if (!d || !*d) GTEST_SKIP() << "no DISPLAY: test needs an X server";
    ASSERT_TRUE(window.Create("Frelloon Voyage", "Frelloon Voyage", 1024, 768, 1));
    ASSERT_TRUE(renderer.Create(window.native, nullptr));
  }
  void TearDown() override {
    // The renderer is closed before the native window it was made on.
    renderer.Close();
    window.DestroyNativeWindow();
  }
  // An orthographic camera over (-1..1, -1..1) of a w x h target, cleared to a colour.
  void Clear(OCamera* cam, int w, int h, float r, float g, float b) {
    cam->SetViewport(0, 0, w, h);
    // Quad draws at depth -1, which lies between the near and far distances 0.5 and 10.
    cam->SetFrustum(2.0f, 2.0f, 0.5f, 10.0f, false);
    cam->SetClearColor(r, g, b, 1.0f);
    cam->Enable();
  }
  // Texture coordinates run from (0,0) at the bottom left to (1,1) at the top right, so a 2x2
  // texture shows each texel over one quarter of the target.
  void Quad() {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(-1, -1, -1);
    glTexCoord2f(1, 0);
    glVertex3f(1, -1, -1);
    glTexCoord2f(1, 1);
    glVertex3f(1, 1, -1);
    glTexCoord2f(0, 1);
    glVertex3f(-1, 1, -1);
    glEnd();
  }
  Rgb Pixel(int x, int y) {
    // Zeroed so that a read which writes nothing gives black; alpha is read but dropped.
    unsigned char p[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
  }
  LogCapture log;
  PlainWindow window;
  OGLRenderer renderer;
};

// Writes texels, listed row by row from the bottom, at 4 bytes each with alpha 255. texels needs
// width * height entries and pixels must be allocated. In a 2x2 image the texel at x=1, y=1 is
// texels[3].
void Fill(OTexObject* img, const std::vector<Rgb>& texels) {
  for (int y = 0; y < img->height; ++y)
    for (int x = 0; x < img->width; ++x) {
      const Rgb& t = texels[static_cast<size_t>(y * img->width + x)];
      // Rows step by pitch, so any padding at the end of a row is left alone.
      unsigned char* p = img->pixels + y * img->pitch + x * 4;
      p[0] = static_cast<unsigned char>(t[0]);
      p[1] = static_cast<unsigned char>(t[1]);
      p[2] = static_cast<unsigned char>(t[2]);
      p[3] = 255;
    }
}

TEST_F(TexturesOnDisplay, TexturedQuadReadsBack) {
  OCamera cam;
  Clear(&cam, 1024, 768, 0, 0, 0);
  renderer.SetMaterial(nullptr);  // unlit, white
  OTexture tex;
  tex.Create(2, 2, 2, 10, true);
  OTexObject* img = tex.image.Get();
  img->filter = 0;
  // Rows bottom first: red, green / blue, white.
  Fill(img, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}});
  // Enabling uploads the image. Afterwards it has a GL name listed in gTextureNames, its memory is
  // released and the low two flag bits are clear.
  tex.Enable();
  EXPECT_NE(0u, img->glName);
  EXPECT_EQ(1u, gTextureNames.count(img->glName));
  EXPECT_EQ(nullptr, img->pixels);  // freed after the upload
  EXPECT_EQ(0u, img->imageFlags & 3u);
  Quad();
  // Each read is at the centre of one quarter of the 1024x768 frame. 256 = 1024/4 and 192 = 768/4
  // give the bottom-left texel, red. 768 and 576 are the three-quarter points, giving green, blue
  // and white.
  EXPECT_EQ((Rgb{255, 0, 0}), Pixel(256, 192));
  EXPECT_EQ((Rgb{0, 255, 0}), Pixel(768, 192));
  EXPECT_EQ((Rgb{0, 0, 255}), Pixel(256, 576));
  EXPECT_EQ((Rgb{255, 255, 255}), Pixel(768, 576));
  // Read before Present, while the drawn frame is still in the buffer being read.
  renderer.Present(false);
  // Deleting the image switches it off where it is in force and frees its name.
  unsigned name = img->glName;
  renderer.DeleteTexture(img);
  EXPECT_EQ(0u, img->glName);
  EXPECT_EQ(0u, gTextureNames.count(name));
  EXPECT_FALSE(renderer.GetTexture(0)->enabled);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(TexturesOnDisplay, CopyFrameToTexture) {
  OCamera cam;
  // Cleared before the scissor is set, so the whole frame is orange; green 0.5 is 127.5 and reads
  // back as 128.
  Clear(&cam, 1024, 768, 1.0f, 0.5f, 0.0f);
  OScissorTest scissor(0, 0, 100, 50);
  scissor.Enable();
  OTexture copy;
  // 128x64 is the 100x50 scissor box with each side raised to the next power of two.
  ASSERT_TRUE(renderer.CopyFrameToTexture(2, &copy, false));
  ASSERT_TRUE(copy.image);
  EXPECT_EQ(128, copy.image->width);
  EXPECT_EQ(64, copy.image->height);
  std::vector<unsigned char> texels(128 * 64 * 4);
  glBindTexture(GL_TEXTURE_2D, copy.image->glName);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  EXPECT_EQ(255, texels[0]);
  EXPECT_EQ(128, texels[1]);
  EXPECT_EQ(0, texels[2]);
  // Into memory: the pixels are read and marked for upload.
  OTexture mem;
  ASSERT_TRUE(renderer.CopyFrameToTexture(2, &mem, true));
  ASSERT_NE(nullptr, mem.image->pixels);
  EXPECT_EQ(2u, mem.image->imageFlags);
  EXPECT_EQ(255, mem.image->pixels[0]);
  EXPECT_EQ(128, mem.image->pixels[1]);
  scissor.Disable();
}

TEST_F(TexturesOnDisplay, OffscreenTargetRendersIntoATextureThenDrawn) {
  OTexture target;
  target.Create(2, 64, 64, 10, false);
  target.image->filter = 1;
  // The first target gets id 1; a failed creation gives 0.
  int id = renderer.CreatePBuffer(nullptr, &target, true);
  ASSERT_EQ(1, id);
  EXPECT_TRUE(log.Has("PBuffer was created. ID=1, Format number=1."));
  EXPECT_EQ(0, renderer.GetCurrentContext());  // back where it was
  // Drawing and Present now go to the target, so Pixel(10,10) reads its green.
  ASSERT_TRUE(renderer.SetRenderTarget(id, false));
  OCamera inner;
  Clear(&inner, 64, 64, 0.0f, 1.0f, 0.0f);
  renderer.Present(false);
  EXPECT_EQ((Rgb{0, 255, 0}), Pixel(10, 10));
  ASSERT_TRUE(renderer.SetRenderTarget(0, false));
  OCamera cam;
  Clear(&cam, 1024, 768, 0, 0, 0);
  renderer.SetMaterial(nullptr);
  // The target's contents become the texture, so the quad shows green at the window's centre.
  ASSERT_TRUE(renderer.BindPBufferAsTexture(id, &target));
  target.Enable();
  Quad();
  EXPECT_EQ((Rgb{0, 255, 0}), Pixel(512, 384));
  EXPECT_TRUE(renderer.DeletePBuffer(id));
  EXPECT_TRUE(log.Has("PBuffer with ID=1 deleted!"));
  EXPECT_EQ(0, renderer.GetCurrentContext());
  // 200 is out of range and -1 is below zero, and both give false. 7 is in range but empty, which
  // logs an error yet returns true.
  EXPECT_FALSE(renderer.DeletePBuffer(200));
  EXPECT_TRUE(log.Has("ERROR Request to delete PBuffer with not valid ID=200."));
  EXPECT_FALSE(renderer.DeletePBuffer(-1));
  EXPECT_TRUE(renderer.DeletePBuffer(7));
  EXPECT_TRUE(log.Has("ERROR PBuffer with ID=7 could not be deleted since it does not exist!"));
}

TEST_F(TexturesOnDisplay, OffscreenTargetsRunOutAt199) {
  // Every slot from 1 up is taken, leaving none free.
  for (int i = 1; i < kMaxRenderTargets; ++i) renderer.contexts[i] = new RenderStateStack;
  OTexture target;
  target.Create(2, 16, 16, 10, false);
  EXPECT_EQ(0, renderer.CreatePBuffer(nullptr, &target, true));
  EXPECT_TRUE(log.Has("ERROR PBuffer could not be created: max pixel buffers limit was reached."));
  delete renderer.contexts[5];
  renderer.contexts[5] = nullptr;
  EXPECT_EQ(5, renderer.CreatePBuffer(nullptr, &target, true));  // the lowest free one
  // Slot 5 now holds the real target, so it is kept out of the cleanup.
  for (int i = 1; i < kMaxRenderTargets; ++i)
    if (i != 5) {
      delete renderer.contexts[i];
      renderer.contexts[i] = nullptr;
    }
  OTexture empty;
  // empty was never given a size.
  EXPECT_EQ(0, renderer.CreatePBuffer(nullptr, &empty, true));
  EXPECT_TRUE(log.Has("ERROR Cannot create PBuffer with zero size"));
}

// Each kind of off-screen target: a colour drawn into it (into every face of
// a cube map) reaches the texture it is bound to; a colour drawn after the
// binding reaches it at the next bind; releasing gives the unit back the
// texture it had before.
TEST_F(TexturesOnDisplay, OffscreenTargetsOfEveryKindShowWhatTheyHoldAtEachBind) {
  // Faces follow GL's cube-map order +X, -X, +Y, -Y, +Z, -Z, so faceDirection[f] points at the
  // centre of face f.
  const float faceColour[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
  const float faceDirection[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  // Each channel is multiplied by 255 and truncated: 1 gives 255.
  auto expected = [](const float* c) { return Rgb{int(c[0] * 255), int(c[1] * 255), int(c[2] * 255)}; };
  struct Kind {
    int dimension, width, height;
  } kinds[] = {{1, 16, 1}, {2, 16, 16}, {3, 16, 16}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.dimension);
    const int faces = k.dimension == 3 ? 6 : 1;
    // The unit's texture before the binding: a plain 2D one.
    OTexture other;
    other.Create(2, 2, 2, 10, true);
    other.image->filter = 0;
    Fill(other.image.Get(), {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}});
    // Enabled first so the release can be checked to give the unit this texture back.
    other.Enable();
    const unsigned otherName = other.image->glName;

    OTexture target;
    target.Create(k.dimension, k.width, k.height, 10, false);
    target.image->filter = 1;
    const int id = renderer.CreatePBuffer(nullptr, &target, true);
    ASSERT_NE(0, id);
    // A cube face is selected before switching targets; ending on target 0 keeps sampling in the
    // window.
    auto drawInto = [&](int face, const float* c) {
      if (k.dimension == 3) {
        ASSERT_TRUE(renderer.SelectPBufferFace(id, face));
      }
      ASSERT_TRUE(renderer.SetRenderTarget(id, false));
      OCamera inner;
      Clear(&inner, k.width, k.height, c[0], c[1], c[2]);
      renderer.Present(false);
      ASSERT_TRUE(renderer.SetRenderTarget(0, false));
    };
    // One coordinate at every vertex makes the whole quad show one texel: the middle for 1D and
    // 2D, and the face's centre for the cube.
    auto sample = [&](int face) {
      OCamera cam;
      Clear(&cam, 1024, 768, 0, 0, 0);
      renderer.SetMaterial(nullptr);
      target.Enable();
      glBegin(GL_QUADS);
      const float xy[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (const auto& v : xy) {
        if (k.dimension == 1) glTexCoord1f(0.5f);
        else if (k.dimension == 2) glTexCoord2f(0.5f, 0.5f);
        else glTexCoord3fv(faceDirection[face]);
        glVertex3f(v[0], v[1], -1);
      }
      glEnd();
      return Pixel(512, 384);
    };
    for (int f = 0; f < faces; ++f) drawInto(f, faceColour[f]);
    // Bound once after every face is drawn; each face is then sampled against that one binding.
    ASSERT_TRUE(renderer.BindPBufferAsTexture(id, &target));
    for (int f = 0; f < faces; ++f) EXPECT_EQ(expected(faceColour[f]), sample(f)) << "face " << f;
    // Drawn after the binding: shown at the next bind of the same texture.
    const float second[3] = {1, 0.0f, 1};
    drawInto(0, second);
    ASSERT_TRUE(renderer.BindPBufferAsTexture(id, &target));
    EXPECT_EQ(expected(second), sample(0));
    // Released: the unit has the plain texture again, in the record and in GL.
    ASSERT_TRUE(renderer.BindPBufferAsTexture(id, nullptr));
    ASSERT_TRUE(renderer.GetTexture(0)->image);
    EXPECT_EQ(otherName, renderer.GetTexture(0)->image->glName);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(otherName, static_cast<unsigned>(bound));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    if (k.dimension != 2) {
      EXPECT_FALSE(glIsEnabled(k.dimension == 1 ? GL_TEXTURE_1D : GL_TEXTURE_CUBE_MAP));
    }
    // Both images are deleted so the next kind starts afresh.
    EXPECT_TRUE(renderer.DeletePBuffer(id));
    renderer.DeleteTexture(target.image.Get());
    renderer.DeleteTexture(other.image.Get());
  }
  EXPECT_FALSE(log.HasPrefix("ERROR No valid pixel formats"));
}

}  // namespace

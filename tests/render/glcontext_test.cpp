/*
 * Checks the frame buffer contexts with no display: the video memory each format estimates and the
 * lines each logs. The cases start from Rgba8 and change single fields. The main buffer takes its
 * size from the global screen mode, so its test clears the remembered modes before and after.
 */
#include <gtest/gtest.h>

#include "render/oglrenderer.h"
#include "render/oscreenmode.h"
#include "render/render_log_capture.h"

namespace {

// Single buffered, so the back buffer adds nothing unless a case sets it.
OVideoBuffer Rgba8(int depth, int stencil) {
  OVideoBuffer f;
  f.redBits = f.greenBits = f.blueBits = f.alphaBits = 8;
  f.depthBits = depth;
  f.stencilBits = stencil;
  f.doubleBuffered = false;
  return f;
}

TEST(FrameBufferMemory, PBufferEstimates) {
  struct Row {
    const char* what;
    int width, height;
    bool mipmaps;
    int dimension, samples;
    bool stereo, doubleBuffered;
    unsigned expected;
  } rows[] = {
      // 8 bytes for every pixel of every level down to 1 x 1
      {"mipmapped 256x256", 256, 256, true, 2, 0, false, false, 8u * 87381u},
      {"plain 256x256", 256, 256, false, 2, 0, false, false, 8u * 65536u},
      {"cube map", 64, 64, false, 3, 0, false, false, 8u * 4096u * 6u},
      {"stereo", 64, 64, false, 2, 0, true, false, 8u * 4096u * 2u},
      {"four samples", 64, 64, false, 2, 4, false, false, 8u * 4096u * 4u},
      {"double buffered: back buffer before samples", 64, 64, false, 2, 4, false, true, 8u * 4096u * 4u + 4096u * 4u},
      {"mipmaps stop when the height reaches 1", 8, 2, true, 2, 0, false, false, 8u * (16u + 4u)},
  };
  // Each count is bytes per pixel times pixels. Bytes per pixel are (32 colour + 24 depth + 8
  // stencil) / 8 = 8. A mipmapped 256x256 has 65536 + 16384 + ... + 1 = 87381 pixels, and an 8x2
  // has 16 + 4, with no level below 4x1.
  for (const Row& r : rows) {
    PBufferContext pb;
    pb.format = Rgba8(24, 8);
    pb.format.samples = r.samples;
    pb.format.stereo = r.stereo;
    // The double buffered row adds the back buffer's 4 bytes a pixel once, not once per sample.
    pb.format.doubleBuffered = r.doubleBuffered;
    pb.width = r.width;
    pb.height = r.height;
    pb.mipmaps = r.mipmaps;
    pb.textureDimension = r.dimension;
    EXPECT_EQ(r.expected, pb.GetVideoMemorySize()) << r.what;
  }
}

TEST(FrameBufferMemory, MainBufferUsesTheDisplayMode) {
  ForgetScreenModes();
  gScreenMode.width = 1024;
  gScreenMode.height = 768;
  FrameBufferContext main;
  main.format = Rgba8(24, 8);
  main.format.doubleBuffered = true;
  main.format.accumRedBits = main.format.accumGreenBits = main.format.accumBlueBits = main.format.accumAlphaBits = 16;
  // (32 colour + 64 accumulation + 8 stencil + 24 depth) / 8 = 16 bytes, plus the back buffer's 4
  EXPECT_EQ(1024u * 768u * 16u + 1024u * 768u * 4u, main.GetVideoMemorySize());
  // Leaves no 1024x768 mode behind for later tests.
  ForgetScreenModes();
}

TEST(FrameBufferFormatLog, LinesOfAFormat) {
  LogCapture log;
  PBufferContext pb;
  pb.format = Rgba8(24, 8);
  pb.format.formatNumber = 3;
  pb.format.acceleration = 1;
  pb.format.swapMethod = 2;
  pb.format.pbufferSupport = true;
  pb.width = 4;
  pb.height = 2;
  pb.textureDimension = 2;
  // 4 x 2 pixels at 8 bytes give the 64 bytes logged.
  pb.LogFormat();
  const std::vector<std::string> expected = {
      "Format number          : 3",
      "   video memory size   : 64 bytes",
      "   acceleration        : OpenGL mini-driver",
      "   color bits RxGxBxA  : 8x8x8x8",
      "   accum bits RxGxBxA  : 0x0x0x0",
      "   depth x stencil bits: 24x8",
      "   FSAA sapmles        : 0",
      "   num of AUX buffers  : 0",
      "   double buffered     : 0",
      "   stereo buffered     : 0",
      "   swap method         : exchange",
      "   supports pbuffer    : 1",
      "   supports texture bind:0",
      "   width x height      : 4x2",
      "   pbuffer texture dim : 2",
      "   pbuffer tex mipmaps : 0"};
  EXPECT_EQ(expected, LogCapture::Lines());
  // Without a format number neither the number nor the memory is given.
  LogCapture::Lines().clear();
  FrameBufferContext main;
  main.format.acceleration = 0;
  main.LogFormat();
  EXPECT_EQ("   acceleration        : software", LogCapture::Lines().at(0));
  // With the number and memory lines left out, the swap method sits at index 8.
  EXPECT_EQ("   swap method         : unknown", LogCapture::Lines().at(8));
}

}  // namespace

#include <gtest/gtest.h>

#include "platform/sdl/osdldisplay.h"

namespace {

using platform::FitPicture;
using platform::OutputToPicture;
using platform::WindowRect;

TEST(PictureFit, KeepsTheAspectWithBarsAtTheSidesOrAboveAndBelow) {
  struct Row {
    int outW, outH, picW, picH;
    WindowRect fit;
  } rows[] = {
      {1920, 1080, 1024, 768, {240, 0, 1440, 1080}},   // bars at the sides
      {1920, 1080, 800, 600, {240, 0, 1440, 1080}},
      {1280, 1024, 1024, 768, {0, 32, 1280, 960}},     // bars above and below
      {1024, 768, 1024, 768, {0, 0, 1024, 768}},       // the same size: no bars
      {1366, 768, 1024, 768, {171, 0, 1024, 768}},
      {640, 480, 1024, 768, {0, 0, 640, 480}},         // smaller: scaled down
      {0, 1080, 1024, 768, {0, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    WindowRect f = FitPicture(r.outW, r.outH, r.picW, r.picH);
    EXPECT_EQ(r.fit.x, f.x) << r.outW << "x" << r.outH;
    EXPECT_EQ(r.fit.y, f.y) << r.outW << "x" << r.outH;
    EXPECT_EQ(r.fit.width, f.width) << r.outW << "x" << r.outH;
    EXPECT_EQ(r.fit.height, f.height) << r.outW << "x" << r.outH;
  }
}

TEST(PictureFit, WindowPointsLandOnThePicturesCornersAndCentre) {
  struct Row {
    int outW, outH, picW, picH;
    int wx, wy;  // a point of the window
    int gx, gy;  // the picture's pixel there
  } rows[] = {
      // 1920x1080 showing 1024x768: the picture spans x 240..1679.
      {1920, 1080, 1024, 768, 240, 0, 0, 0},
      {1920, 1080, 1024, 768, 1679, 0, 1023, 0},
      {1920, 1080, 1024, 768, 240, 1079, 0, 767},
      {1920, 1080, 1024, 768, 1679, 1079, 1023, 767},
      {1920, 1080, 1024, 768, 960, 540, 512, 384},
      {1920, 1080, 1024, 768, 0, 540, 0, 384},        // on the left bar: held at the edge
      {1920, 1080, 1024, 768, 1919, 540, 1023, 384},  // on the right bar
      // 1280x1024 showing 1024x768: the picture spans y 32..991.
      {1280, 1024, 1024, 768, 0, 32, 0, 0},
      {1280, 1024, 1024, 768, 1279, 991, 1023, 767},
      {1280, 1024, 1024, 768, 640, 512, 512, 384},
      {1280, 1024, 1024, 768, 640, 0, 512, 0},        // on the top bar
      {1280, 1024, 1024, 768, 640, 1023, 512, 767},   // on the bottom bar
      // 1920x1080 showing 800x600.
      {1920, 1080, 800, 600, 240, 0, 0, 0},
      {1920, 1080, 800, 600, 1679, 1079, 799, 599},
      {1920, 1080, 800, 600, 960, 540, 400, 300},
      // The same size maps each pixel to itself.
      {1024, 768, 1024, 768, 0, 0, 0, 0},
      {1024, 768, 1024, 768, 1023, 767, 1023, 767},
      {1024, 768, 1024, 768, 517, 301, 517, 301},
  };
  for (const Row& r : rows) {
    WindowRect f = FitPicture(r.outW, r.outH, r.picW, r.picH);
    int x = r.wx, y = r.wy;
    OutputToPicture(f, r.picW, r.picH, &x, &y);
    EXPECT_EQ(r.gx, x) << r.outW << "x" << r.outH << " at " << r.wx << "," << r.wy;
    EXPECT_EQ(r.gy, y) << r.outW << "x" << r.outH << " at " << r.wx << "," << r.wy;
  }
}

}  // namespace

/*
 * Checks OVideoBuffer's default request (16 colour and 16 depth bits, double buffering and
 * kAccelerationFull, with the other counts zero and the other flags off), and that assignment
 * copies each field while Reset brings defaults back.
 */
#include <gtest/gtest.h>

#include "scene/ovideobuffer.h"

TEST(VideoBuffer, DefaultsAskForAUsableFormat) {
  OVideoBuffer v;
  EXPECT_EQ(v.reserved, 0.0f);
  EXPECT_EQ(v.formatNumber, 0);
  EXPECT_EQ(v.redBits + v.greenBits + v.blueBits + v.alphaBits, 0);
  EXPECT_EQ(v.colorBits, 16);
  EXPECT_EQ(v.depthBits, 16);
  EXPECT_EQ(v.accumRedBits + v.accumGreenBits + v.accumBlueBits + v.accumBits + v.accumAlphaBits,
            0);
  EXPECT_EQ(v.stencilBits, 0);
  EXPECT_EQ(v.auxBuffers, 0);
  EXPECT_EQ(v.samples, 0);
  EXPECT_TRUE(v.doubleBuffered);
  EXPECT_FALSE(v.stereo);
  EXPECT_FALSE(v.pbufferSupport);
  EXPECT_FALSE(v.textureBindSupport);
  EXPECT_EQ(v.acceleration, kAccelerationFull);
  EXPECT_EQ(v.swapMethod, 0);
}

TEST(VideoBuffer, CopyTakesEveryFieldAndResetRestores) {
  OVideoBuffer a;
  a.reserved = 1.5f;
  a.formatNumber = 7;
  // Every field is set away from its default, so a field the assignment skipped would fail below.
  a.redBits = 8, a.greenBits = 8, a.blueBits = 8, a.colorBits = 32, a.alphaBits = 8;
  a.accumRedBits = 1, a.accumGreenBits = 2, a.accumBlueBits = 3, a.accumBits = 4;
  a.accumAlphaBits = 5, a.stencilBits = 8, a.depthBits = 24, a.auxBuffers = 2, a.samples = 4;
  a.doubleBuffered = false, a.stereo = true, a.pbufferSupport = true, a.textureBindSupport = true;
  a.acceleration = 0, a.swapMethod = 2;
  OVideoBuffer b;
  b = a;
  EXPECT_EQ(b.reserved, 1.5f);
  EXPECT_EQ(b.formatNumber, 7);
  EXPECT_EQ(b.redBits + b.greenBits + b.blueBits, 24);
  EXPECT_EQ(b.colorBits, 32);
  EXPECT_EQ(b.alphaBits, 8);
  // The accumulation counts 1, 2, 3 and 4 are packed as digits, so 1234 shows each arrived in its
  // own place.
  EXPECT_EQ(b.accumRedBits * 1000 + b.accumGreenBits * 100 + b.accumBlueBits * 10 + b.accumBits,
            1234);
  EXPECT_EQ(b.accumAlphaBits, 5);
  EXPECT_EQ(b.stencilBits, 8);
  EXPECT_EQ(b.depthBits, 24);
  EXPECT_EQ(b.auxBuffers, 2);
  EXPECT_EQ(b.samples, 4);
  EXPECT_FALSE(b.doubleBuffered);
  EXPECT_TRUE(b.stereo);
  EXPECT_TRUE(b.pbufferSupport);
  EXPECT_TRUE(b.textureBindSupport);
  EXPECT_EQ(b.acceleration, 0);
  EXPECT_EQ(b.swapMethod, 2);
  // The checks after Reset pick fields that were copied away from their defaults: double
  // buffering, stereo, depth 24 and acceleration 0.
  b.Reset();
  EXPECT_TRUE(b.doubleBuffered);
  EXPECT_FALSE(b.stereo);
  EXPECT_EQ(b.depthBits, 16);
  EXPECT_EQ(b.acceleration, 2);
}

// The per-fragment test states: alpha test, depth test, colour write mask,
// stencil test and scissor rectangle. Each hands itself to the current
// renderer on Apply and does nothing without one.
#pragma once

#include <cstdint>

#include "scene/o3dstate.h"

// Comparison codes; any other value counts as less.
enum OCompareFunc {
  kCompareNever = 0,
  kCompareLess = 1,
  kCompareEqual = 2,
  kCompareLessEqual = 3,
  kCompareGreater = 4,
  kCompareNotEqual = 5,
  kCompareGreaterEqual = 6,
  kCompareAlways = 7,
};

// Stencil operation codes; any other value counts as keep.
enum OStencilOp {
  kStencilKeep = 0,
  kStencilZero = 1,
  kStencilReplace = 2,
  kStencilIncrement = 3,
  kStencilDecrement = 4,
  kStencilInvert = 5,
};

// Starts disabled.
class OAlphaTest : public O3DState {
 public:
  explicit OAlphaTest(int compare = kCompareGreater, float reference = 0.02f);
  ~OAlphaTest() override;
  void Apply() override;

  float ref;
  int func;
};

// Starts enabled.
class ODepthTest : public O3DState {
 public:
  explicit ODepthTest(int compare = kCompareLess, bool readOnly = false);
  ~ODepthTest() override;
  void Apply() override;

  bool write;  // depth writes on
  int func;
};

// Starts disabled. mask is 0xRRGGBBAA; a non-zero byte lets that channel be written.
class OColorTest : public O3DState {
 public:
  explicit OColorTest(uint32_t channelMask = 0xFFFFFFFFu);
  ~OColorTest() override;
  void Apply() override;

  uint32_t mask;
};

// Starts disabled; passes always and keeps the stencil buffer.
class OStencilTest : public O3DState {
 public:
  OStencilTest();
  ~OStencilTest() override;
  void Apply() override;

  int func;
  int ref;
  uint32_t funcMask;
  int failOp, depthFailOp, passOp;
  uint32_t writeMask;
};

// Starts enabled.
class OScissorTest : public O3DState {
 public:
  OScissorTest(int left = 0, int bottom = 0, int w = 0, int h = 0);
  ~OScissorTest() override;
  void Apply() override;
  void Set(int left, int bottom, int w, int h) {
    x = left;
    y = bottom;
    width = w;
    height = h;
  }

  int x, y, width, height;
};

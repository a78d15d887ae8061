/*
 * Each constructor sets the test's starting enabled state through O3DState and stores its
 * parameters in public fields. Apply passes the object itself to the global renderer, which reads
 * those fields, and does nothing while no renderer exists.
 */
#include "scene/oteststates.h"

#include "render/orenderer.h"

OAlphaTest::OAlphaTest(int compare, float reference) : O3DState(false), ref(reference), func(compare) {}
OAlphaTest::~OAlphaTest() = default;
void OAlphaTest::Apply() {
  if (gRenderer) gRenderer->SetAlphaTest(this);
}

// The read-only flag is stored inverted, so the default (false) leaves depth writes on.
ODepthTest::ODepthTest(int compare, bool readOnly) : O3DState(true), write(!readOnly), func(compare) {}
ODepthTest::~ODepthTest() = default;
void ODepthTest::Apply() {
  if (gRenderer) gRenderer->SetDepthTest(this);
}

OColorTest::OColorTest(uint32_t channelMask) : O3DState(false), mask(channelMask) {}
OColorTest::~OColorTest() = default;
void OColorTest::Apply() {
  if (gRenderer) gRenderer->SetColorTest(this);
}

OStencilTest::OStencilTest()
    : O3DState(false),
      func(kCompareAlways),
      ref(0),
      funcMask(0),
      failOp(kStencilKeep),
      depthFailOp(kStencilKeep),
      passOp(kStencilKeep),
      writeMask(0xFFFFFFFFu) {}
OStencilTest::~OStencilTest() = default;
void OStencilTest::Apply() {
  if (gRenderer) gRenderer->SetStencilTest(this);
}

OScissorTest::OScissorTest(int left, int bottom, int w, int h)
    : O3DState(true), x(left), y(bottom), width(w), height(h) {}
OScissorTest::~OScissorTest() = default;
void OScissorTest::Apply() {
  if (gRenderer) gRenderer->SetScissorTest(this);
}

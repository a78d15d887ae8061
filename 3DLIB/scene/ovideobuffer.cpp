/*
 * Reset, also run by the constructor, restores the default request; per-channel, accumulation,
 * stencil, auxiliary and sample counts return to zero.
 */
#include "scene/ovideobuffer.h"

void OVideoBuffer::Reset() {
  reserved = 0.0f;
  formatNumber = 0;
  redBits = greenBits = blueBits = 0;
  colorBits = 16;
  alphaBits = 0;
  accumRedBits = accumGreenBits = accumBlueBits = 0;
  accumBits = 0;
  accumAlphaBits = 0;
  stencilBits = 0;
  depthBits = 16;
  auxBuffers = 0;
  samples = 0;
  doubleBuffered = true;
  stereo = false;
  pbufferSupport = false;
  textureBindSupport = false;
  acceleration = kAccelerationFull;
  swapMethod = 0;
}

// The description of a frame-buffer format: what the renderer asks for when
// it chooses a pixel format, and what a context reports it obtained.
#pragma once

enum OAcceleration { kAccelerationNone = 0, kAccelerationMiniDriver = 1, kAccelerationFull = 2 };

class OVideoBuffer {
 public:
  OVideoBuffer() { Reset(); }
  OVideoBuffer(const OVideoBuffer&) = default;
  // Copies every field.
  OVideoBuffer& operator=(const OVideoBuffer&) = default;
  virtual ~OVideoBuffer() = default;

  // 16 colour bits, 16 depth bits, double buffered, full acceleration, the rest 0.
  virtual void Reset();

  float reserved;  // kept and copied; nothing reads it
  int formatNumber;  // the pixel format chosen, 0 for none
  int redBits, greenBits, blueBits;
  int colorBits;
  int alphaBits;
  int accumRedBits, accumGreenBits, accumBlueBits;
  int accumBits;
  int accumAlphaBits;
  int stencilBits;
  int depthBits;
  int auxBuffers;
  int samples;  // full-scene antialiasing samples
  bool doubleBuffered;
  bool stereo;
  bool pbufferSupport;
  bool textureBindSupport;
  int acceleration;  // OAcceleration
  int swapMethod;    // as reported: 1 copy, 2 exchange, 0 unknown
};

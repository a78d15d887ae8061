// Clips: short frame animations made of bitmaps, either one sequence of
// frames or a set of sequences (sub-clips) of which one is current. Each
// frame's step record says what happens when its time is up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/obitmap.h"

class OClip {
 public:
  // Step modes of a frame.
  enum {
    kStepNext = 0,
    kStepStop = 1,
    kStepStay = 2,
    kStepJump = 3,
    kStepJumpStop = 4,
    kStepEvent = 5,
  };
  static constexpr int kMaxPlanes = 1000;
  static constexpr int kMaxPlaneSize = 4096;

  using StepCallback = void (*)(OClip* clip);

  OClip();
  OClip(const OClip& other);
  OClip& operator=(const OClip& other) {
    CopyFrom(&other);
    return *this;
  }
  virtual ~OClip();
  virtual bool LoadFromFile(const char* path);
  virtual void CopyFrom(const OClip* other);
  virtual void Update(int dtMs);
  virtual void OnEvent(int target, int arg) {}
  virtual void OnStepChanged() {}

  // The clip file held in memory.
  bool LoadFromMemory(const unsigned char* file, size_t size);

  void Reset();
  void Clear();
  void AddFrame(OBitmap* bitmap);
  OClip* AddSubClip();
  void SetStepMode(int mode, int target, int arg, int step, int sequence);
  void GoToStep(int step, int sequence);

  int width = 0;
  int height = 0;
  int currentStep = 0;
  int stepCount = 0;
  int currentSequence = 0;
  int sequenceCount = 0;
  bool active = true;
  bool stopped = false;
  std::vector<OBitmap*> frames;
  std::vector<OClip*> sequences;
  OClip* owner = nullptr;
  OBitmap* currentFrame = nullptr;
  int accumX = 0;
  int accumY = 0;
  StepCallback onStepChanged = nullptr;
  int stepDuration = 100;
  int reserved = 0;
  bool childUpdated = false;
  int elapsed = 0;
};

// ---- clip file writer ---------------------------------------------------
struct OClipPlane {
  int width = 0;
  int height = 0;
  int kind = 0;                      // 4, 5 and 6 carry an alpha mask
  std::vector<unsigned char> bgr;    // width * height * 3, rows from the top
  std::vector<unsigned char> mask;   // width * height (0 opaque, 255 clear), rows from the top
};

struct OClipFrameRecord {
  int originX = 0;
  int originY = 0;
  int plane = 0;
  int32_t colorKey = -1;             // 0xRRGGBB, or above 0xFFFFFF for the corner colour
  int stepMode = 0;
  int stepTarget = 0;
  int stepArg = 0;
};

// Encodes a clip file; with no sequences every plane is a frame.
std::vector<unsigned char> EncodeClip(const std::vector<OClipPlane>& planes,
                                      const std::vector<std::vector<OClipFrameRecord>>& sequences);

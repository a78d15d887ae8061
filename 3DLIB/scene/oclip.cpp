/*
 * Loads, copies and plays clips made of bitmap frames. A clip holds either its own frames or
 * sub-clips, never both: AddFrame and AddSubClip wipe the other kind. Update accumulates time, and
 * once stepDuration is reached the current frame's step record picks what happens next. GoToStep
 * mirrors a sub-clip's change into its owner's currentFrame, and the owner's stopped flag and
 * offsets are updated from the child. LoadFromMemory parses the binary layout that EncodeClip
 * writes: magic, counts, planes of pixels, then per-sequence frame records. The clip owns every
 * frame and sub-clip it holds and deletes them in Clear.
 */
#include "scene/oclip.h"

#include <algorithm>
#include <cstring>

#include "platform/oplatform.h"
#include "foundation/olog.h"

namespace {

const char kClipMagic[12] = {'m', 'o', 'l', 't', 'r', 'a', 'v', 'e', ' ', 'c', 'l', 'p'};

// Reads little-endian 32-bit values from a buffer, failing once it runs out.
class ByteReader {
 public:
  ByteReader(const unsigned char* data, size_t size) : data_(data), size_(size) {}
  bool Int(int32_t* v) {
    // pos_ only advances after a successful check, so size_ − pos_ cannot wrap below zero.
    if (size_ - pos_ < 4) return false;
    const unsigned char* p = data_ + pos_;
    *v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
    pos_ += 4;
    return true;
  }
  // Returns a pointer into the caller's buffer, valid only as long as that buffer lives.
  const unsigned char* Take(size_t n) {
    if (size_ - pos_ < n) return nullptr;
    const unsigned char* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  size_t Left() const { return size_ - pos_; }

 private:
  const unsigned char* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Writes the low byte first, the order ByteReader::Int reads; 0x01020304 becomes 04 03 02 01.
void Put32(std::vector<unsigned char>& v, int32_t x) {
  uint32_t u = static_cast<uint32_t>(x);
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<unsigned char>(u >> (8 * i)));
}

}  // namespace

OClip::OClip() { Reset(); }

// Reset and Clear leave owner and onStepChanged alone, so a copy starts with neither and CopyFrom
// parents only the copied sub-clips.
OClip::OClip(const OClip& other) {
  Reset();
  CopyFrom(&other);
}

OClip::~OClip() { Clear(); }

// Touches no container, owner or callback; callers pair it with Clear when wiping a clip.
void OClip::Reset() {
  width = height = 0;
  currentStep = 0;
  stepCount = 0;
  currentSequence = 0;
  sequenceCount = 0;
  active = true;
  stopped = false;
  currentFrame = nullptr;
  accumX = accumY = 0;
  stepDuration = 100;
  reserved = 0;
  childUpdated = false;
  elapsed = 0;
}

void OClip::Clear() {
  for (size_t i = frames.size(); i-- > 0;) delete frames[i];
  frames.clear();
  for (size_t i = sequences.size(); i-- > 0;) delete sequences[i];
  sequences.clear();
  // Nothing may point at the deleted frames.
  currentFrame = nullptr;
}

// The clip takes ownership of the bitmap. Adding a frame to a clip that holds sub-clips discards
// them, even when the bitmap is null. The size is the maximum over the frames, and the owner grows
// to fit and shows this clip's first frame.
void OClip::AddFrame(OBitmap* bitmap) {
  if (!sequences.empty()) {
    Clear();
    Reset();
  }
  if (!bitmap) return;
  width = std::max(width, bitmap->Width());
  height = std::max(height, bitmap->Height());
  frames.push_back(bitmap);
  stepCount = static_cast<int>(frames.size());
  currentFrame = frames.front();
  if (owner) {
    owner->width = std::max(owner->width, bitmap->Width());
    owner->height = std::max(owner->height, bitmap->Height());
    owner->currentFrame = currentFrame;
  }
}

// The returned sub-clip is owned by this clip; any frames held so far are deleted.
OClip* OClip::AddSubClip() {
  if (!frames.empty()) {
    Clear();
    Reset();
  }
  OClip* clip = new OClip;
  clip->owner = this;
  sequences.push_back(clip);
  sequenceCount = static_cast<int>(sequences.size());
  return clip;
}

// An out-of-range step falls back to the last frame; for example, step 7 with 3 frames sets frame
// 2. An invalid sequence falls back to sequence 0, and the step index is passed down to it.
void OClip::SetStepMode(int mode, int target, int arg, int step, int sequence) {
  if (!frames.empty()) {
    if (step < 0 || step >= static_cast<int>(frames.size())) step = static_cast<int>(frames.size()) - 1;
    OBitmap* f = frames[step];
    f->stepMode = mode;
    f->stepTarget = target;
    f->stepArg = arg;
  } else if (!sequences.empty()) {
    if (sequence < 0 || sequence >= static_cast<int>(sequences.size())) sequence = 0;
    sequences[sequence]->SetStepMode(mode, target, arg, step, sequence);
  }
}

// An invalid step becomes 0, so stepping past the end wraps: step 5 of 5 goes to step 0. A
// sequence of −1 keeps the current one. Notification runs in order: the virtual hook, then the
// callback, then the owner's hook and callback.
void OClip::GoToStep(int step, int sequence) {
  if (!frames.empty()) {
    elapsed = 0;
    currentStep = step >= 0 && step < stepCount && step < static_cast<int>(frames.size()) ? step : 0;
    // The frame is in place before anyone hears of the change.
    currentFrame = frames[currentStep];
    OnStepChanged();
    if (onStepChanged) onStepChanged(this);
    if (owner) {
      owner->currentFrame = currentFrame;
      owner->childUpdated = false;
      owner->OnStepChanged();
      if (owner->onStepChanged) owner->onStepChanged(owner);
    }
  } else if (!sequences.empty()) {
    sequenceCount = static_cast<int>(sequences.size());
    if (sequence != -1) currentSequence = sequence >= 0 && sequence < sequenceCount ? sequence : 0;
    if (currentSequence < 0 || currentSequence >= sequenceCount) currentSequence = 0;
    OClip* s = sequences[currentSequence];
    stepCount = s->stepCount;
    s->GoToStep(step, -1);
    currentStep = s->currentStep;
    OnStepChanged();
    if (onStepChanged) onStepChanged(this);
  }
}

// A stepDuration of 0 freezes the clip. For example, with duration 100 and dt 30, three updates
// reach 90 and the fourth reaches 120 and acts; elapsed then restarts at 0, dropping the 20 ms
// overshoot.
void OClip::Update(int dtMs) {
  if (stepDuration == 0) return;
  if (!frames.empty()) {
    if (owner) childUpdated = true;
    elapsed += dtMs;
    if (elapsed < stepDuration) return;
    int before = currentStep;
    // stopped is shared with the owner, so a stop in one sequence also holds the owner.
    if (owner) stopped = owner->stopped;
    const OBitmap* frame = currentFrame ? currentFrame : frames.front();
    int target = frame->stepTarget, arg = frame->stepArg;
    bool goOn = false;
    switch (frame->stepMode) {
      case kStepNext:
        goOn = true;
        break;
      case kStepStop:
        stopped = true;
        break;
      case kStepJump:
        if (!stopped) {
          if (owner && arg != -1) owner->GoToStep(target, arg);
          else GoToStep(target, -1);
        }
        break;
      case kStepJumpStop:
        if (owner && arg != 1000) owner->GoToStep(target, arg);
        else GoToStep(target, -1);
        stopped = true;
        break;
      case kStepEvent:
        if (owner) owner->OnEvent(target, arg);
        else OnEvent(target, arg);
        goOn = true;
        break;
      default:  // stay
        break;
    }
    // GoToStep's range check wraps the last step to 0, and a single-frame clip never advances.
    if (goOn && !stopped && stepCount > 1) GoToStep(currentStep + 1, -1);
    if (owner) owner->stopped = stopped;
    elapsed = 0;
    // After a step change, the new frame's stepDX and stepDY are added to the owner's running
    // offsets.
    if (currentStep != before && owner && currentFrame) {
      owner->accumX += currentFrame->stepDX;
      owner->accumY += currentFrame->stepDY;
    }
  } else if (!sequences.empty()) {
    // Only the current sequence advances; the others keep their time.
    if (currentSequence >= 0 && currentSequence < static_cast<int>(sequences.size()))
      sequences[currentSequence]->Update(dtMs);
  }
}

// A source holding both frames and sub-clips is ignored. Frames are copied as new bitmaps, with
// their step fields set explicitly. Sub-clips are copied through the copy constructor and
// re-parented here. Playback fields return to the Reset values.
void OClip::CopyFrom(const OClip* other) {
  if (!other || other == this) return;
  if (!other->frames.empty() && !other->sequences.empty()) return;
  Clear();
  Reset();
  width = other->width;
  height = other->height;
  for (const OBitmap* f : other->frames) {
    OBitmap* copy = new OBitmap(*f);
    copy->stepMode = f->stepMode;
    copy->stepTarget = f->stepTarget;
    copy->stepArg = f->stepArg;
    frames.push_back(copy);
  }
  stepCount = static_cast<int>(frames.size());
  if (!frames.empty()) currentFrame = frames.front();
  for (const OClip* s : other->sequences) {
    OClip* copy = new OClip(*s);
    copy->owner = this;
    sequences.push_back(copy);
  }
  sequenceCount = static_cast<int>(sequences.size());
  // A clip of sub-clips shows the first sequence's first frame.
  if (frames.empty() && !sequences.empty()) {
    OClip* first = sequences.front();
    stepCount = first->stepCount;
    if (stepCount != 0) currentFrame = first->frames.empty() ? first->currentFrame : first->frames.front();
  }
}

// On a read failure the clip is left empty and false is returned after logging.
bool OClip::LoadFromFile(const char* path) {
  Clear();
  Reset();
  std::vector<unsigned char> file;
  if (!path || !platform::ReadWholeFile(path, &file)) {
    gLog.Error("OClip  ::LoadFromFile: can't open %s", path ? path : "");
    return false;
  }
  return LoadFromMemory(file.data(), file.size());
}

// Header layout: 12 magic bytes, a plane count (0..kMaxPlanes), a sequence count, then 8 skipped
// bytes. All of these are checked before anything is allocated.
bool OClip::LoadFromMemory(const unsigned char* file, size_t size) {
  Clear();
  Reset();
  if (!file) return false;
  ByteReader in(file, size);
  const unsigned char* magic = in.Take(12);
  int32_t planeCount = 0, sequenceTotal = 0;
  if (!magic || std::memcmp(magic, kClipMagic, 12) != 0 || !in.Int(&planeCount) || !in.Int(&sequenceTotal) ||
      !in.Take(8) || planeCount < 0 || planeCount > kMaxPlanes || sequenceTotal < 0)
    return false;

  // Planes stay ours until a frame takes them; used[i] says one did.
  std::vector<OBitmap*> planes;
  // dropUnused deletes only planes not handed to a frame; frames already added belong to the clip.
  std::vector<bool> used;
  auto dropUnused = [&]() {
    for (size_t i = 0; i < planes.size(); ++i)
      if (!used[i]) delete planes[i];
    planes.clear();
  };

  for (int32_t p = 0; p < planeCount; ++p) {
    int32_t w = 0, h = 0, kind = 0;
    if (!in.Int(&w) || !in.Int(&h) || !in.Int(&kind) || w < 1 || h < 1 || w > kMaxPlaneSize ||
        h > kMaxPlaneSize) {
      dropUnused();
      return false;
    }
    // For example, w = 10, h = 4 and kind 5 need 120 colour bytes plus 40 mask bytes, checked
    // before the bitmap is made.
    size_t rowBytes = static_cast<size_t>(w) * 3;
    bool masked = kind >= 4 && kind <= 6;
    size_t need = rowBytes * h + (masked ? static_cast<size_t>(w) * h : 0);
    if (in.Left() < need) {
      dropUnused();
      return false;
    }
    OBitmap* plane = new OBitmap;
    if (!plane->Create(w, h, -1, 24) || (masked && !plane->data->AllocateMask(255))) {
      delete plane;
      dropUnused();
      return false;
    }
    planes.push_back(plane);
    used.push_back(false);
    const unsigned char* px = in.Take(rowBytes * h);
    OBitmapData* d = plane->data;
    for (int y = 0; y < h; ++y)
      std::memcpy(d->bits + static_cast<size_t>(d->pitch) * (h - 1 - y), px + rowBytes * y, rowBytes);
    if (masked) {
      const unsigned char* m = in.Take(static_cast<size_t>(w) * h);
      for (int y = 0; y < h; ++y)
        std::memcpy(d->mask + static_cast<size_t>(w) * (h - 1 - y), m + static_cast<size_t>(w) * y, w);
    }
  }

  if (sequenceTotal > 0) {
    for (int32_t s = 0; s < sequenceTotal; ++s) {
      int32_t frameCount = 0;
      if (!in.Int(&frameCount) || frameCount < 0) {
        dropUnused();
        return false;
      }
      // A single sequence fills this clip directly; with more, each sequence becomes a sub-clip.
      OClip* target = sequenceTotal == 1 ? this : AddSubClip();
      for (int32_t i = 0; i < frameCount; ++i) {
        // Record fields: originX, originY, plane, colorKey, stepMode, stepTarget, stepArg, the
        // order EncodeClip writes.
        int32_t rec[7];
        bool ok = true;
        for (int k = 0; k < 7 && ok; ++k) ok = in.Int(&rec[k]);
        if (!ok || rec[2] < 0 || rec[2] >= planeCount) {
          dropUnused();
          return false;
        }
        OBitmap* frame;
        // The first frame to use a plane takes the plane itself; later users get their own OBitmap
        // copy.
        if (!used[rec[2]]) {
          frame = planes[rec[2]];
          used[rec[2]] = true;
        } else {
          frame = new OBitmap(*planes[rec[2]]);
        }
        frame->originX = rec[0];
        frame->originY = rec[1];
        // Compared as unsigned, so a negative value such as −1 (0xFFFFFFFF) also becomes −1, while
        // 0x00FF00 is kept as is.
        frame->SetColorKey(static_cast<uint32_t>(rec[3]) > 0xFFFFFF ? -1 : rec[3]);
        target->AddFrame(frame);
        // i is the index of the frame just added to target.
        target->SetStepMode(rec[4], rec[5], rec[6], i, -1);
      }
    }
  } else {
    // With no sequences, every plane becomes one frame without a colour key.
    for (size_t i = 0; i < planes.size(); ++i) {
      planes[i]->SetColorKey(-1);
      AddFrame(planes[i]);
      used[i] = true;
    }
  }
  dropUnused();
  return true;
}

// Writes the counts, eight zero bytes, then each plane. Pixel data is cut or zero-padded to
// width·height·3, and a mask of width·height bytes is added for kinds 4 to 6. Then comes each
// sequence's frame count followed by seven ints per frame.
std::vector<unsigned char> EncodeClip(const std::vector<OClipPlane>& planes,
                                      const std::vector<std::vector<OClipFrameRecord>>& sequences) {
  std::vector<unsigned char> out(kClipMagic, kClipMagic + 12);
  Put32(out, static_cast<int32_t>(planes.size()));
  Put32(out, static_cast<int32_t>(sequences.size()));
  Put32(out, 0);
  Put32(out, 0);
  for (const OClipPlane& p : planes) {
    Put32(out, p.width);
    Put32(out, p.height);
    Put32(out, p.kind);
    size_t pixels = p.width > 0 && p.height > 0 ? static_cast<size_t>(p.width) * p.height : 0;
    std::vector<unsigned char> bgr = p.bgr;
    bgr.resize(pixels * 3, 0);
    out.insert(out.end(), bgr.begin(), bgr.end());
    if (p.kind >= 4 && p.kind <= 6) {
      std::vector<unsigned char> mask = p.mask;
      mask.resize(pixels, 0);
      out.insert(out.end(), mask.begin(), mask.end());
    }
  }
  for (const auto& seq : sequences) {
    Put32(out, static_cast<int32_t>(seq.size()));
    for (const OClipFrameRecord& r : seq) {
      Put32(out, r.originX);
      Put32(out, r.originY);
      Put32(out, r.plane);
      Put32(out, r.colorKey);
      Put32(out, r.stepMode);
      Put32(out, r.stepTarget);
      Put32(out, r.stepArg);
    }
  }
  return out;
}

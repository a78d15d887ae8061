/*
 * Tests OClip, which loads a clip file of picture planes and frame sequences into OBitmap frames
 * and then plays them. Update adds time, moves to the next frame after stepDuration, and follows
 * each frame's step mode: stop, stay, jump, jump-and-stop, or event. With one sequence or none,
 * the frames sit on the clip itself; several become sub-clips, and their owner tracks the current
 * sequence and frame. Frames and sub-clips exclude each other. EncodeClip builds the files in
 * memory.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "log_watch.h"
#include "platform/oplatform.h"
#include "scene/oclip.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Pixel i gets blue = shade, green = i and red = 255 - shade, with mask i × 10. In these tests
// kind 0 loads without a mask and kind 5 with one.
OClipPlane Plane(int w, int h, unsigned char shade, int kind = 0) {
  OClipPlane p;
  p.width = w;
  p.height = h;
  p.kind = kind;
  for (int i = 0; i < w * h; ++i) {
    p.bgr.push_back(shade);
    p.bgr.push_back(static_cast<unsigned char>(i));
    p.bgr.push_back(static_cast<unsigned char>(255 - shade));
    p.mask.push_back(static_cast<unsigned char>(i * 10));
  }
  return p;
}

// Origins are derived from the plane number (× 3, × 5), so the tests can see that records reach
// the frames.
OClipFrameRecord Rec(int plane, int mode = 0, int target = 0, int arg = 0, int32_t key = -1) {
  OClipFrameRecord r;
  r.originX = plane * 3;
  r.originY = plane * 5;
  r.plane = plane;
  r.colorKey = key;
  r.stepMode = mode;
  r.stepTarget = target;
  r.stepArg = arg;
  return r;
}

bool Load(OClip& clip, const Bytes& file) { return clip.LoadFromMemory(file.data(), file.size()); }

// ---- the file --------------------------------------------------------------

TEST(ClipFile, PlanesWithoutSequencesBecomeCornerKeyedFrames) {
  mkdir("clip_fixtures", 0755);
  // With no sequences, each plane becomes one frame. The clip takes the largest width (4) and
  // height (3) of its planes.
  Bytes file = EncodeClip({Plane(2, 3, 10), Plane(4, 1, 20)}, {});
  ASSERT_TRUE(platform::WriteFileAtomically("clip_fixtures/Two.CLP", file.data(), file.size()));
  OClip clip;
  ASSERT_TRUE(clip.LoadFromFile("clip_fixtures\\two.clp"));
  ASSERT_EQ(2u, clip.frames.size());
  EXPECT_TRUE(clip.sequences.empty());
  EXPECT_EQ(2, clip.stepCount);
  EXPECT_EQ(4, clip.width);
  EXPECT_EQ(3, clip.height);
  EXPECT_EQ(clip.frames[0], clip.currentFrame);
  // the first file row is the picture's top row; the key is the top-left colour
  const OBitmap* f = clip.frames[0];
  // Pixel 0 of shade 10 is blue 10, green 0, red 245 = 0xF5000A. Pixel (1,2) is index 5, so green
  // 5.
  EXPECT_EQ(0xF5000Au, f->PixelAt(0, 0));
  EXPECT_EQ(0xF5050Au, f->PixelAt(1, 2));
  EXPECT_EQ(0xF5000A, f->colorKey);
  EXPECT_EQ(0xEB0014, clip.frames[1]->colorKey);
  EXPECT_EQ(nullptr, f->data->mask);
  LogWatch log;
  EXPECT_FALSE(clip.LoadFromFile("clip_fixtures/none.clp"));
  // The failed load also empties the frames left by the earlier load.
  EXPECT_TRUE(log.SawError("OClip  ::LoadFromFile: can't open clip_fixtures/none.clp"));
  EXPECT_TRUE(clip.frames.empty());
}

TEST(ClipFile, MaskRowsAreTurnedBottomFirst) {
  OClip clip;
  ASSERT_TRUE(Load(clip, EncodeClip({Plane(2, 2, 1, 5)}, {})));
  const OBitmapData* d = clip.frames[0]->data;
  ASSERT_NE(nullptr, d->mask);
  // The mask holds the 2 × 2 bytes plus 3 more; the first of these extra bytes is 255. Rows are
  // reversed, so file row 1 comes first.
  EXPECT_EQ(2u * 2 + 2 + 1, d->maskSize);
  // file mask rows (top first): {0, 10}, {20, 30}
  EXPECT_EQ(20, d->mask[0]);
  EXPECT_EQ(30, d->mask[1]);
  EXPECT_EQ(0, d->mask[2]);
  EXPECT_EQ(10, d->mask[3]);
  EXPECT_EQ(255, d->mask[4]);
}

TEST(ClipFile, OneSequenceFillsTheClipItself) {
  OClip clip;
  ASSERT_TRUE(Load(clip, EncodeClip({Plane(1, 1, 1), Plane(1, 1, 2)},
                                    {{Rec(1, 2, 7, 8, 0x123456), Rec(0), Rec(1, 0, 0, 0, 0x1000000)}})));
  ASSERT_EQ(3u, clip.frames.size());
  EXPECT_TRUE(clip.sequences.empty());
  EXPECT_EQ(2, clip.frames[0]->stepMode);
  EXPECT_EQ(7, clip.frames[0]->stepTarget);
  EXPECT_EQ(8, clip.frames[0]->stepArg);
  EXPECT_EQ(0x123456, clip.frames[0]->colorKey);
  EXPECT_EQ(3, clip.frames[0]->originX);
  EXPECT_EQ(5, clip.frames[0]->originY);
  // plane 1 used twice: two bitmaps on one store
  EXPECT_EQ(clip.frames[0]->data, clip.frames[2]->data);
  EXPECT_EQ(2, clip.frames[0]->data->refCount);
  EXPECT_EQ(0xFD0002, clip.frames[2]->colorKey);  // key above 0xFFFFFF: the corner colour
}

TEST(ClipFile, SeveralSequencesBecomeSubClips) {
  OClip clip;
  // Each sequence becomes a sub-clip, the empty third one included. The clip's size is the largest
  // plane, 2 × 5.
  ASSERT_TRUE(Load(clip, EncodeClip({Plane(1, 1, 1), Plane(2, 5, 2), Plane(1, 1, 3)},
                                    {{Rec(0), Rec(1)}, {Rec(2)}, {}})));
  EXPECT_TRUE(clip.frames.empty());
  ASSERT_EQ(3u, clip.sequences.size());
  EXPECT_EQ(3, clip.sequenceCount);
  EXPECT_EQ(2u, clip.sequences[0]->frames.size());
  EXPECT_EQ(1u, clip.sequences[1]->frames.size());
  EXPECT_TRUE(clip.sequences[2]->frames.empty());
  EXPECT_EQ(&clip, clip.sequences[1]->owner);
  EXPECT_EQ(2, clip.width);
  EXPECT_EQ(5, clip.height);
  // the owner shows the frame the last sequence to gain one put there
  EXPECT_EQ(clip.sequences[1]->frames[0], clip.currentFrame);
}

TEST(ClipFile, MalformedFilesAreRefused) {
  Bytes good = EncodeClip({Plane(2, 2, 1, 4)}, {{Rec(0), Rec(0)}});
  OClip ok;
  ASSERT_TRUE(Load(ok, good));
  // Flipping bit 0x20 in any of the first 12 bytes (the magic) is refused.
  for (size_t i = 0; i < 12; ++i) {
    Bytes f = good;
    f[i] ^= 0x20;
    OClip clip;
    EXPECT_FALSE(Load(clip, f)) << "magic byte " << i;
  }
  // Every truncation is refused; frames already made stay, nothing leaks.
  for (size_t n = 0; n < good.size(); ++n) {
    Bytes f(good.begin(), good.begin() + n);
    OClip clip;
    EXPECT_FALSE(Load(clip, f)) << "prefix " << n;
  }
  auto patched = [&](size_t offset, int32_t v) {
    Bytes f = good;
    for (int i = 0; i < 4; ++i) f[offset + i] = static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i));
    return f;
  };
  // The first plane's width is at 28 and its height at 32. The first frame record starts at 60,
  // with its plane index 8 bytes in and the frame count in the 4 bytes before it.
  const size_t planeHeader = 28, firstRecord = 28 + 12 + 12 + 4 + 4;
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"plane count 1001", patched(12, 1001)},
      {"negative plane count", patched(12, -1)},
      {"negative sequences", patched(16, -2)},
      {"width 0", patched(planeHeader, 0)},
      {"width negative", patched(planeHeader, -4)},
      {"width 65536", patched(planeHeader, 65536)},
      {"height huge", patched(planeHeader + 4, 0x40000000)},
      {"plane index = count", patched(firstRecord + 8, 1)},
      {"plane index negative", patched(firstRecord + 8, -1)},
      {"negative frame count", patched(firstRecord - 4, -1)},
  };
  for (const Case& c : cases) {
    OClip clip;
    EXPECT_FALSE(Load(clip, c.file)) << c.name;
  }
}

TEST(ClipFile, PlaneCountLimit) {
  // 1000 planes are accepted; one more is refused.
  std::vector<OClipPlane> planes(1000, Plane(1, 1, 9));
  OClip clip;
  ASSERT_TRUE(Load(clip, EncodeClip(planes, {})));
  EXPECT_EQ(1000u, clip.frames.size());
  planes.push_back(Plane(1, 1, 9));
  EXPECT_FALSE(Load(clip, EncodeClip(planes, {})));
}

// ---- playing ---------------------------------------------------------------

struct Recorder : OClip {
  // Overrides the two hooks to record each event's target and arg and to count step changes.
  std::vector<std::pair<int, int>> events;
  int stepChanges = 0;
  void OnEvent(int target, int arg) override { events.emplace_back(target, arg); }
  void OnStepChanged() override { ++stepChanges; }
};

void AddFrames(OClip* clip, int n) {
  for (int i = 0; i < n; ++i) clip->AddFrame(new OBitmap(1, 1));
}

// Index of the current frame in this clip's own frames, or -1 when it is not among them.
int Step(OClip& c) {
  for (size_t i = 0; i < c.frames.size(); ++i)
    if (c.frames[i] == c.currentFrame) return static_cast<int>(i);
  return -1;
}

TEST(ClipPlay, StepsOnAfterTheDurationAndWraps) {
  OClip c;
  AddFrames(&c, 3);
  // 60 ms is not enough. 120 reaches the 100 ms step time: the clip moves on, and elapsed restarts
  // at 0 rather than 20.
  c.Update(60);
  EXPECT_EQ(0, c.currentStep);
  c.Update(60);  // 120 >= 100: next frame, the extra time is dropped
  EXPECT_EQ(1, c.currentStep);
  EXPECT_EQ(0, c.elapsed);
  EXPECT_EQ(1, Step(c));
  c.Update(100);
  c.Update(250);
  EXPECT_EQ(0, c.currentStep);  // after the last, the first
  // With a zero step duration the clip never moves on, and elapsed stays 0.
  c.stepDuration = 0;
  c.Update(1000);
  EXPECT_EQ(0, c.currentStep);
  EXPECT_EQ(0, c.elapsed);
}

TEST(ClipPlay, StopStayAndJump) {
  OClip c;
  AddFrames(&c, 3);
  // Frame 1 gets stop mode. Once playback reaches it, further updates stay there and the clip is
  // marked stopped.
  c.SetStepMode(OClip::kStepStop, 0, 0, 1, -1);
  c.Update(100);
  EXPECT_EQ(1, c.currentStep);
  for (int i = 0; i < 5; ++i) c.Update(100);
  EXPECT_EQ(1, c.currentStep);
  EXPECT_TRUE(c.stopped);

  OClip s;
  AddFrames(&s, 3);
  s.SetStepMode(OClip::kStepStay, 0, 0, 0, -1);
  s.Update(500);
  EXPECT_EQ(0, s.currentStep);
  s.SetStepMode(7, 0, 0, 0, -1);  // unknown modes stay too
  s.Update(500);
  EXPECT_EQ(0, s.currentStep);

  OClip j;
  AddFrames(&j, 3);
  // Frame 0 jumps straight to frame 2. Then frame 2 jumps to frame 1 and stops there; its 1000 has
  // no effect on the step reached.
  j.SetStepMode(OClip::kStepJump, 2, -1, 0, -1);
  j.Update(100);
  EXPECT_EQ(2, j.currentStep);
  j.SetStepMode(OClip::kStepJumpStop, 1, 1000, 2, -1);
  j.Update(100);
  EXPECT_EQ(1, j.currentStep);
  EXPECT_TRUE(j.stopped);
  j.Update(100);
  EXPECT_EQ(1, j.currentStep);
}

TEST(ClipPlay, EventsGoToTheOwnerAndPlayOn) {
  Recorder c;
  AddFrames(&c, 2);
  // Event mode calls OnEvent with target and arg, then carries on to the next frame.
  c.SetStepMode(OClip::kStepEvent, 4, 5, 0, -1);
  c.Update(100);
  ASSERT_EQ(1u, c.events.size());
  EXPECT_EQ(std::make_pair(4, 5), c.events[0]);
  EXPECT_EQ(1, c.currentStep);

  Recorder owner;
  // In a sub-clip the event reaches the owner's OnEvent. The owner's current frame and step-change
  // hook follow the sub-clip's step.
  OClip* a = owner.AddSubClip();
  AddFrames(a, 2);
  a->SetStepMode(OClip::kStepEvent, 9, 1, 0, -1);
  int before = owner.stepChanges;
  owner.Update(100);
  ASSERT_EQ(1u, owner.events.size());
  EXPECT_EQ(std::make_pair(9, 1), owner.events[0]);
  EXPECT_EQ(1, a->currentStep);
  EXPECT_EQ(a->frames[1], owner.currentFrame);
  EXPECT_GT(owner.stepChanges, before);
}

TEST(ClipPlay, JumpsAcrossTheOwnersSequences) {
  OClip owner;
  OClip* a = owner.AddSubClip();
  OClip* b = owner.AddSubClip();
  AddFrames(a, 2);
  AddFrames(b, 3);
  a->frames[1]->stepDX = 4;
  a->frames[1]->stepDY = -2;
  // The target is the frame and the arg is the sequence. The reached frame's stepDX/DY add to the
  // owner's accumX/Y. On entering b, stepCount becomes b's 3 frames.
  a->SetStepMode(OClip::kStepJump, 2, 1, 1, -1);  // from a's frame 1 to b's frame 2
  b->SetStepMode(OClip::kStepJumpStop, 0, 0, 2, -1);  // from b's frame 2 to a's frame 0, stop
  owner.GoToStep(0, 0);
  owner.Update(100);
  EXPECT_EQ(0, owner.currentSequence);
  EXPECT_EQ(1, a->currentStep);
  EXPECT_EQ(4, owner.accumX);
  EXPECT_EQ(-2, owner.accumY);
  owner.Update(100);
  EXPECT_EQ(1, owner.currentSequence);
  EXPECT_EQ(2, b->currentStep);
  EXPECT_EQ(b->frames[2], owner.currentFrame);
  EXPECT_EQ(3, owner.stepCount);
  owner.Update(100);
  EXPECT_EQ(0, owner.currentSequence);
  EXPECT_EQ(0, a->currentStep);
  EXPECT_TRUE(owner.stopped);
  // stopped for good: a jump in a stopped clip does nothing
  owner.Update(100);
  owner.Update(100);
  EXPECT_EQ(0, owner.currentSequence);
  EXPECT_EQ(0, a->currentStep);
}

TEST(ClipPlay, GoToStepAndSetStepModeBounds) {
  OClip c;
  AddFrames(&c, 3);
  // Steps outside 0 to 2 go to frame 0.
  c.GoToStep(2, -1);
  EXPECT_EQ(2, c.currentStep);
  c.GoToStep(7, -1);
  EXPECT_EQ(0, c.currentStep);
  c.GoToStep(-1, -1);
  EXPECT_EQ(0, c.currentStep);
  // Step 99 lands on the last frame, index 2.
  c.SetStepMode(1, 2, 3, 99, 0);
  EXPECT_EQ(1, c.frames[2]->stepMode);
  EXPECT_EQ(2, c.frames[2]->stepTarget);
  EXPECT_EQ(3, c.frames[2]->stepArg);

  OClip owner;
  AddFrames(owner.AddSubClip(), 2);
  AddFrames(owner.AddSubClip(), 1);
  owner.SetStepMode(4, 0, 0, 0, 9);  // sequence out of range: the first
  EXPECT_EQ(4, owner.sequences[0]->frames[0]->stepMode);
  // Sequence 5 does not exist, so sequence 0 is used. Step 1 is valid there, and stepCount is that
  // sequence's 2 frames.
  owner.GoToStep(1, 5);
  EXPECT_EQ(0, owner.currentSequence);
  EXPECT_EQ(1, owner.currentStep);
  EXPECT_EQ(2, owner.stepCount);

  OClip empty;
  // With no frames or sequences, none of these calls does anything and currentFrame stays null.
  empty.GoToStep(3, 3);
  empty.Update(1000);
  empty.SetStepMode(1, 1, 1, 1, 1);
  EXPECT_EQ(nullptr, empty.currentFrame);
}

TEST(ClipPlay, FramesAndSequencesExcludeEachOther) {
  OClip c;
  AddFrames(&c, 2);
  // AddSubClip drops the clip's frames. A frame added to the sub-clip becomes the owner's current
  // frame. AddFrame on the owner then drops the sub-clips, takes its width from the new frame, and
  // ignores null.
  OClip* s = c.AddSubClip();
  EXPECT_TRUE(c.frames.empty());
  AddFrames(s, 1);
  EXPECT_EQ(s->frames[0], c.currentFrame);
  c.AddFrame(new OBitmap(3, 4));
  EXPECT_TRUE(c.sequences.empty());
  EXPECT_EQ(1u, c.frames.size());
  EXPECT_EQ(3, c.width);
  c.AddFrame(nullptr);
  EXPECT_EQ(1u, c.frames.size());
}

TEST(ClipPlay, CopySharesPixelsAndKeepsStructure) {
  OClip src;
  ASSERT_TRUE(Load(src, EncodeClip({Plane(1, 1, 1), Plane(2, 2, 2)},
                                   {{Rec(0, 1, 2, 3), Rec(1)}, {Rec(1, 5, 6, 7)}})));
  // The copy builds new sub-clips owned by itself and copies each frame's step record. The frames
  // still share pixel stores with the source.
  OClip copy(src);
  ASSERT_EQ(2u, copy.sequences.size());
  EXPECT_EQ(&copy, copy.sequences[0]->owner);
  EXPECT_EQ(src.sequences[0]->frames[0]->data, copy.sequences[0]->frames[0]->data);
  EXPECT_EQ(1, copy.sequences[0]->frames[0]->stepMode);
  EXPECT_EQ(7, copy.sequences[1]->frames[0]->stepArg);
  EXPECT_EQ(2, copy.stepCount);
  EXPECT_EQ(copy.sequences[0]->frames[0], copy.currentFrame);
  EXPECT_EQ(2, copy.width);
  copy.CopyFrom(&copy);  // copying itself changes nothing
  EXPECT_EQ(2u, copy.sequences.size());
  OClip flat;
  AddFrames(&flat, 2);
  // Assigning a flat clip replaces the sub-clips with frames and points currentFrame at the first
  // one.
  copy = flat;
  EXPECT_TRUE(copy.sequences.empty());
  EXPECT_EQ(2u, copy.frames.size());
  EXPECT_EQ(copy.frames[0], copy.currentFrame);
}

}  // namespace

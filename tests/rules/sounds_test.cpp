// Sound, music and the visual factory of the rules.
#include <gtest/gtest.h>

#include "game/rules/gseams.h"
#include "game/rules/gsounds.h"
#include "support/rules_fakes.h"

using rules_fakes::FakeBubbleVisual;
using rules_fakes::RulesFakes;

// While gDemoActive is set, only calls whose second argument is true reach the sound output, so 4
// is dropped and 3 and 5 play.
TEST(PlayGameSound, DemoPlaysOnlyForcedSounds) {
  RulesFakes f;
  PlayGameSound(3, false);
  gDemoActive = true;
  PlayGameSound(4, false);
  PlayGameSound(5, true);
  // gDemoActive is a global, so it is cleared again before the check to keep later tests out of
  // demo mode.
  gDemoActive = false;
  EXPECT_EQ(f.sound.played, (std::vector<int>{3, 5}));
  EXPECT_EQ(f.sound.loops, 0);
}

// With gSoundOutput null, even a forced sound is dropped and nothing is recorded.
TEST(PlayGameSound, NothingWithoutBank) {
  RulesFakes f;
  gSoundOutput = nullptr;
  PlayGameSound(3, true);  // must not crash
  EXPECT_TRUE(f.sound.played.empty());
}

// One row per call sequence: music switch, whether the piece still plays
// before the call, the track asked for -> the player's calls and the track
// remembered.
struct MusicCase {
  const char* name;
  int musicOption;
  // The track currently remembered as playing.
  int startTrack;      // gCurrentMusic before the call
  bool playing;        // the player reports a playing piece
  int track;           // asked for
  std::vector<std::string> calls;
  int remembered;
};

class PlayGameMusicTable : public ::testing::TestWithParam<MusicCase> {};

TEST_P(PlayGameMusicTable, Switches) {
  const MusicCase& c = GetParam();
  RulesFakes f;
  f.shell.options["iMusic"] = c.musicOption;
  gCurrentMusic = c.startTrack;
  f.music.playing = c.playing;
  PlayGameMusic(c.track);
  EXPECT_EQ(f.music.calls, c.calls);
  EXPECT_EQ(gCurrentMusic, c.remembered);
}

// Rules traced from the rows: a track from 1 to 6 plays piece track - 1 after a Stop, so 3 gives
// Play 2 and 6 gives Play 5. Track 7 restarts the remembered piece if it has ended, and only stops
// when none is remembered. 0, 9 and -1 stop and store 0. A piece already playing is left alone,
// and with iMusic 0 the player is only stopped while the track asked for is still stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayGameMusicTable,
    ::testing::Values(
        MusicCase{"LastTrackBeforeAnyIsSilence", 1, 0, false, 7, {"Stop"}, 0},
        MusicCase{"NewPiece", 1, 0, false, 3, {"Stop", "Play 2"}, 3},
        MusicCase{"SamePiecePlayingNotRestarted", 1, 3, true, 3, {}, 3},
        MusicCase{"SamePieceEndedRestarts", 1, 3, false, 3, {"Stop", "Play 2"}, 3},
        MusicCase{"LastTrackRestartsEndedPiece", 1, 4, false, 7, {"Stop", "Play 3"}, 4},
        MusicCase{"LastTrackPlayingUnchanged", 1, 4, true, 7, {}, 4},
        MusicCase{"MusicOffStopsAndRemembers", 0, 1, true, 3, {"Stop"}, 3},
        MusicCase{"SilenceStops", 1, 2, true, 0, {"Stop"}, 0},
        MusicCase{"LastPiece", 1, 0, false, 6, {"Stop", "Play 5"}, 6},
        MusicCase{"UnknownTrackIsSilence", 1, 2, true, 9, {"Stop"}, 0},
        MusicCase{"NegativeTrackIsSilence", 1, 2, true, -1, {"Stop"}, 0}),
    [](const ::testing::TestParamInfo<MusicCase>& i) { return std::string(i.param.name); });

// The call with music off stores track 3, so turning music on and asking for 7 starts Play 2.
TEST(PlayGameMusic, MusicOffThenLastTrackStartsRememberedPiece) {
  RulesFakes f;
  f.shell.options["iMusic"] = 0;
  PlayGameMusic(3);
  EXPECT_EQ(f.music.calls, (std::vector<std::string>{"Stop"}));
  f.shell.options["iMusic"] = 1;
  PlayGameMusic(7);
  EXPECT_EQ(f.music.calls, (std::vector<std::string>{"Stop", "Stop", "Play 2"}));
}

// With no player the call returns before gCurrentMusic is touched.
TEST(PlayGameMusic, NothingWithoutPlayer) {
  RulesFakes f;
  gMusicOutput = nullptr;
  gCurrentMusic = 2;
  PlayGameMusic(4);
  EXPECT_EQ(gCurrentMusic, 2);
}

TEST(CreateVisualBubble, MakesTheClassOfTheKind) {
  RulesFakes f;
  // Kinds 0 to 10 each get a fake visual of their own class, created once with colour 4 and no
  // scale source; 11 and -1 give null.
  for (int kind = 0; kind <= 10; ++kind) {
    std::unique_ptr<GBubbleVisual> v(CreateVisualBubble(4, kind));
    ASSERT_NE(v, nullptr) << kind;
    auto* fake = static_cast<FakeBubbleVisual*>(v.get());
    EXPECT_EQ(fake->visualClass, kind);
    EXPECT_EQ(fake->m_kind, kind);
    EXPECT_EQ(fake->creates, 1);
    EXPECT_EQ(fake->colour, 4);
    EXPECT_EQ(fake->scaleSource, nullptr);
  }
  EXPECT_EQ(CreateVisualBubble(4, 11), nullptr);
  EXPECT_EQ(CreateVisualBubble(4, -1), nullptr);
  // Every visual was deleted through unique_ptr, so none remains in the factory's live list.
  EXPECT_TRUE(f.factory.live.empty());
}

// Headless visuals end a burst at the next update, keep kRest, and give null for kind 12.
TEST(HeadlessVisuals, AnimationsEndAtNextUpdate) {
  std::unique_ptr<GBubbleVisual> v(HeadlessVisualFactory().NewBubbleVisual(0));
  v->Create(1, nullptr);
  v->SetState(GBubbleVisual::kBurst);
  EXPECT_EQ(v->m_state, GBubbleVisual::kBurst);
  v->Update(5.0);
  EXPECT_EQ(v->m_state, GBubbleVisual::kEnded);
  v->SetState(GBubbleVisual::kRest);
  v->Update(5.0);
  EXPECT_EQ(v->m_state, GBubbleVisual::kRest);
  EXPECT_EQ(HeadlessVisualFactory().NewBubbleVisual(12), nullptr);

  std::unique_ptr<GGunVisual> gun(HeadlessVisualFactory().NewGunVisual());
  gun->Create();
  gun->Throw(2, 0);
  EXPECT_EQ(gun->state, 2);
  // A gun ends its throw only after it has been made visible, while Advance ends it at once.
  gun->Update(5.0);  // a hidden gun does not animate
  EXPECT_EQ(gun->state, 2);
  gun->SetVisible(true);
  gun->Update(5.0);
  EXPECT_EQ(gun->state, GGunVisual::kThrowEnded);
  gun->Throw(3, 0);
  gun->Advance();  // the next bubble moves in at once
  EXPECT_EQ(gun->state, GGunVisual::kThrowEnded);
}

// At real pace kind 11's kAppearNew lasts 1800 ms, and kind 0's kFall lasts 400 ms; asking kind 11
// to burst gives kFall instead.
TEST(FakeVisuals, RealPaceEndsAfterTheDurations) {
  RulesFakes f(rules_fakes::Pace::kReal);
  std::unique_ptr<GBubbleVisual> rock(f.factory.NewBubbleVisual(11));
  rock->SetState(GBubbleVisual::kAppearNew);
  rock->Update(1799.0);
  EXPECT_EQ(rock->m_state, GBubbleVisual::kAppearNew);
  rock->Update(1.0);
  EXPECT_EQ(rock->m_state, GBubbleVisual::kEnded);
  rock->SetState(GBubbleVisual::kBurst);  // a rock falls away instead
  EXPECT_EQ(rock->m_state, GBubbleVisual::kFall);
  std::unique_ptr<GBubbleVisual> b(f.factory.NewBubbleVisual(0));
  b->SetState(GBubbleVisual::kFall);
  b->Update(399.0);
  EXPECT_EQ(b->m_state, GBubbleVisual::kFall);
  b->Update(1.0);
  EXPECT_EQ(b->m_state, GBubbleVisual::kEnded);
}

// A timed caption vanishes at once unless captionsStay is set, and ShowCaption is ignored and not
// recorded while another caption is up.
TEST(FakeScene, CaptionsComeAndGo) {
  rules_fakes::FakeScene scene;
  scene.ShowCaption("LEVEL 1", 3500, 0);
  EXPECT_FALSE(scene.IsCaptionShown());  // its time runs out at once
  scene.ShowCaptionNow("GAME OVER!", 0);
  EXPECT_TRUE(scene.IsCaptionShown());
  EXPECT_TRUE(scene.IsCaptionHeld());
  scene.ShowCaption("ignored", 3500, 0);
  scene.FadeCaption();
  EXPECT_FALSE(scene.IsCaptionShown());
  EXPECT_EQ(scene.captions, (std::vector<std::string>{"LEVEL 1", "GAME OVER!"}));

  scene.captionsStay = true;
  scene.ShowCaption("LEVEL 2", 3500, 0);
  scene.ShowCaption("LEVEL 3", 3500, 0);  // one is up: nothing changes
  EXPECT_TRUE(scene.IsCaptionShown());
  EXPECT_FALSE(scene.IsCaptionHeld());
  scene.ExpireCaption();
  EXPECT_FALSE(scene.IsCaptionShown());
  EXPECT_EQ(scene.captions.back(), "LEVEL 2");
}

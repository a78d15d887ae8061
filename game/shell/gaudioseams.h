// The game rules reach the audio through two small interfaces; these
// adapters put the sound bank and the music player behind them. They belong
// to the shell, which wires the rules to the audio: it makes them once the
// audio is loaded, installs them as gSoundOutput and gMusicOutput, and clears
// those pointers before the manager goes away. The audio library itself
// knows nothing of the rules.
#pragma once

#include "audio/omusicplayer.h"
#include "audio/osoundbank.h"
#include "game/rules/gseams.h"

class OGameSoundOutput : public GSoundOutput {
 public:
  explicit OGameSoundOutput(OSoundBank* bank) : bank_(bank) {}
  // Effects never loop and a playing effect goes on, whatever is asked.
  void Play(int id, bool) override {
    if (bank_) bank_->Play(id, false);
  }

 private:
  OSoundBank* bank_;
};

class OGameMusicOutput : public GMusicOutput {
 public:
  explicit OGameMusicOutput(OMusicPlayer* player) : player_(player) {}
  void Play(int piece) override {
    if (player_) player_->Play(piece);
  }
  void Stop() override {
    if (player_) player_->Stop();
  }
  bool IsPlaying() override { return player_ && player_->IsPlaying(); }

 private:
  OMusicPlayer* player_;
};

// One sound effect: a whole WAV file in one static buffer of the output
// device, filled once from the mapped file, which stays mapped so that a
// lost buffer can be filled again (its pages are let go after each fill).
#pragma once

#include "audio/oaudiodevice.h"
#include "audio/omappedfile.h"

class OSound {
 public:
  explicit OSound(OAudioDevice* device) : device(device) {}
  ~OSound();
  OSound(const OSound&) = delete;
  OSound& operator=(const OSound&) = delete;

  // Maps the file and creates a buffer of its format and data length; true
  // only when the buffer was created.
  bool Load(const char* path);
  // Copies the samples into the buffer. True in every case: when the buffer
  // cannot be locked nothing is copied.
  bool Fill();
  // Restores and refills a lost buffer, rewinds when asked, and plays once.
  // A sound that is playing goes on from where it is.
  void Play(bool rewind);
  // 0..10000, as attenuation 2000 x log10(v / 10000).
  void SetVolume(int volume);
  // -10000 .. 10000.
  void SetPan(int pan);
  bool IsPlaying();

  OMappedFile file;
  OAudioBuffer* buffer = nullptr;  // owned
  OAudioDevice* device = nullptr;  // not owned
};

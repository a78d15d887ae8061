/*
 * Loads one effect into a device buffer sized to the file's data, fills it from the mapped file,
 * and plays, pans and attenuates it; Play refills the buffer from the file, which stays mapped,
 * when the device reports the buffer lost.
 */
#include "audio/osound.h"

#include "foundation/olog.h"

OSound::~OSound() {
  file.Close();
  delete buffer;
  buffer = nullptr;
}

bool OSound::Load(const char* path) {
  if (!file.Open(path)) {
    if (file.refused) gLog.Write("Sound file %s is damaged", path);
    return false;
  }
  // The file is opened before the device is checked, so a damaged file is logged even when there
  // is no device to make a buffer on.
  if (!device) return false;
  OWaveFormat format = file.Format();
  OBufferDesc desc;
  desc.flags = kBufferCtrlPan | kBufferCtrlVolume;
  desc.bytes = file.GetSize();
  desc.format = &format;
  // Deleting the old buffer first lets Load be called again on the same sound without leaking it.
  delete buffer;
  buffer = nullptr;
  if (device->CreateSoundBuffer(desc, &buffer) == kAudioOk) return true;
  gLog.Write("Sound file %s cannot be played", path);
  return false;
}

bool OSound::Fill() {
  if (!buffer) return true;
  // Rewinding makes every fill, including a refill after a lost buffer, copy from the first
  // sample.
  file.Rewind();
  void* part1 = nullptr;
  void* part2 = nullptr;
  uint32_t bytes1 = 0, bytes2 = 0;
  // The buffer holds whole frames; a trailing partial frame is left out.
  uint32_t length = buffer->Size();
  if (length == 0) return true;
  if (AudioSucceeded(buffer->Lock(0, length, &part1, &bytes1, &part2, &bytes2))) {
    file.Read(static_cast<unsigned char*>(part1), bytes1);
    buffer->Unlock(part1, bytes1, part2, bytes2);
  }
  // The buffer holds the samples now; the file's pages need not stay in
  // memory beside them.
  file.ReleasePages();
  return true;
}

void OSound::Play(bool rewind) {
  if (!buffer) return;
  uint32_t status = 0;
  buffer->GetStatus(&status);
  if (status & kBufferLost) {
    buffer->Restore();
    Fill();
  }
  if (rewind) buffer->SetCurrentPosition(0);
  buffer->Play(0, 0, 0);
}

void OSound::SetVolume(int volume) {
  if (buffer) buffer->SetVolume(EffectAttenuation(volume));
}

void OSound::SetPan(int pan) {
  if (buffer) buffer->SetPan(pan);
}

bool OSound::IsPlaying() {
  if (!buffer) return false;
  uint32_t status = 0;
  buffer->GetStatus(&status);
  return (status & kBufferPlaying) != 0;
}

// WAV reader on arbitrary bytes: the file is mapped and its chunks walked,
// loaded into a buffer of a mixer without output, read in odd pieces and
// played to its end.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/oaudiodevice.h"
#include "audio/omappedfile.h"
#include "audio/osound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz_wav_" + std::to_string(getpid()) + ".wav";
  static std::unique_ptr<OAudioDevice> device(OAudioDevice::CreateDetached(2, 22050, 16));
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  OMappedFile file;
  if (file.Open(path.c_str())) {
    unsigned char piece[37];
    for (int i = 0; i < 4 && file.Read(piece, sizeof(piece)) > 0; ++i) {
    }
    file.Rewind();
    volatile uint32_t n = file.GetSize();
    (void)n;
  }
  OSound sound(device.get());
  if (sound.Load(path.c_str()) && sound.Fill()) {
    sound.SetVolume(5000);
    sound.SetPan(-3000);
    sound.Play(false);
    std::vector<int16_t> out(2 * 512);
    for (int i = 0; i < 8 && sound.IsPlaying(); ++i) device->Mix(out.data(), 512);
    device->LoseBuffers();
    sound.Play(true);
    device->Mix(out.data(), 64);
  }
  return 0;
}

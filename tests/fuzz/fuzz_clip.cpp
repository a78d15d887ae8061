// Clip file reader on arbitrary bytes, then a little playing and copying.
#include <cstddef>
#include <cstdint>

#include "scene/oclip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OClip clip;
  clip.LoadFromMemory(data, size);
  for (int i = 0; i < 8; ++i) clip.Update(60);
  clip.GoToStep(1, 1);
  OClip copy(clip);
  for (int i = 0; i < 8; ++i) copy.Update(100);
  if (copy.currentFrame) copy.currentFrame->ColorKeyToAlpha(-1);
  return 0;
}

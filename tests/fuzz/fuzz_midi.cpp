// Standard MIDI file check on arbitrary bytes, with the events merged.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/omidifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OMidiFileInfo info;
  std::vector<OMidiEvent> events;
  if (ReadMidiFileInfo(data, size, &info, &events)) {
    uint32_t last = 0;
    for (const OMidiEvent& e : events) {
      if (e.tick < last) __builtin_trap();  // merged in time order
      last = e.tick;
    }
    if (last > info.lengthTicks) __builtin_trap();
  }
  return 0;
}

// Checks the structure of a standard MIDI file before it is handed to the
// synthesiser's sequencer: header, track chunks and every event stay inside
// the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct OMidiFileInfo {
  int format = 0;        // 0 or 1
  int tracks = 0;        // track chunks read
  int ticksPerBeat = 0;  // 0 for time-code divisions
  uint32_t lengthTicks = 0;  // the latest event or track end of any track
  int smpteFrames = 0;       // time-code divisions: frames a second
  int ticksPerFrame = 0;     // and ticks a frame
};

// One timed event of the piece: a channel message, or a tempo change
// (status 0xFF, tempo in microseconds a beat).
struct OMidiEvent {
  uint32_t tick = 0;
  uint8_t status = 0;
  uint8_t data1 = 0;
  uint8_t data2 = 0;
  uint32_t tempo = 0;
};

// True for a well-formed format 0 or 1 file with at least one track. With
// events, every channel message and tempo change of every track, merged in
// time order (ties keep the order of the tracks).
bool ReadMidiFileInfo(const unsigned char* data, size_t size, OMidiFileInfo* info,
                      std::vector<OMidiEvent>* events = nullptr);

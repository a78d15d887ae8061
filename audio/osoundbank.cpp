/*
 * Keeps a packed table of effects that is searched by id: Load rebuilds it from numbered files,
 * Add and Remove keep it packed, and Play sets each sound's volume and pan from the bank's
 * settings just before playing it.
 */
#include "audio/osoundbank.h"

#include <cstdio>
#include <cstring>

#include "audio/osound.h"

OSoundBank::OSoundBank(OAudioDevice* device, void* window, const char* folder)
    : window(window), device(device) {
  std::snprintf(this->folder, sizeof(this->folder), "%s", folder ? folder : "WAV\\");
}

void OSoundBank::Clear() {
  if (table) {
    for (int i = 0; i < count; ++i) delete table[i].sound;
    delete[] table;
  }
  table = nullptr;
  count = 0;
}

void OSoundBank::Load(int count) {
  Clear();
  table = new Entry[kMaxEntries]();
  char path[kMaxFolder + 32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(path, sizeof(path), "%s%d.wav", folder, i);
    Add(i, path);
  }
}

bool OSoundBank::Add(int id, const char* path) {
  if (id < 0) return false;
  // Adding before any Load starts an empty table.
  if (!table) table = new Entry[kMaxEntries]();
  // Removing first lets an existing id be replaced even when the table is full, because the
  // removal frees a slot.
  Remove(id);
  if (count >= kMaxEntries) return false;
  Entry& e = table[count];
  e.id = id;
  e.pan = 0;
  e.volumePercent = 100;
  e.sound = CreateSound(path);
  if (!e.sound) return false;
  ++count;
  return true;
}

void OSoundBank::Remove(int id) {
  if (id < 0) return;
  int at = Find(id);
  if (at < 0) return;
  delete table[at].sound;
  table[at].sound = nullptr;
  --count;
  // The last entry moves into the gap, so any index Find returned before a Remove may point
  // elsewhere after it.
  table[at] = table[count];
  table[count].sound = nullptr;
}

int OSoundBank::Find(int id) const {
  for (int i = 0; i < count; ++i)
    if (table[i].id == id) return i;
  return -1;
}

OSound* OSoundBank::CreateSound(const char* path) {
  OSound* sound = new OSound(device);
  if (!sound->Load(path) || !sound->Fill()) {
    delete sound;
    return nullptr;
  }
  return sound;
}

void OSoundBank::Play(int id, bool rewind) {
  if (!enabled) return;
  int at = Find(id);
  if (at < 0 || !device) return;
  Entry& e = table[at];
  if (!e.sound) return;
  // Volume is set at each play: with masterVolume 8000 and volumePercent 50 the sound gets 8000 *
  // 50 / 100 = 4000.
  e.sound->SetVolume(masterVolume * e.volumePercent / 100);
  e.sound->SetPan(e.pan);
  e.sound->Play(rewind);
}

void OSoundBank::SetVolume(int volume) {
  if (volume < 0 || volume > 10000) return;
  masterVolume = volume;
  for (int i = 0; i < count; ++i) {
    OSound* s = table[i].sound;
    // Sounds that are not playing are left alone; Play gives them the new volume when they next
    // start.
    if (s && s->IsPlaying()) s->SetVolume(masterVolume * table[i].volumePercent / 100);
  }
}

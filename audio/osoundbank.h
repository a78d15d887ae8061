// The numbered sound effects: up to 256 entries, each an id (not an index:
// the table is searched by id), a pan, a volume percent and its sound. The
// entries are packed; removing one moves the last entry into its slot.
#pragma once

#include "audio/oaudiodevice.h"

class OSound;

class OSoundBank {
 public:
  enum { kMaxEntries = 256, kMaxFolder = 1023 };

  struct Entry {
    int id;
    int pan;
    int volumePercent;
    OSound* sound;  // owned
  };

  // folder: the prefix of every file name (at most 1023 characters kept);
  // "WAV\" when null.
  OSoundBank(OAudioDevice* device, void* window, const char* folder);
  ~OSoundBank() { Clear(); }
  OSoundBank(const OSoundBank&) = delete;
  OSoundBank& operator=(const OSoundBank&) = delete;

  // Empties the table and adds the effects 0..count-1 from "<folder><i>.wav";
  // an effect that cannot be loaded is absent.
  void Load(int count);
  // Adds (or replaces) the effect id from the file; false for a negative
  // id, a full table or a file that cannot be loaded.
  bool Add(int id, const char* path);
  void Remove(int id);
  // Index of the entry with the id, or -1.
  int Find(int id) const;
  // A new sound loaded and filled from the file, or null.
  OSound* CreateSound(const char* path);
  // Plays the effect once at the bank's volume; nothing while disabled, for
  // an absent id or without a device. A sound that is playing goes on
  // unless rewind is set.
  void Play(int id, bool rewind);
  // 0..10000 (others are ignored); sounds playing take it at once.
  void SetVolume(int volume);
  void SetEnabled(bool on) { enabled = on; }
  void Clear();

  int Count() const { return count; }
  const Entry& EntryAt(int index) const { return table[index]; }

  char folder[kMaxFolder + 1] = {};
  void* window = nullptr;
  OAudioDevice* device = nullptr;  // not owned
  int masterVolume = 10000;
  bool enabled = true;
  Entry* table = nullptr;  // kMaxEntries entries once loaded
  int count = 0;
};

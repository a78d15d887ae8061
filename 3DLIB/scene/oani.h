// Keyframe animations. Each animation holds key times on a normalised time
// line (0 to 1) and one key value per key time, and writes the interpolated
// value straight into a target owned by a model: the position column of its
// matrix (OAniVector), the rotation part (OAniRotate), the scale
// (OAniScale) or chosen vectors of its vertex or normal array
// (OAniVectorArray).
//
// Key arrays are shared between copies of an animation through ORefPtr; each
// array carries its element count next to it, and Apply never reads a key or
// writes a target vector outside those counts.
#pragma once

#include <cstdio>

#include "foundation/orefptr.h"
#include "scene/maths/omath.h"

class OChunkReader;
class OChunkWriter;

inline float Sqr(float x) { return x * x; }

class OAni {
 public:
  OAni();
  OAni(const OAni&) = default;
  OAni& operator=(const OAni&) = default;

  // Chunk 37 inside the kind's own chunk: duration, disabled, key times.
  virtual int Save(OChunkWriter* writer, const char* name);
  virtual int Load(OChunkReader* reader, int index);
  virtual ~OAni();
  // Playback range 0..1, no key times; the kinds drop their keys and target.
  virtual void Reset();
  virtual void Dump(FILE* file);
  virtual void Advance(float dtMs);
  // Shows the pose of the current key pair and fraction.
  virtual void Apply();
  virtual void Play(float from, float to);
  virtual void Rewind();
  virtual void GoToKey(int index);
  virtual void GoToFirstKey();
  virtual void GoToNextKey();
  virtual void GoToPreviousKey();
  virtual void FindKey();
  virtual void TransformKeys(const OMatrix& m);
  // A copy sharing the key data (target included); the caller owns it.
  virtual OAni* Clone() const = 0;
  // True when every key array holds keyCount entries (and the kind's own
  // arrays are consistent); Apply of an inconsistent animation does nothing.
  virtual bool KeysConsistent() const;

  // Reset, then the new key times (an empty array gives no keys), then Play (0, -1).
  void SetKeyTimes(int count, ORefPtr<float[]> times);
  bool IsFinished() const { return finished != 0; }

  float duration;
  float position;
  float fraction;
  int keyIndex;
  int disabled;
  int finished;
  int keyCount;
  ORefPtr<float[]> keyTimes;
  float playFrom;
  float playTo;
  float time;

 protected:
  // The base fields of Save and Load (inside the kind's chunk).
  int SaveBase(OChunkWriter* writer, const char* name);
  int LoadBase(OChunkReader* reader, int index);
  void DumpBase(FILE* file);
  // keyIndex lies inside 1 .. keyCount - 1 and the times are there.
  bool HasKeyPair() const;
};

// The target and the one key array most kinds share; the key array holds
// keysSize values, keyCount of them in a consistent animation.
template <class Target, class Key>
class OAniKeyed : public OAni {
 public:
  void Reset() override {
    OAni::Reset();
    keys.Release();
    keysSize = 0;
    target = nullptr;
  }
  bool KeysConsistent() const override {
    return OAni::KeysConsistent() && (keyCount == 0 || (keys && keysSize == keyCount));
  }

  void SetTarget(Target* t) { target = t; }
  void SetKeys(int count, ORefPtr<Key[]> values) {
    keys = values;
    keysSize = keys ? count : 0;
  }

  Target* target = nullptr;
  ORefPtr<Key[]> keys;
  int keysSize = 0;
};

// Moves a point: in a model the position column of its matrix.
class OAniVector : public OAniKeyed<float, OVector3> {
 public:
  OAniVector();
  int Save(OChunkWriter* writer, const char* name) override;
  int Load(OChunkReader* reader, int index) override;
  ~OAniVector() override;
  void Dump(FILE* file) override;
  void Apply() override;
  void TransformKeys(const OMatrix& m) override;
  OAni* Clone() const override;
};

// Turns the 3x3 part of a matrix by slerp between quaternion keys.
class OAniRotate : public OAniKeyed<OMatrix, OQuaternion> {
 public:
  OAniRotate();
  int Save(OChunkWriter* writer, const char* name) override;
  int Load(OChunkReader* reader, int index) override;
  ~OAniRotate() override;
  void Dump(FILE* file) override;
  void Apply() override;
  void TransformKeys(const OMatrix& m) override;
  OAni* Clone() const override;
};

// Scales a matrix; with rotation keys also turns it (and clears its position).
class OAniScale : public OAniKeyed<OMatrix, OVector3> {
 public:
  OAniScale();
  int Save(OChunkWriter* writer, const char* name) override;
  int Load(OChunkReader* reader, int index) override;
  ~OAniScale() override;
  void Reset() override;
  void Dump(FILE* file) override;
  void Apply() override;
  OAni* Clone() const override;
  bool KeysConsistent() const override;

  void SetRotationKeys(int count, ORefPtr<OQuaternion[]> values) {
    rotationKeys = values;
    rotationKeysSize = rotationKeys ? count : 0;
  }

  ORefPtr<OQuaternion[]> rotationKeys;
  int rotationKeysSize;
};

// Moves chosen vectors of a vector array (a model's vertices or normals).
class OAniVectorArray : public OAni {
 public:
  OAniVectorArray();
  int Save(OChunkWriter* writer, const char* name) override;
  int Load(OChunkReader* reader, int index) override;
  ~OAniVectorArray() override;
  void Reset() override;
  void Dump(FILE* file) override;
  void Apply() override;
  OAni* Clone() const override;
  bool KeysConsistent() const override;

  // The target array and its number of vectors; indices at or past it are
  // never written.
  void SetTarget(OVector3* vectors, int count) {
    target = vectors;
    targetCount = vectors ? count : 0;
  }
  void SetIndices(int count, ORefPtr<int[]> values) {
    indices = values;
    indexCount = indices ? count : 0;
  }
  // count vectors: keyCount x indexCount of them for a consistent animation.
  void SetFrames(int count, ORefPtr<OVector3[]> values) {
    frames = values;
    framesSize = frames ? count : 0;
  }
  // True when every index lies inside a target of count vectors.
  bool IndicesBelow(int count) const;

  OVector3* target;
  int targetCount;
  ORefPtr<int[]> indices;
  int indexCount;
  ORefPtr<OVector3[]> frames;
  int framesSize;
};

// Texture-coordinate animation: known to the model code by its kind only.
class OAniTexCoord : public OAni {
 public:
  OAniTexCoord();
  ~OAniTexCoord() override;
  OAni* Clone() const override;
};

/*
 * Plays and stores keyframe animations. Advance turns elapsed time into a position on the key time
 * line, wraps it into time, lets FindKey choose the key pair around it, derives the fraction
 * between the two keys and calls the kind's Apply, which writes the interpolated value into its
 * target. Play sets the range that Advance runs through, and the GoToKey family jumps straight to
 * a key's pose. Each kind saves its own chunk with the base chunk nested inside it. Every Load
 * starts from Reset, so fields missing from the file keep the reset values.
 */
#include "scene/oani.h"

#include <cfloat>
#include <cmath>

#include "foundation/ochunk.h"

namespace {

// Reads the current field's n elements into a new array; empty on a short read.
template <class T>
ORefPtr<T[]> ReadArray(OChunkReader* reader, int n, int elementSize) {
  // A count of zero or less, or a short read, yields an empty pointer, and the callers here then
  // store no keys.
  if (n <= 0) return ORefPtr<T[]>();
  ORefPtr<T[]> out(new T[static_cast<size_t>(n)]());
  if (reader->ReadField(out.Get(), n, elementSize) != n) return ORefPtr<T[]>();
  return out;
}

// The slerp between key k - 1 and key k.
OQuaternion SlerpKeys(const OQuaternion* keys, int k, float f) {
  // k must be at least 1; HasKeyPair and the size checks in each Apply keep keys[k - 1] and
  // keys[k] inside the array.
  return OQuaternion::Slerp(keys[k - 1], keys[k], f);
}

OVector3 LerpKeys(const OVector3* keys, int k, float f) {
  // Linear blend: with f = 0.25 between (0, 0, 0) and (4, 0, 0) the result is (1, 0, 0).
  return keys[k - 1] + f * (keys[k] - keys[k - 1]);
}

}  // namespace

// ---------------------------------------------------------------- OAni

OAni::OAni()
    : duration(1.0f),
      position(0.0f),
      fraction(0.0f),
      keyIndex(0),
      disabled(0),
      finished(0),
      keyCount(0),
      playFrom(0.0f),
      playTo(0.0f),
      time(0.0f) {
  // There are no keys yet, so this Advance marks the animation finished; SetKeyTimes plays it
  // again once keys exist.
  Play(0.0f, -1.0f);
}

OAni::~OAni() = default;

void OAni::Reset() {
  // Reset leaves position, time and finished as they are; Play or Rewind set them again.
  playFrom = 0.0f;
  playTo = 1.0f;
  keyTimes.Release();
  keyCount = 0;
}

void OAni::SetKeyTimes(int count, ORefPtr<float[]> times) {
  // Reset is virtual, so in a keyed kind it also drops the value keys and the target; set the key
  // times before SetKeys and SetTarget.
  Reset();
  // A null array or a count of zero or less leaves no keys, and the Play below then marks the
  // animation finished.
  keyCount = times && count > 0 ? count : 0;
  if (keyCount) keyTimes = times;
  Play(0.0f, -1.0f);
}

bool OAni::KeysConsistent() const { return keyCount == 0 || keyTimes; }

bool OAni::HasKeyPair() const {
  // The pair is keys keyIndex - 1 and keyIndex, and both must lie inside the key times.
  return keyTimes && keyCount >= 2 && keyIndex >= 1 && keyIndex < keyCount;
}

void OAni::Apply() {}

void OAni::Rewind() {
  // finished stays set and no pose is applied, so a finished animation needs Play to run again.
  position = playFrom;
  time = 0.0f;
  fraction = 0.0f;
}

void OAni::FindKey() {
  int k = 0;
  while (k < keyCount && keyTimes[k] < time) ++k;
  // A time at or before the first key, or past the last, uses the first pair, so keyIndex stays
  // inside 1 .. keyCount - 1 whenever there are two keys or more.
  keyIndex = (k == 0 || k >= keyCount) ? 1 : k;
}

void OAni::Advance(float dtMs) {
  if (finished || disabled) return;
  // An animation that cannot move (no key pair, or no length in time) is done.
  if (keyCount < 2 || !keyTimes || !(duration > 0.0f)) {
    finished = 1;
    return;
  }
  // One step is capped at 20000, so a long stall cannot jump far along the time line.
  if (dtMs > 20000.0f) dtMs = 20000.0f;
  // A positive duration below one becomes 1, so one step never moves more than dtMs along the time
  // line.
  if (duration < 0.9999999f) duration = 1.0f;
  // The range check comes before the step, so the last step may pass playTo; finished is set on
  // the following call.
  if (position <= playTo) {
    position += dtMs / duration;
    // Wraps the position into the key time line: position 1.25 gives a time of about 0.25, and
    // position 0.5 stays 0.5.
    time = std::fmod(position, 1.000001f);
    FindKey();
    const int k = keyIndex;
    // With times {0, 0.5, 1} and time 0.3 the pair is 1 and f = (0.3 - 0) / (0.5 - 0) = 0.6. Two
    // equal key times divide by zero, and the check below turns that into 0.
    float f = (time - keyTimes[k - 1]) / (keyTimes[k] - keyTimes[k - 1]);
    if (!(f >= 0.0f && f <= 1.0f)) f = 0.0f;  // below 0, above 1 or not a number
    fraction = f;
    Apply();
  } else {
    finished = 1;
  }
}

void OAni::Play(float from, float to) {
  finished = 0;
  // A negative start only clears finished; the range and the position stay as they were.
  if (from < 0.0f) return;
  playFrom = position = from;
  // A negative to plays without end. A to below from wraps past 1: from 0.8 and to 0.2 give playTo
  // = 1 + 0.2 = 1.2.
  if (to < 0.0f)
    playTo = FLT_MAX;
  else if (from <= to)
    playTo = to;
  else
    playTo = std::ceil(from) + to;
  // A zero step shows the pose at from without moving.
  Advance(0.0f);
}

void OAni::GoToKey(int index) {
  if (keyCount <= 0 || !keyTimes) return;
  // Indices outside the keys clamp to the first or the last key.
  if (index < 0) index = 0;
  if (index > keyCount - 1) index = keyCount - 1;
  position = keyTimes[index];
  // The pose of the key: the pair that ends at it, at its end (the first key
  // is the start of the first pair).
  if (keyCount >= 2) {
    // With times {0, 0.5, 1}, index 2 gives pair 2 at fraction 1, which is the value of key 2;
    // index 0 gives pair 1 at fraction 0.
    time = position;
    if (index == 0) {
      keyIndex = 1;
      fraction = 0.0f;
    } else {
      keyIndex = index;
      fraction = 1.0f;
    }
  }
  // With a single key no pair is set, and the kinds' Apply does nothing.
  Apply();
}

void OAni::GoToFirstKey() { GoToKey(0); }

void OAni::GoToNextKey() {
  if (keyCount <= 0 || !keyTimes) return;
  FindKey();
  // Sitting on a key (after GoToKey) the next one is the one after it.
  int next = keyIndex;
  // After GoToKey(1) on times {0, 0.5, 1}, FindKey lands on 1 with time 0.5, so next becomes 2. On
  // the last key next passes the end, and GoToKey clamps it back.
  if (next < keyCount && keyTimes[next] == time && time == position) ++next;
  GoToKey(next);
}

void OAni::GoToPreviousKey() {
  if (keyCount <= 0) return;
  FindKey();
  // FindKey gives the pair's upper key, so a time inside a pair or on its upper key steps back to
  // the lower key; on the first key GoToKey(0) repeats it.
  GoToKey(keyIndex - 1);
}

// The base, and every kind that does not override it, leaves its keys unchanged.
void OAni::TransformKeys(const OMatrix&) {}

void OAni::DumpBase(FILE* file) {
  std::fprintf(file, "nTimes   = %d\n", keyCount);
  std::fprintf(file, "times[]  = { ");
  for (int i = 0; keyTimes && i < keyCount; ++i) std::fprintf(file, "%g, ", static_cast<double>(keyTimes[i]));
  std::fprintf(file, " }\n");
}

void OAni::Dump(FILE* file) { DumpBase(file); }

int OAni::SaveBase(OChunkWriter* writer, const char* name) {
  // The base chunk holds duration as field 1, disabled as field 2 and, when there are keys, the
  // key times as field 3 by reference. The kinds call it with a null name inside their own chunk.
  writer->BeginChunk(kChunkClassAni, name, this);
  writer->WriteField4(kChunkFloat, 1, &duration, 1);
  writer->WriteField4(kChunkInt, 2, &disabled, 1);
  if (keyTimes && keyCount > 0)
    writer->WriteField4(kChunkFlagArray | kChunkFlagByReference | kChunkFloat, 3, keyTimes.Get(), keyCount);
  return writer->EndChunk();
}

int OAni::Save(OChunkWriter* writer, const char* name) { return SaveBase(writer, name); }

int OAni::LoadBase(OChunkReader* reader, int index) {
  // Reset is virtual: called from a kind's Load it also drops that kind's keys and target.
  Reset();
  if (!reader->BeginChunk(kChunkClassAni, index, this)) return 0;
  if (reader->FindField(kChunkFloat, 1, nullptr)) reader->ReadField4(&duration, 1);
  if (reader->FindField(kChunkInt, 2, nullptr)) reader->ReadField4(&disabled, 1);
  int n = 0;
  if (reader->FindField(kChunkFlagArray | kChunkFloat, 3, &n) && n > 0) {
    ORefPtr<float[]> times = ReadArray<float>(reader, n, 4);
    // SetKeyTimes ends with Play(0, -1), so a loaded animation starts at position 0 and runs
    // without end.
    if (times) SetKeyTimes(n, times);
  }
  return reader->EndChunk();
}

int OAni::Load(OChunkReader* reader, int index) { return LoadBase(reader, index); }

// ---------------------------------------------------------------- OAniVector

OAniVector::OAniVector() = default;
OAniVector::~OAniVector() = default;

void OAniVector::Apply() {
  // keyIndex < keysSize keeps keys[keyIndex] inside the array even when keysSize differs from
  // keyCount.
  if (!target || !keys || !HasKeyPair() || keyIndex >= keysSize) return;
  const OVector3 v = LerpKeys(keys.Get(), keyIndex, fraction);
  target[0] = v.x;
  target[1] = v.y;
  target[2] = v.z;
}

void OAniVector::TransformKeys(const OMatrix& m) {
  // Each key is replaced by m times it, so the whole path moves with m.
  for (int i = 0; keys && i < keysSize; ++i) keys[i] = m * keys[i];
}

OAni* OAniVector::Clone() const { return new OAniVector(*this); }

void OAniVector::Dump(FILE* file) {
  std::fprintf(file, "OAniVector:\n");
  DumpBase(file);
  std::fprintf(file, "frames[] = { ");
  for (int i = 0; keys && i < keysSize; ++i)
    std::fprintf(file, "   %g, %g, %g\n", static_cast<double>(keys[i].x), static_cast<double>(keys[i].y),
                 static_cast<double>(keys[i].z));
  std::fprintf(file, " }\n");
}

int OAniVector::Save(OChunkWriter* writer, const char* name) {
  // The kind chunk wraps the base chunk, then field 10 holds the target's current value and field
  // 11 the keys.
  writer->BeginChunk(kChunkClassAniVector, name, this);
  SaveBase(writer, nullptr);
  // The target's value belongs to the model: the writer keeps no foreign values.
  if (target) writer->WriteField12(kChunkFlagForeign | kChunkVector3, 10, target, 1);
  if (keys && keysSize > 0)
    writer->WriteField12(kChunkFlagArray | kChunkFlagByReference | kChunkVector3, 11, keys.Get(), keysSize);
  return writer->EndChunk();
}

int OAniVector::Load(OChunkReader* reader, int index) {
  Reset();
  if (!reader->BeginChunk(kChunkClassAniVector, index, this)) return 0;
  // Keys are read after LoadBase because its Reset and SetKeyTimes would drop them.
  LoadBase(reader, index);
  int n = 0;
  if (reader->FindField(kChunkFlagArray | kChunkVector3, 11, &n) && n > 0) {
    ORefPtr<OVector3[]> values = ReadArray<OVector3>(reader, n, 12);
    if (values) SetKeys(n, values);
  }
  return reader->EndChunk();
}

// ---------------------------------------------------------------- OAniRotate

OAniRotate::OAniRotate() = default;
OAniRotate::~OAniRotate() = default;

void OAniRotate::Apply() {
  if (!target || !keys || !HasKeyPair() || keyIndex >= keysSize) return;
  // The slerped quaternion is written into the target matrix by ToMatrix.
  SlerpKeys(keys.Get(), keyIndex, fraction).ToMatrix(target);
}

void OAniRotate::TransformKeys(const OMatrix& m) {
  for (int i = 0; keys && i < keysSize; ++i) {
    OMatrix r;
    // Each key goes to matrix form, is multiplied on the left by m and is turned back into a
    // quaternion.
    keys[i].ToMatrix(&r);
    keys[i].FromMatrix(m * r);
  }
}

OAni* OAniRotate::Clone() const { return new OAniRotate(*this); }

void OAniRotate::Dump(FILE* file) {
  std::fprintf(file, "OAniRotate:\n");
  DumpBase(file);
  std::fprintf(file, "frames[] = { ");
  std::fprintf(file, "   x, y, z, w\n");
  for (int i = 0; keys && i < keysSize; ++i)
    std::fprintf(file, "   %g, %g, %g, %g\n", static_cast<double>(keys[i].x), static_cast<double>(keys[i].y),
                 static_cast<double>(keys[i].z), static_cast<double>(keys[i].w));
  std::fprintf(file, " }\n");
}

int OAniRotate::Save(OChunkWriter* writer, const char* name) {
  writer->BeginChunk(kChunkClassAniRotate, name, this);
  SaveBase(writer, nullptr);
  // Field 20 holds the target's matrix value and field 21 the quaternion keys.
  if (target) writer->WriteField64(kChunkFlagForeign | kChunkMatrix, 20, target->m, 1);
  if (keys && keysSize > 0)
    writer->WriteField16(kChunkFlagArray | kChunkFlagByReference | kChunkQuaternion, 21, keys.Get(), keysSize);
  return writer->EndChunk();
}

int OAniRotate::Load(OChunkReader* reader, int index) {
  Reset();
  if (!reader->BeginChunk(kChunkClassAniRotate, index, this)) return 0;
  LoadBase(reader, index);
  if (target && reader->FindField(kChunkFlagForeign | kChunkMatrix, 20, nullptr)) reader->ReadField64(target->m, 1);
  int n = 0;
  if (reader->FindField(kChunkFlagArray | kChunkQuaternion, 21, &n) && n > 0) {
    ORefPtr<OQuaternion[]> values = ReadArray<OQuaternion>(reader, n, 16);
    if (values) SetKeys(n, values);
  }
  return reader->EndChunk();
}

// ---------------------------------------------------------------- OAniScale

OAniScale::OAniScale() : rotationKeysSize(0) {}
OAniScale::~OAniScale() = default;

void OAniScale::Reset() {
  OAniKeyed::Reset();
  rotationKeys.Release();
  rotationKeysSize = 0;
}

bool OAniScale::KeysConsistent() const {
  // Rotation keys are optional; when present they need exactly keyCount entries.
  return OAniKeyed::KeysConsistent() && (keyCount == 0 || !rotationKeys || rotationKeysSize == keyCount);
}

void OAniScale::Apply() {
  if (!target || !keys || !HasKeyPair() || keyIndex >= keysSize) return;
  const OVector3 s = LerpKeys(keys.Get(), keyIndex, fraction);
  float* m = target->m;
  // Without rotation keys only the nine 3x3 entries change: the diagonal gets the scale and the
  // rest become zero, while the other seven entries are left alone.
  if (!rotationKeys) {
    m[0] = s.x;
    m[1] = 0.0f;
    m[2] = 0.0f;
    m[4] = 0.0f;
    m[5] = s.y;
    m[6] = 0.0f;
    m[8] = 0.0f;
    m[9] = 0.0f;
    m[10] = s.z;
    return;
  }
  // The rotation array is checked on its own because its size need not match keysSize.
  if (keyIndex >= rotationKeysSize) return;
  OMatrix r;
  SlerpKeys(rotationKeys.Get(), keyIndex, fraction).ToMatrix(&r);
  // The copy of r gets its diagonal entries multiplied by the scale and is then multiplied on the
  // left by the transpose of r; with an identity rotation key the result is the plain diagonal
  // scale.
  OMatrix scaled = r;
  scaled.m[0] *= s.x;
  scaled.m[5] *= s.y;
  scaled.m[10] *= s.z;
  OMatrix rt;
  OMatrix::Transpose(&rt, r);
  *target = rt * scaled;
}

OAni* OAniScale::Clone() const { return new OAniScale(*this); }

void OAniScale::Dump(FILE* file) {
  std::fprintf(file, "OAniScale:\n");
  DumpBase(file);
  std::fprintf(file, "frames[] = { ");
  std::fprintf(file, "   x, y, z\n");
  for (int i = 0; keys && i < keysSize; ++i)
    std::fprintf(file, "   %g, %g, %g\n", static_cast<double>(keys[i].x), static_cast<double>(keys[i].y),
                 static_cast<double>(keys[i].z));
  std::fprintf(file, "   x, y, z, w\n");
  for (int i = 0; rotationKeys && i < rotationKeysSize; ++i)
    std::fprintf(file, "   %g, %g, %g, %g\n", static_cast<double>(rotationKeys[i].x),
                 static_cast<double>(rotationKeys[i].y), static_cast<double>(rotationKeys[i].z),
                 static_cast<double>(rotationKeys[i].w));
  std::fprintf(file, " }\n");
}

int OAniScale::Save(OChunkWriter* writer, const char* name) {
  writer->BeginChunk(kChunkClassAniScale, name, this);
  SaveBase(writer, nullptr);
  // Fields 40 to 42 hold the target matrix, the scale keys and the rotation keys.
  if (target) writer->WriteField64(kChunkFlagForeign | kChunkMatrix, 40, target->m, 1);
  if (keys && keysSize > 0)
    writer->WriteField12(kChunkFlagArray | kChunkFlagByReference | kChunkVector3, 41, keys.Get(), keysSize);
  if (rotationKeys && rotationKeysSize > 0)
    writer->WriteField16(kChunkFlagArray | kChunkFlagByReference | kChunkQuaternion, 42, rotationKeys.Get(),
                         rotationKeysSize);
  return writer->EndChunk();
}

int OAniScale::Load(OChunkReader* reader, int index) {
  Reset();
  if (!reader->BeginChunk(kChunkClassAniScale, index, this)) return 0;
  LoadBase(reader, index);
  if (target && reader->FindField(kChunkFlagForeign | kChunkMatrix, 40, nullptr)) reader->ReadField64(target->m, 1);
  int n = 0;
  if (reader->FindField(kChunkFlagArray | kChunkVector3, 41, &n) && n > 0) {
    ORefPtr<OVector3[]> values = ReadArray<OVector3>(reader, n, 12);
    if (values) SetKeys(n, values);
  }
  // Rotation keys are read apart from the scale keys; a file without field 42 leaves plain
  // scaling.
  if (reader->FindField(kChunkFlagArray | kChunkQuaternion, 42, &n) && n > 0) {
    ORefPtr<OQuaternion[]> values = ReadArray<OQuaternion>(reader, n, 16);
    if (values) SetRotationKeys(n, values);
  }
  return reader->EndChunk();
}

// ---------------------------------------------------------------- OAniVectorArray

OAniVectorArray::OAniVectorArray() : target(nullptr), targetCount(0), indexCount(0), framesSize(0) {}
OAniVectorArray::~OAniVectorArray() = default;

void OAniVectorArray::Reset() {
  OAni::Reset();
  indices.Release();
  indexCount = 0;
  frames.Release();
  framesSize = 0;
  // The target and its count are cleared together, so Apply never writes through a stale count.
  target = nullptr;
  targetCount = 0;
}

bool OAniVectorArray::IndicesBelow(int count) const {
  // With no indices the answer is true.
  for (int i = 0; indices && i < indexCount; ++i)
    if (indices[i] < 0 || indices[i] >= count) return false;
  return true;
}

bool OAniVectorArray::KeysConsistent() const {
  if (!OAni::KeysConsistent()) return false;
  // With no keys or no indices the frame array is not checked.
  if (keyCount == 0 || indexCount == 0) return !frames || keyCount == 0 || indexCount == 0;
  // The product is taken in 64 bits, so large counts cannot overflow. For example, 3 keys and 4
  // indices need exactly 12 frames.
  return frames && static_cast<long long>(framesSize) == static_cast<long long>(keyCount) * indexCount;
}

void OAniVectorArray::Apply() {
  if (!target || !indices || !frames || !HasKeyPair()) return;
  const int n = indexCount;
  const long long k = keyIndex;
  // Frames are laid out key by key, indexCount vectors per key, so pair keyIndex needs (keyIndex +
  // 1) x indexCount frames. With 3 indices and keyIndex 2 that is 9 frames, and frames 3..5 and
  // 6..8 are read.
  if ((k + 1) * n > framesSize) return;
  for (int i = 0; i < n; ++i) {
    const int t = indices[i];
    // Indices outside the target are skipped rather than written.
    if (t < 0 || t >= targetCount) continue;
    const OVector3& a = frames[(k - 1) * n + i];
    const OVector3& b = frames[k * n + i];
    target[t] = a + fraction * (b - a);
  }
}

OAni* OAniVectorArray::Clone() const { return new OAniVectorArray(*this); }

void OAniVectorArray::Dump(FILE* file) {
  std::fprintf(file, "OAniVectorArray:\n");
  DumpBase(file);
  std::fprintf(file, "nIndices = %d\n", indexCount);
  std::fprintf(file, "indices[]= { ");
  for (int i = 0; indices && i < indexCount; ++i) std::fprintf(file, "%d, ", indices[i]);
  std::fprintf(file, " }\n");
  std::fprintf(file, "frames[] = { ");
  // Lists at most keyCount vectors from the start of the frame array.
  for (int i = 0; frames && i < keyCount && i < framesSize; ++i)
    std::fprintf(file, "   %g, %g, %g\n", static_cast<double>(frames[i].x), static_cast<double>(frames[i].y),
                 static_cast<double>(frames[i].z));
  std::fprintf(file, " }\n");
}

int OAniVectorArray::Save(OChunkWriter* writer, const char* name) {
  writer->BeginChunk(kChunkClassAniVectorArray, name, this);
  SaveBase(writer, nullptr);
  // Fields 30 to 32 hold the first target vector, the indices and the frames.
  if (target) writer->WriteField12(kChunkFlagForeign | kChunkVector3, 30, target, 1);
  if (indices && indexCount > 0)
    writer->WriteField4(kChunkFlagArray | kChunkFlagByReference | kChunkInt, 31, indices.Get(), indexCount);
  if (frames && framesSize > 0)
    writer->WriteField12(kChunkFlagArray | kChunkFlagByReference | kChunkVector3, 32, frames.Get(), framesSize);
  return writer->EndChunk();
}

int OAniVectorArray::Load(OChunkReader* reader, int index) {
  Reset();
  if (!reader->BeginChunk(kChunkClassAniVectorArray, index, this)) return 0;
  LoadBase(reader, index);
  int n = 0;
  // Frames are read only after the indices load, so when the indices fail there are no frames
  // either.
  if (reader->FindField(kChunkFlagArray | kChunkInt, 31, &n) && n > 0) {
    ORefPtr<int[]> values = ReadArray<int>(reader, n, 4);
    if (values) {
      SetIndices(n, values);
      if (reader->FindField(kChunkFlagArray | kChunkVector3, 32, &n) && n > 0) {
        ORefPtr<OVector3[]> f = ReadArray<OVector3>(reader, n, 12);
        if (f) SetFrames(n, f);
      }
    }
  }
  return reader->EndChunk();
}

// ---------------------------------------------------------------- OAniTexCoord

OAniTexCoord::OAniTexCoord() = default;
OAniTexCoord::~OAniTexCoord() = default;
OAni* OAniTexCoord::Clone() const { return new OAniTexCoord(*this); }

// The render-state record of one render target: for every kind of state a
// small stack of the values handed to OpenGL, so drawing code can nest state
// changes without reading anything back.
//
// A level is pushed, states are set through the renderer (which records each
// with Set after making its GL calls), and the level is popped again. Popping
// does not undo anything: the states set inside the level are only marked out
// of date, and the next ReapplyAll hands OpenGL again just those states whose
// current setting belongs to a popped level.
#pragma once

#include <vector>

#include "scene/oblend.h"
#include "scene/ocamera.h"
#include "scene/ofog.h"
#include "scene/olight.h"
#include "scene/omaterial.h"
#include "scene/oteststates.h"
#include "scene/otexture.h"

// How a stack stores a value: the kind's copy assignment, unless a kind
// needs a narrower copy (overloads below the kinds that need one).
template <class T>
inline void StoreStateCopy(T& entry, const T& value) {
  entry = value;
}
// What a stack lets go of when it is reset: nothing, unless a kind holds
// shared parts.
template <class T>
inline void ReleaseStateEntry(T& /*entry*/) {}

// A material entry keeps the enabled flag, the flags, the colours and the
// shininess; never the texture layers, which would stay alive through it.
inline void StoreStateCopy(OMaterial& entry, const OMaterial& value) { entry.CopyStateValues(value); }
// A texture entry takes the enabled flag (also from a projected texture),
// the flags and the unit, and shares the image and the other references.
inline void StoreStateCopy(OTexture& entry, const OTexture& value) {
  entry = value;
  entry.enabled = value.enabled;
}
// Texture entries let go of their images.
inline void ReleaseStateEntry(OTexture& entry) { entry.ResetImage(); }

template <class T>
class StateStack {
 public:
  static constexpr int kCapacity = 50;
  static constexpr unsigned kMaxLevel = kCapacity - 1;

  struct Entry {
    explicit Entry(const T& prototype) : value(prototype), level(0) {}
    T value;
    int level;  // the push level at which the value was stored
  };

  // Builds the 50 entries as copies of the kind's default.
  explicit StateStack(const T& prototype) {
    entries.reserve(kCapacity);
    for (int i = 0; i < kCapacity; ++i) entries.emplace_back(prototype);
    top = cache = &entries.front();
    last = &entries.back();
    level = 0;
    validLevel = 0;
    locked = false;
  }
  StateStack(const StateStack&) = delete;
  StateStack& operator=(const StateStack&) = delete;

  void Push() {
    if (level < kMaxLevel) ++level;
  }

  void Pop() {
    if (level > 0) --level;
    if (static_cast<int>(level) < validLevel) validLevel = static_cast<int>(level);
  }

  // Records a value that has just been handed to OpenGL. Nothing while the
  // stack re-applies one of its own entries.
  void Set(const T& value) {
    if (locked) return;
    Entry* first = &entries.front();
    while (top > first && top->level > validLevel) --top;
    if (top->level < static_cast<int>(level) && top < last) ++top;
    StoreStateCopy(top->value, value);
    top->level = static_cast<int>(level);
    if (validLevel < static_cast<int>(level)) validLevel = static_cast<int>(level);
  }

  // The value OpenGL holds for this stack.
  T* Top() { return &top->value; }
  Entry* TopEntry() { return top; }

  // The value valid at the present level.
  T* Current() { return &CurrentEntry()->value; }
  Entry* CurrentEntry() {
    if (cache && cache->level == validLevel) return cache;
    Entry* e = top;
    Entry* first = &entries.front();
    while (e > first && e->level > validLevel) --e;
    cache = e;
    return e;
  }

  // Hands OpenGL the valid value again when what it holds is out of date.
  // Returns whether anything was applied.
  bool Reapply() {
    if (top->level <= validLevel) return false;
    Entry* e = CurrentEntry();
    locked = true;
    e->value.Apply();
    locked = false;
    top = e;
    return true;
  }

  // Back to the start; the entries keep their values but are unreachable
  // until overwritten.
  void Reset() {
    ReleaseEntries();
    top = cache = &entries.front();
    last = &entries.back();
    level = 0;
    validLevel = 0;
    locked = false;
  }

  void ReleaseEntries() {
    for (Entry& e : entries) ReleaseStateEntry(e.value);
  }

  Entry* First() { return &entries.front(); }
  int IndexOf(const Entry* e) const { return static_cast<int>(e - &entries.front()); }

  std::vector<Entry> entries;  // exactly kCapacity, never reallocated
  Entry* top;
  Entry* last;
  Entry* cache;
  unsigned level;
  int validLevel;
  bool locked;
};

class FrameBufferContext;

class RenderStateStack {
 public:
  static constexpr int kTextureUnits = 8;
  static constexpr int kLightStacks = 8;  // the ambient light, then lights 0..6

  RenderStateStack();
  RenderStateStack(const RenderStateStack&) = delete;
  RenderStateStack& operator=(const RenderStateStack&) = delete;
  ~RenderStateStack();

  // Puts the target into the defined start state through the current
  // renderer (which must be recording onto this stack).
  void ResetToDefaults();
  void PushAll();
  void PopAll();
  // Applies again every state whose setting was made inside a popped level.
  void ReapplyAll();
  unsigned GetPushDepth() const { return pushDepth; }
  // Lets the texture entries go of their images.
  void ReleaseTextures();

  // The texture stack of a unit (taken modulo 8).
  StateStack<OTexture>& TextureStack(int unit) { return textures[unit & 7]; }
  // The light stack of a light index (-1, the global ambient light, is stack 0).
  StateStack<OLight>& LightStack(int lightIndex) { return lights[(lightIndex + 1) & 7]; }

  FrameBufferContext* context;  // the target's context description; owned by the renderer
  bool reapplying;
  int textureUnit;
  StateStack<OTexture> textures[kTextureUnits];  // by the texture's unit
  StateStack<OLight> lights[kLightStacks];
  StateStack<OMaterial> material;
  StateStack<OCamera> camera;
  StateStack<OBlend> blend;
  StateStack<OFog> fog;
  StateStack<OColorTest> colorTest;
  StateStack<OAlphaTest> alphaTest;
  StateStack<ODepthTest> depthTest;
  StateStack<OStencilTest> stencilTest;
  StateStack<OScissorTest> scissorTest;
  unsigned pushDepth;

 private:
  template <class F>
  void ForEachStack(F f);
};

/*
 * The base control: ids from a running counter, default names, hit testing on a circle or
 * rectangle, and state changes, where SetState keeps only real, unlocked changes, lets
 * OnStateChanging and the parent chain edit them, applies them and reports them through
 * OnStateChanged. Each event handler only forwards to the parent group's matching OnChild
 * operation.
 */
#include "gui/ocontrol.h"

#include <cstdarg>
#include <cstdio>

#include "gui/ogroupcontrol.h"

namespace {
int gControlCounter = 1;
}

// Reads the counter without advancing it.
int OControl::NextId() { return gControlCounter; }

// Starts visible and hit-testable (0x3C) with an empty rectangle at the origin, so HitTest misses
// until a size is set.
OControl::OControl()
    : id(gControlCounter++),
      shape(1),
      x0(0.0f),
      y0(0.0f),
      depth(0.0f),
      x1(0.0f),
      y1(0.0f),
      parent(nullptr),
      drawn(true),
      state(0x3C),
      locked(0) {
  NameByDefault();
}

// Focus, hover, capture, pressed and appearance bits are not copied.
OControl::OControl(const OControl& other)
    : id(gControlCounter++),
      shape(other.shape),
      x0(other.x0),
      y0(other.y0),
      depth(other.depth),
      x1(other.x1),
      y1(other.y1),
      parent(nullptr),
      drawn(true),
      state(other.state & 0x3C),
      locked(0) {
  NameByDefault();
}

// Id 7 gives the name Control7.
void OControl::NameByDefault() { SetNameF("%s%d", "Control", id); }

OControl::~OControl() {
  if (parent) parent->RemoveChild(this);
}

OControl* OControl::Clone() const { return new OControl(*this); }

void OControl::SetName(const char* text) {
  if (!text)
    name.clear();
  else
    name = text;
}

void OControl::SetNameF(const char* format, ...) {
  if (!format) return SetName(nullptr);
  // Longer names are cut to 511 characters.
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  SetName(buffer);
}

void OControl::Refresh() {}
void OControl::Render() {}
void OControl::Update(float) {}

OControl* OControl::HitTest(int x, int y) {
  if ((state & 0x3C) != 0x3C) return nullptr;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (shape == 0) {
    const float dx = x0 - fx, dy = y0 - fy;
    // The circle includes its edge; the rectangle includes only its left and bottom edges, so x0
    // 10, x1 20 hits at x 10 but not at x 20.
    return dx * dx + dy * dy <= x1 * x1 ? this : nullptr;
  }
  return x0 <= fx && fx < x1 && y0 <= fy && fy < y1 ? this : nullptr;
}

float OControl::GetDepth() { return depth; }

void OControl::SetState(unsigned bits, bool on) {
  // Only bits that would really change: with state 0x3C, SetState(0x5, true) asks to set just 0x1.
  unsigned set = on ? bits & ~state : 0;
  unsigned clear = on ? 0 : bits & state;
  set &= ~locked;
  clear &= ~locked;
  if (!set && !clear) return;
  OnStateChanging(&set, &clear);
  // Masked again because the handlers may add bits, such as the appearance bits.
  set &= ~state & ~locked;
  clear &= state & ~locked;
  if (!set && !clear) return;
  state = (state | set) & ~clear;
  OnStateChanged(set, clear);
  // The click bit is cleared after every applied change, including the one that set it, so only
  // that change's OnStateChanged calls see it.
  state &= ~static_cast<unsigned>(kStateClicked);
}

unsigned OControl::GetState() { return state; }

void OControl::LockState(unsigned bits, bool on) {
  if (on)
    locked |= bits;
  else
    locked &= ~bits;
}

void OControl::OnStateChanging(unsigned* set, unsigned* clear) {
  if (parent) parent->OnChildStateChanging(this, set, clear);
}

void OControl::OnStateChanged(unsigned set, unsigned clear) {
  if (parent) parent->OnChildStateChanged(this, set, clear);
}

void OControl::OnMouseMove(int x, int y, bool* handled) {
  if (parent) parent->OnChildMouseMove(this, x, y, handled);
}

void OControl::OnDown(int key, bool* handled) {
  if (parent) parent->OnChildDown(this, key, handled);
}

void OControl::OnUp(int key, bool* handled) {
  if (parent) parent->OnChildUp(this, key, handled);
}

void OControl::OnChar(int ch, bool* handled) {
  if (parent) parent->OnChildChar(this, ch, handled);
}

void OControl::OnClick(int key, bool* handled) {
  if (parent) parent->OnChildClick(this, key, handled);
}

/*
 * Routes window input through the interface to the control tree and keeps the hovered, active and
 * capture pointers in step with the controls' state bits. The window reaches the interface through
 * the call table installed in the constructor. Mouse moves hit-test and go through Hover. Presses
 * and releases update the key table and go to the hovered control for mouse buttons or to the
 * active one for keys, and a release that its target handled becomes a click. The three pointers
 * are set and cleared in OnChildStateChanging and OnChildStateChanged and dropped by ForgetRemoved
 * when a subtree leaves; focus moves walk the whole tree in CollectTree order.
 */
#include "gui/ointerface.h"

#include <algorithm>
#include <vector>

#include "render/owindow.h"

// Starts as y up; ToInterfaceY flips any value given in the other convention.
int OInterface::yConvention = OInterface::kYUp;
OCamera gGuiCamera;

namespace {

bool IsMouseButton(int key) { return key == kKeyLButton || key == kKeyRButton || key == kKeyMButton; }

// How the window reaches the interface attached to it. Window rows grow
// downward.
const OInterfaceCalls kWindowCalls = {
    [](OInterface* i, float ms) { i->Update(ms); },
    [](OInterface* i, int x, int y, bool* handled) { i->OnMouseMove(x, y, handled); },
    [](OInterface* i, int key, bool* handled) { i->OnDown(key, handled); },
    [](OInterface* i, int key, bool* handled) { i->OnUp(key, handled); },
    [](OInterface* i, int ch, bool* handled) { i->OnChar(ch, handled); },
    [](OInterface* i, int w, int h) { i->SetSize(w, h); },
    [](OInterface* i) { i->ReleaseAll(); },
    [](OInterface* i, int y) {
      // Converts a window row to the interface convention: with yConvention up and a height of
      // 600, row 0 becomes 599 and row 599 becomes 0.
      float fx = 0.0f, fy = static_cast<float>(y);
      i->ToInterfaceY(&fx, &fy, OInterface::kYDown);
      return static_cast<int>(fy);
    },
};

// Every node under root (root first), depth first, each group's children
// in adding order or, backwards, in reverse.
void CollectTree(OControl* root, bool forward, std::vector<OControl*>* out) {
  // An explicit stack gives pre-order without recursion: going forward, a root with children A
  // then B pushes B and then A, so A and its whole subtree come out before B.
  std::vector<OControl*> todo{root};
  while (!todo.empty()) {
    OControl* c = todo.back();
    todo.pop_back();
    out->push_back(c);
    if (auto* g = dynamic_cast<OGroupControl*>(c)) {
      const auto& kids = g->childList;
      // Pushed so that the first to visit is popped first.
      if (forward)
        todo.insert(todo.end(), kids.rbegin(), kids.rend());
      else
        todo.insert(todo.end(), kids.begin(), kids.end());
    }
  }
}

}  // namespace

OInterface::OInterface()
    : hovered(nullptr),
      active(nullptr),
      capture(nullptr),
      mouseX(0.0f),
      mouseY(0.0f),
      prevMouseX(0.0f),
      prevMouseY(0.0f),
      keys{},
      downCount(0),
      orderCounter(0),
      lastKey(0),
      width(0),
      height(0),
      releasing(false) {
  // Installs the call table above, through which the window reaches this interface.
  SetInterfaceCalls(&kWindowCalls);
}

OInterface::~OInterface() = default;

void OInterface::SetSize(int w, int h) {
  width = w;
  height = h;
}

void OInterface::ToInterfaceY(float*, float* y, int convention) {
  // Mirrors y about the interface height only when the conventions differ; a null y is ignored and
  // x is never read or changed.
  if (y && convention != yConvention) *y = static_cast<float>(height) - *y - 1.0f;
}

OControl* OInterface::HitTestChildren() {
  const int x = static_cast<int>(mouseX), y = static_cast<int>(mouseY);
  // Returns the first child whose own HitTest finds anything, not the deeper control found inside
  // it, so adding order rather than depth decides overlaps.
  for (OControl* c : childList)
    if (c->HitTest(x, y)) return c;
  return nullptr;
}

void OInterface::AddChild(OControl* child) { OGroupControl::AddChild(child); }

void OInterface::RemoveChild(OControl* child) {
  // Only direct children are taken out here; a control deeper in the tree is left where it is.
  if (!child || child->parent != this) return;
  OGroupControl::RemoveChild(child);
}

void OInterface::ForgetRemoved(OControl* removed) {
  OGroupControl::ForgetRemoved(removed);
  // IsInSubtree also matches the removed control itself, so a hovered button inside a removed
  // panel is forgotten, and so is the panel.
  if (IsInSubtree(hovered, removed)) hovered = nullptr;
  if (IsInSubtree(active, removed)) active = nullptr;
  if (IsInSubtree(capture, removed)) capture = nullptr;
}

// ---------------------------------------------------------------- input

void OInterface::OnMouseMove(int x, int y, bool* handled) {
  prevMouseX = mouseX;
  prevMouseY = mouseY;
  mouseX = static_cast<float>(x);
  mouseY = static_cast<float>(y);
  OControl* hit = HitTest(x, y);
  // The capture holder hears every move, even over another control, so a drag continues off its
  // target; when it is also the hovered control it is told only once, below.
  if (capture && capture != hovered) capture->OnMouseMove(x, y, handled);
  // Still over the same control: only the move is forwarded, and the hover bit stays as it is.
  if (hit && hit == hovered) {
    hovered->OnMouseMove(x, y, handled);
    return;
  }
  Hover(hit, x, y, handled);
}

void OInterface::Hover(OControl* hit, int x, int y, bool* handled) {
  // Clearing the old bit can run OnChildStateChanged, which may itself null hovered; hovered is
  // assigned afterwards in either case.
  if (hovered) hovered->SetState(kStateHovered, false);
  hovered = hit;
  if (hit) {
    *handled = true;
    hit->OnMouseMove(x, y, handled);
    // The control can refuse the hover by clearing handled, or its handler can move the hover
    // elsewhere; it takes the bit only when neither happened.
    if (*handled && hovered == hit) hit->SetState(kStateHovered, true);
  }
}

void OInterface::HoverAtPointer() {
  const int x = static_cast<int>(mouseX), y = static_cast<int>(mouseY);
  OControl* hit = HitTest(x, y);
  if (hit == hovered) return;
  // Starts true, as the window presets it, so the control keeps the hover unless it clears the
  // flag.
  bool handled = true;
  Hover(hit, x, y, &handled);
}

void OInterface::OnDown(int key, bool* handled) {
  // Keys outside the 256-entry table are dropped without reaching any control.
  if (key < 0 || key >= 256) return;
  // Auto-repeat presses a held key again: only the first press counts.
  if (!keys[key].down) {
    keys[key].down = true;
    ++downCount;
  }
  // Every press, repeats included, takes a fresh order number.
  keys[key].order = ++orderCounter;
  if (IsMouseButton(key)) {
    // The press acts on the control under the pointer now: one may have
    // appeared there, or gone, since the pointer last moved.
    HoverAtPointer();
    if (hovered) hovered->OnDown(key, handled);
    // A left-button press sets pressed and capture together, other buttons set pressed only, and
    // only when the control left handled set.
    if (*handled && hovered)
      hovered->SetState(key == kKeyLButton ? kStatePressed | kStateCapture : kStatePressed, true);
  } else {
    if (active) active->OnDown(key, handled);
    if (*handled && active) active->SetState(kStatePressed, true);
  }
}

void OInterface::OnUp(int key, bool* handled) {
  if (key < 0 || key >= 256) return;
  if (keys[key].down) {
    keys[key].down = false;
    --downCount;
  }
  lastKey = key;
  if (IsMouseButton(key)) {
    if (hovered) hovered->OnUp(key, handled);
    if (hovered) hovered->SetState(kStatePressed, false);
  } else {
    if (active) active->OnUp(key, handled);
    // The active control stays pressed while any key or button is still down: releasing Tab with
    // Shift held leaves downCount at 1 and keeps the bit.
    if (active && downCount < 1) active->SetState(kStatePressed, false);
  }
  // A release whose target cleared handled gives neither a click nor a focus move.
  if (!*handled) return;

  if ((key == kKeyReturn || key == kKeySpace) && active) {
    if (!releasing) {
      OControl* c = active;
      c->OnClick(key, handled);
      // OnClick may move the focus, so the clicked bit is set only if the control kept handled and
      // is still the active one.
      if (*handled && active == c) c->SetState(kStateClicked, true);
    }
  } else if (key == kKeyLButton && hovered) {
    if (!releasing) {
      OControl* c = hovered;
      c->OnClick(kKeyLButton, handled);
      // The click may move the hover or clear handled; a left click then gives this control the
      // focus. Hovered is checked again because taking the focus runs state handlers that may
      // change it.
      if (hovered == c && *handled) {
        c->SetState(kStateActive, true);
        if (hovered == c) c->SetState(kStateClicked, true);
      }
    }
  }

  if (key == kKeyLButton && capture) {
    // The capture holder lets go of the button: it is no longer pressed,
    // wherever the mouse is now.
    capture->SetState(kStateCapture | kStatePressed, false);
  } else if (releasing) {
    // no focus moves while everything is let go
  } else if (key == kKeyTab || key == kKeyDown || key == kKeyRight) {
    // Tab, Down and Right step forward, and Back, Up and Left step backward, but only when no
    // capture holder is being released.
    FocusNext();
  } else if (key == kKeyBack || key == kKeyUp || key == kKeyLeft) {
    FocusPrevious();
  }
}

void OInterface::OnChar(int ch, bool* handled) {
  if (active) active->OnChar(ch, handled);
}

void OInterface::ReleaseAll() {
  // Set for the whole sweep so that each OnUp below releases its key without clicking or moving
  // the focus.
  releasing = true;
  bool handled = true;
  for (int key = 0; key < 256; ++key)
    if (keys[key].down) OnUp(key, &handled);
  lastKey = 0;
  // Capture can outlive the left button's down bit, so it is ended with one more left-button
  // release.
  if (capture) {
    handled = true;
    OnUp(kKeyLButton, &handled);
  }
  if (hovered) {
    handled = true;
    // A move to a point far off the window is used to end the hover.
    OnMouseMove(-10000, -10000, &handled);
  }
  releasing = false;
}

// ---------------------------------------------------------------- holders

void OInterface::OnChildStateChanging(OControl* child, unsigned* set, unsigned* clear) {
  OGroupControl::OnChildStateChanging(child, set, clear);
  if (*set & kStateActive) {
    if (active && active != child) active->SetState(kStateActive, false);
    // Only one control holds the focus: the old holder is told to let go, and if it still holds
    // the focus afterwards the child does not take it.
    if (active && active != child) *set &= ~static_cast<unsigned>(kStateActive);
  }
  if (*set & kStateCapture) {
    if (capture && capture != child) capture->SetState(kStateCapture, false);
    // The same rule as the focus: one capture holder at a time.
    if (capture && capture != child) *set &= ~static_cast<unsigned>(kStateCapture);
  }
  if (*clear & kStateVisible) *clear |= child->state & 0x383;
}

void OInterface::OnChildStateChanged(OControl* child, unsigned set, unsigned clear) {
  OGroupControl::OnChildStateChanged(child, set, clear);
  // These run after the change, so a bit set here has already passed OnChildStateChanging.
  if (set & kStateActive) active = child;
  if (set & kStateCapture) capture = child;
  if ((clear & kStateActive) && active == child) active = nullptr;
  // Keys press the focused control only: one that loses the focus while a
  // key is still held lets go (a press of the mouse on it stays).
  const bool mousePress =
      capture == child || (hovered == child && (keys[kKeyLButton].down || keys[kKeyRButton].down ||
                                                keys[kKeyMButton].down));
  if ((clear & kStateActive) && (child->state & kStatePressed) && !mousePress)
    child->SetState(kStatePressed, false);
  if ((clear & kStateCapture) && capture == child) capture = nullptr;
  // A hidden control can no longer be hovered, focused or capturing.
  if (clear & kStateVisible) {
    if (active == child) active = nullptr;
    if (hovered == child) hovered = nullptr;
    if (capture == child) capture = nullptr;
  }
}

// ---------------------------------------------------------------- focus

bool OInterface::FocusNext() { return Walk(true); }
bool OInterface::FocusPrevious() { return Walk(false); }

// Starts at the focused control's place in the tree order, or at the root when nothing is focused
// or it is not found, and offers the focus to each following node with wrapping. With five nodes
// and the focus at index 3, going forward tries 4, 0, 1, 2.
bool OInterface::Walk(bool forward) {
  std::vector<OControl*> order;
  CollectTree(this, forward, &order);
  const size_t n = order.size();
  size_t start = 0;
  if (active) {
    auto it = std::find(order.begin(), order.end(), active);
    if (it != order.end()) start = static_cast<size_t>(it - order.begin());
  }
  // Each control at most once, ending back at the start.
  for (size_t k = 1; k < n; ++k) {
    OControl* c = order[(start + k) % n];
    c->SetState(kStateActive, true);
    // Setting the active bit is only a request; the first control that actually keeps it ends the
    // walk.
    if (c->GetState() & kStateActive) return true;
  }
  return false;
}

// ---------------------------------------------------------------- 3D

O3DInterface::O3DInterface() { gGuiCamera.SetClearFlags(0); }
O3DInterface::~O3DInterface() = default;

void O3DInterface::SetSize(int w, int h) {
  OInterface::SetSize(w, h);
  // The GUI camera's viewport follows every resize and always starts at the origin.
  gGuiCamera.SetViewport(0, 0, w, h);
}

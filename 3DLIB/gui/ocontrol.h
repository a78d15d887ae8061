// The control tree: every element of the user interface is an OControl, a
// named node with state bits, a hit area in window coordinates (a circle or
// a rectangle) and a depth. Controls report their events to their parent
// group; the interface root (ointerface.h) feeds events in from the window.
#pragma once

#include <string>

#include "foundation/olog.h"

class OGroupControl;

// State bits of a control.
enum OControlState : unsigned {
  kStateActive = 0x1,      // holds the keyboard focus (one per interface)
  kStateHideClears = 0x2,  // cleared with focus, hover, capture, pressed on hiding
  kStateVisible = 0x4,
  kStateHitBits = 0x38,    // 0x8, 0x10, 0x20: set by default, hit testing needs them
  kStateHovered = 0x80,
  kStateCapture = 0x100,   // holds the left-button capture (one per interface)
  kStatePressed = 0x200,
  kStateClicked = 0x400,   // set after a click, gone after the next change
  kStateNormal = 0x10000,  // button appearances
  kStateHighlight = 0x20000,
  kStatePressedLook = 0x40000,
  kStateEditable = 0x80000,   // an editable text control
  kStateEditing = 0x100000,   // an editable text control that has the focus
};

// Virtual-key codes the controls react to.
enum OControlKey : int {
  kKeyLButton = 1,
  kKeyRButton = 2,
  kKeyMButton = 4,
  kKeyBack = 8,
  kKeyTab = 9,
  kKeyReturn = 13,
  kKeySpace = 32,
  kKeyLeft = 0x25,
  kKeyUp = 0x26,
  kKeyRight = 0x27,
  kKeyDown = 0x28,
  kKeyDelete = 0x2E,
};

class OControl {
 public:
  OControl();
  // Copies the hit area and the default state bits (state & 0x3C); takes a
  // new id and default name and no parent.
  OControl(const OControl& other);
  OControl& operator=(const OControl&) = delete;

  virtual void Refresh();
  // This control when (x, y) lies in its hit area and it is visible and
  // hit-testable (0x4, 0x8, 0x10, 0x20 all set); else null.
  virtual OControl* HitTest(int x, int y);
  virtual float GetDepth();
  // Leaves the parent first.
  virtual ~OControl();
  virtual OControl* Clone() const;
  virtual void Render();
  virtual void Update(float dt);
  virtual void SetState(unsigned bits, bool on);
  virtual unsigned GetState();
  virtual void LockState(unsigned bits, bool on);
  // Pass the change up to the parent group (which may edit set and clear).
  virtual void OnStateChanging(unsigned* set, unsigned* clear);
  virtual void OnStateChanged(unsigned set, unsigned clear);
  // Event notifications: each climbs to the parent's OnChild... operation.
  virtual void OnMouseMove(int x, int y, bool* handled);
  virtual void OnDown(int key, bool* handled);
  virtual void OnUp(int key, bool* handled);
  virtual void OnChar(int ch, bool* handled);
  virtual void OnClick(int key, bool* handled);

  // Null or empty leaves the control without a name.
  void SetName(const char* text);
  void SetNameF(const char* format, ...) OLOG_PRINTF(2, 3);
  // Null when the control has no name.
  const char* GetName() const { return name.empty() ? nullptr : name.c_str(); }
  OGroupControl* GetParent() const { return parent; }
  // The number the next control will take as its id.
  static int NextId();

  int id;
  unsigned char shape;  // 0 circle, 1 rectangle
  // Circle: centre (x0, y0), radius x1. Rectangle: left/bottom (x0, y0),
  // right/top (x1, y1). depth: the centre's depth, greater is farther.
  float x0, y0, depth, x1, y1;
  OGroupControl* parent;
  bool drawn;
  std::string name;
  unsigned state;
  unsigned locked;

 private:
  void NameByDefault();
};

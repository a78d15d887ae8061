// The root of a control tree: the window feeds it mouse moves, presses and
// releases of buttons and keys, and typed characters. It keeps the hovered
// control (under the mouse), the active one (keyboard focus, bit 0x1) and
// the capture holder (bit 0x100, taken with the left button), turns a press
// and release into a click, and walks the focus with Tab and the arrows.
#pragma once

#include "gui/ogroupcontrol.h"
#include "scene/ocamera.h"

class OInterface : public OGroupControl {
 public:
  OInterface();
  ~OInterface() override;

  // Entry points for the window (which presets the handled flag to true).
  void OnMouseMove(int x, int y, bool* handled) override;
  void OnDown(int key, bool* handled) override;
  void OnUp(int key, bool* handled) override;
  void OnChar(int ch, bool* handled) override;
  void AddChild(OControl* child) override;
  // Direct children only; also forgets the holders inside the child.
  void RemoveChild(OControl* child) override;
  void OnChildStateChanging(OControl* child, unsigned* set, unsigned* clear) override;
  void OnChildStateChanged(OControl* child, unsigned set, unsigned clear) override;
  // The first child in adding order hit at the stored mouse position.
  virtual OControl* HitTestChildren();
  virtual void SetSize(int width, int height);

  // Ends all input in progress (focus loss, another interface attached):
  // releases keys, buttons, capture and hover without clicking anything or
  // moving the focus.
  void ReleaseAll();
  // Move the focus through the tree (depth first, children in adding
  // order, wrapping at the end); true when a control took it.
  bool FocusNext();
  bool FocusPrevious();
  // Converts y from the given vertical convention to the process-wide one.
  void ToInterfaceY(float* x, float* y, int convention);

  OControl* GetHovered() const { return hovered; }
  OControl* GetActive() const { return active; }
  OControl* GetCapture() const { return capture; }
  bool IsKeyDown(int key) const { return key >= 0 && key < 256 && keys[key].down; }
  int GetDownCount() const { return downCount; }
  // Clicks and focus moves are suppressed while this is set (ReleaseAll).
  bool IsReleasing() const { return releasing; }

  // Vertical conventions: y grows downward (window rows) or upward
  // (viewport coordinates, as the camera projects).
  enum { kYDown = 0, kYUp = 1 };
  // The process-wide convention of the interfaces' coordinates.
  static int yConvention;

  struct KeyEntry {
    bool down;
    int order;
  };
  OControl* hovered;
  OControl* active;
  OControl* capture;
  float mouseX, mouseY;
  float prevMouseX, prevMouseY;
  KeyEntry keys[256];
  int downCount;
  int orderCounter;
  int lastKey;
  int width, height;

 protected:
  void ForgetRemoved(OControl* removed) override;

 private:
  bool Walk(bool forward);
  // hit becomes the hovered control (the old one loses the hover bit; the
  // new one is told of the pointer and takes the bit unless it clears the
  // handled flag).
  void Hover(OControl* hit, int x, int y, bool* handled);
  // Finds the control under the stored pointer position again and makes it
  // the hovered one, as a move to the same place would.
  void HoverAtPointer();
  bool releasing;
};

// The camera through which the 3D controls project and draw.
extern OCamera gGuiCamera;

// An interface of 3D controls: keeps the GUI camera's viewport equal to its size.
class O3DInterface : public OInterface {
 public:
  // The GUI pass clears nothing: the camera's clear flags become 0.
  O3DInterface();
  ~O3DInterface() override;
  void SetSize(int width, int height) override;
};

// Input and window events as the game's window sees them: Windows
// virtual-key codes, characters in the edition's code page, signed client
// mouse coordinates. The SDL translator turns each SDL event into zero or
// more of these; tests drive the window with a source of their own.
#pragma once

#include <deque>
#include <vector>

union SDL_Event;

namespace platform {

enum class EventKind {
  MouseMove,
  ButtonDown,
  ButtonUp,
  Wheel,
  KeyDown,
  KeyUp,
  Char,
  Exposed,
  Shown,
  Resized,
  FocusGained,
  FocusLost,
  Quit
};

enum Modifier { kModShift = 1, kModCtrl = 2, kModAlt = 4 };

struct Event {
  EventKind kind = EventKind::Quit;
  int x = 0, y = 0;       // client pixels, y down, signed; the new size for Resized
  int button = 0;         // 1 left, 2 right
  int vk = 0;             // Windows virtual-key code
  int ch = 0;             // 0..255 in the edition's code page
  int wheelNotches = 0;   // positive away from the user
  int modifiers = 0;      // Modifier bits held when the event happened
  bool repeat = false;    // key auto-repeat
};

class EventSource {
 public:
  virtual ~EventSource() = default;
  // Takes one event; false when none is waiting.
  virtual bool Poll(Event* out) = 0;
  // Waits up to timeoutMs for input; true when some is waiting. Takes nothing.
  virtual bool WaitForInput(int timeoutMs) = 0;
};

// Turns SDL events into events. Keeps the little state the translation
// needs (the last mouse position for wheel turns).
class SdlEventTranslator {
 public:
  void Translate(const SDL_Event& e, std::vector<Event>* out);

 private:
  int mouseX_ = 0, mouseY_ = 0;
};

// The real source: polls SDL and translates; one event per Poll.
class SdlEventSource : public EventSource {
 public:
  bool Poll(Event* out) override;
  bool WaitForInput(int timeoutMs) override;

 private:
  SdlEventTranslator translator_;
  std::deque<Event> pending_;
};

EventSource& SystemEvents();

// Windows virtual-key code of an SDL scancode; 0 for keys the game never sees.
int VirtualKeyFromScancode(int scancode, bool numLock);
// Modifier bits of an SDL key-modifier mask.
int ModifiersFromSdl(unsigned sdlMod);
// Modifier bits held now.
int Modifiers();

}  // namespace platform

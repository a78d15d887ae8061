/*
 * Turns SDL input and window events into the game's events, with Windows virtual-key codes,
 * picture-space mouse coordinates and code-page characters. SdlEventTranslator::Translate maps one
 * SDL event to zero or more Events, keeping only the last mouse position so that wheel turns can
 * carry it. SdlEventSource::Poll feeds SDL events through the translator into a queue and hands
 * them out one at a time. SystemEvents returns a single source per process, and the key helpers
 * are also usable on their own.
 */
#include "platform/sdl/osdlevents.h"

#include <SDL.h>

#include <cmath>
#include <string>

#include "platform/sdl/osdltext.h"
#include "platform/sdl/osdlwindow.h"

namespace platform {
namespace {

// Bound on wheel notches per event, so that a driver's absurd float still fits an int after
// truncation.
constexpr float kMaxWheelNotches = 1000.0f;

}  // namespace

// Letters, digits and F keys map by offset from the first key of their range, so F10 becomes 0x70
// + 9 = 0x79. Keypad digits follow num lock: with it on they become keypad digit codes, and
// without it the navigation keys of the table below.
int VirtualKeyFromScancode(int sc, bool numLock) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 0x41 + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return 0x31 + (sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return 0x70 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) {
    if (numLock) return 0x61 + (sc - SDL_SCANCODE_KP_1);
    // End, Down, PageDown, Left, Clear, Right, Home, Up, PageUp
    static const int kNav[9] = {0x23, 0x28, 0x22, 0x25, 0x0C, 0x27, 0x24, 0x26, 0x21};
    return kNav[sc - SDL_SCANCODE_KP_1];
  }
  switch (sc) {
    case SDL_SCANCODE_0: return 0x30;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return 0x0D;
    case SDL_SCANCODE_ESCAPE: return 0x1B;
    case SDL_SCANCODE_BACKSPACE: return 0x08;
    case SDL_SCANCODE_TAB: return 0x09;
    case SDL_SCANCODE_SPACE: return 0x20;
    case SDL_SCANCODE_PAGEUP: return 0x21;
    case SDL_SCANCODE_PAGEDOWN: return 0x22;
    case SDL_SCANCODE_END: return 0x23;
    case SDL_SCANCODE_HOME: return 0x24;
    case SDL_SCANCODE_LEFT: return 0x25;
    case SDL_SCANCODE_UP: return 0x26;
    case SDL_SCANCODE_RIGHT: return 0x27;
    case SDL_SCANCODE_DOWN: return 0x28;
    case SDL_SCANCODE_INSERT: return 0x2D;
    case SDL_SCANCODE_DELETE: return 0x2E;
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return 0x10;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return 0x11;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return 0x12;
    case SDL_SCANCODE_CAPSLOCK: return 0x14;
    case SDL_SCANCODE_PAUSE: return 0x13;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 0x90;
    case SDL_SCANCODE_SCROLLLOCK: return 0x91;
    case SDL_SCANCODE_PRINTSCREEN: return 0x2C;
    case SDL_SCANCODE_KP_0: return numLock ? 0x60 : 0x2D;
    case SDL_SCANCODE_KP_PERIOD: return numLock ? 0x6E : 0x2E;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x6A;
    case SDL_SCANCODE_KP_PLUS: return 0x6B;
    case SDL_SCANCODE_KP_MINUS: return 0x6D;
    case SDL_SCANCODE_KP_DIVIDE: return 0x6F;
    case SDL_SCANCODE_SEMICOLON: return 0xBA;
    case SDL_SCANCODE_EQUALS: return 0xBB;
    case SDL_SCANCODE_COMMA: return 0xBC;
    case SDL_SCANCODE_MINUS: return 0xBD;
    case SDL_SCANCODE_PERIOD: return 0xBE;
    case SDL_SCANCODE_SLASH: return 0xBF;
    case SDL_SCANCODE_GRAVE: return 0xC0;
    case SDL_SCANCODE_LEFTBRACKET: return 0xDB;
    case SDL_SCANCODE_BACKSLASH: return 0xDC;
    case SDL_SCANCODE_RIGHTBRACKET: return 0xDD;
    case SDL_SCANCODE_APOSTROPHE: return 0xDE;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0xE2;
    case SDL_SCANCODE_LGUI: return 0x5B;
    case SDL_SCANCODE_RGUI: return 0x5C;
    case SDL_SCANCODE_APPLICATION: return 0x5D;
    default: return 0;
  }
}

// KMOD_SHIFT, KMOD_CTRL and KMOD_ALT each cover the left and right key, so either side sets the
// bit. Every other SDL modifier, num lock included, is dropped.
int ModifiersFromSdl(unsigned mod) {
  int m = 0;
  if (mod & KMOD_SHIFT) m |= kModShift;
  if (mod & KMOD_CTRL) m |= kModCtrl;
  if (mod & KMOD_ALT) m |= kModAlt;
  return m;
}

// Reads SDL's modifier state at the moment of the call, not at the time of any queued event.
int Modifiers() { return ModifiersFromSdl(static_cast<unsigned>(SDL_GetModState())); }

void SdlEventTranslator::Translate(const SDL_Event& e, std::vector<Event>* out) {
  Event ev;
  switch (e.type) {
    case SDL_MOUSEMOTION:
      mouseX_ = e.motion.x;
      mouseY_ = e.motion.y;
      // The stored position is already converted to picture pixels, so later wheel events reuse
      // picture coordinates.
      WindowToPicture(MainNativeWindow(), &mouseX_, &mouseY_);
      ev.kind = EventKind::MouseMove;
      ev.x = mouseX_;
      ev.y = mouseY_;
      out->push_back(ev);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Every press is a plain press: double clicks are not reported.
      int button = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
      // Middle and extra buttons map to 0 and produce no event, and the last mouse position is
      // left unchanged.
      if (!button) break;
      mouseX_ = e.button.x;
      mouseY_ = e.button.y;
      WindowToPicture(MainNativeWindow(), &mouseX_, &mouseY_);
      ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? EventKind::ButtonDown : EventKind::ButtonUp;
      ev.button = button;
      ev.x = mouseX_;
      ev.y = mouseY_;
      out->push_back(ev);
      break;
    }
    case SDL_MOUSEWHEEL: {
      // A zero or NaN fine value falls back to whole steps; a driver's absurd
      // value is bounded before it becomes an int.
      float turns = e.wheel.preciseY;
      // The negated comparison is also true for NaN, so NaN falls back to the integer steps as
      // well as zero does.
      if (!(std::fabs(turns) > 0.0f)) turns = static_cast<float>(e.wheel.y);
      turns = std::fmax(-kMaxWheelNotches, std::fmin(kMaxWheelNotches, turns));
      // Truncation drops fractions: a precise 2.7 gives 2 notches, and 0.4 gives a Wheel event
      // with 0 notches.
      int n = static_cast<int>(std::trunc(turns));
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) n = -n;
      ev.kind = EventKind::Wheel;
      ev.wheelNotches = n;
      ev.x = mouseX_;
      ev.y = mouseY_;
      out->push_back(ev);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      unsigned mod = e.key.keysym.mod;
      int vk = VirtualKeyFromScancode(e.key.keysym.scancode, (mod & KMOD_NUM) != 0);
      // Alt, F10 and keys pressed with Alt held are system keys: the game
      // never sees them.
      if (vk == 0 || vk == 0x12 || vk == 0x79 || (mod & KMOD_ALT)) break;
      ev.kind = e.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
      ev.vk = vk;
      ev.modifiers = ModifiersFromSdl(mod);
      ev.repeat = e.key.repeat != 0;
      out->push_back(ev);
      // Only a key press can add a Char event; a release yields the single KeyUp.
      if (e.type != SDL_KEYDOWN) break;
      // Control characters come from the key itself, after the key press.
      int ch = 0;
      if (vk == 0x08 || vk == 0x09 || vk == 0x0D || vk == 0x1B) ch = vk;
      else if ((mod & KMOD_CTRL) && vk >= 0x41 && vk <= 0x5A) ch = vk - 0x40;
      if (ch) {
        Event c;
        c.kind = EventKind::Char;
        c.ch = ch;
        c.modifiers = ev.modifiers;
        c.repeat = ev.repeat;
        out->push_back(c);
      }
      break;
    }
    case SDL_TEXTINPUT: {
      int mods = Modifiers();
      // Each converted byte becomes its own Char event. These events keep repeat false, and their
      // modifiers are read when the event is translated.
      for (unsigned char b : FromUtf8(e.text.text)) {
        if (b < 0x20 || b == 0x7F) continue;  // control characters come from the keys
        Event c;
        c.kind = EventKind::Char;
        c.ch = b;
        c.modifiers = mods;
        out->push_back(c);
      }
      break;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED: ev.kind = EventKind::Exposed; break;
        case SDL_WINDOWEVENT_SHOWN: ev.kind = EventKind::Shown; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          ev.kind = EventKind::Resized;
          ev.x = e.window.data1;
          ev.y = e.window.data2;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: ev.kind = EventKind::FocusGained; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: ev.kind = EventKind::FocusLost; break;
        // Any other window event is consumed without producing an Event.
        default: return;
      }
      out->push_back(ev);
      break;
    case SDL_QUIT:
      ev.kind = EventKind::Quit;
      out->push_back(ev);
      break;
    default:
      break;
  }
}

bool SdlEventSource::Poll(Event* out) {
  // An SDL event that translates to nothing is consumed, and polling continues until something is
  // queued or SDL has nothing left.
  while (pending_.empty()) {
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return false;
    std::vector<Event> evs;
    translator_.Translate(e, &evs);
    for (const Event& ev : evs) pending_.push_back(ev);
  }
  *out = pending_.front();
  pending_.pop_front();
  return true;
}

bool SdlEventSource::WaitForInput(int timeoutMs) {
  if (!pending_.empty()) return true;
  // SDL treats a negative timeout as waiting without end, so clamping to 0 turns it into an
  // immediate check. A null event pointer leaves the SDL event in SDL's queue.
  if (timeoutMs < 0) timeoutMs = 0;
  return SDL_WaitEventTimeout(nullptr, timeoutMs) != 0;
}

EventSource& SystemEvents() {
  static SdlEventSource source;
  return source;
}

}  // namespace platform

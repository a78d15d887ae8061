/*
 * Feeds hand-built SDL events to an SdlEventTranslator and compares the platform::Events it
 * produces through a one-line text rendering. A table checks the scancode-to-virtual-key mapping,
 * with and without Num Lock. The code pages are checked byte by byte against iconv's tables and
 * through UTF-8 conversions in both directions. The builder helpers start from a zeroed SDL_Event
 * and set just the fields each event kind needs.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <cmath>

#include <string>
#include <vector>

#include "platform/sdl/osdlevents.h"
#include "platform/sdl/osdltext.h"

namespace {

using platform::CodePage;
using platform::Event;
using platform::EventKind;

// Joins the events with " | ", writing each one as its kind's name followed by the fields that
// kind carries. An empty vector yields "", which is how the rows expect dropped input.
std::string Describe(const std::vector<Event>& evs) {
  std::string s;
  // Indexed by the EventKind value, so this list must follow the enum's order exactly.
  static const char* kNames[] = {"move", "down", "up", "wheel", "keydown", "keyup", "char",
                                 "exposed", "shown", "resized", "focus+", "focus-", "quit"};
  for (const Event& e : evs) {
    if (!s.empty()) s += " | ";
    s += kNames[static_cast<int>(e.kind)];
    char buf[96];
    switch (e.kind) {
      case EventKind::MouseMove: std::snprintf(buf, sizeof buf, " %d,%d", e.x, e.y); break;
      case EventKind::ButtonDown:
      case EventKind::ButtonUp: std::snprintf(buf, sizeof buf, " b%d %d,%d", e.button, e.x, e.y); break;
      case EventKind::Wheel: std::snprintf(buf, sizeof buf, " %d at %d,%d", e.wheelNotches, e.x, e.y); break;
      case EventKind::KeyDown:
      case EventKind::KeyUp: std::snprintf(buf, sizeof buf, " 0x%02X m%d%s", e.vk, e.modifiers, e.repeat ? " r" : ""); break;
      case EventKind::Char: std::snprintf(buf, sizeof buf, " 0x%02X", e.ch); break;
      case EventKind::Resized: std::snprintf(buf, sizeof buf, " %dx%d", e.x, e.y); break;
      // Kinds with no fields give an empty string, so nothing is appended after the name.
      default: buf[0] = 0;
    }
    s += buf;
  }
  return s;
}

SDL_Event Motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
SDL_Event Button(bool down, int button, int x, int y, int clicks = 1) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = static_cast<Uint8>(button);
  e.button.x = x;
  e.button.y = y;
  e.button.clicks = static_cast<Uint8>(clicks);
  return e;
}
SDL_Event Wheel(float precise, bool flipped = false) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  // Only values whose magnitude is below 1e9 are cast to the integer field; larger ones and NaN,
  // where fabs(NaN) < 1e9 is false, store 0. For example, -0.5 stores y = 0 and preciseY = -0.5.
  e.wheel.y = std::fabs(precise) < 1e9f ? static_cast<Sint32>(precise) : 0;
  e.wheel.preciseY = precise;
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return e;
}
SDL_Event Key(bool down, SDL_Scancode sc, unsigned mod = 0, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = sc;
  e.key.keysym.mod = static_cast<Uint16>(mod);
  e.key.repeat = repeat ? 1 : 0;
  return e;
}
SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // snprintf cuts the UTF-8 text to fit SDL's fixed buffer and always ends it with a terminating
  // zero.
  std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
  return e;
}
SDL_Event WindowEv(Uint8 what, int a = 0, int b = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  e.window.data1 = a;
  e.window.data2 = b;
  return e;
}
SDL_Event Quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}

TEST(EventTranslation, SdlEventsBecomeWindowEvents) {
  // out is the expected Describe text. The page row sets how text input is turned into character
  // bytes.
  struct Row {
    const char* what;
    CodePage page;
    std::vector<SDL_Event> in;
    const char* out;
  };
  const Row rows[] = {
      {"signed coordinates", CodePage::Cp1252, {Motion(-5, 10)}, "move -5,10"},
      {"left press", CodePage::Cp1252, {Button(true, SDL_BUTTON_LEFT, 3, 4)}, "down b1 3,4"},
      {"second click is a plain press", CodePage::Cp1252, {Button(true, SDL_BUTTON_LEFT, 3, 4, 2)}, "down b1 3,4"},
      {"right release", CodePage::Cp1252, {Button(false, SDL_BUTTON_RIGHT, 7, 8)}, "up b2 7,8"},
      {"middle button ignored", CodePage::Cp1252, {Button(true, SDL_BUTTON_MIDDLE, 1, 1)}, ""},
      {"wheel at the last mouse position", CodePage::Cp1252, {Motion(40, 50), Wheel(-2.0f)}, "move 40,50 | wheel -2 at 40,50"},
      {"half a notch is none", CodePage::Cp1252, {Wheel(-0.5f)}, "wheel 0 at 0,0"},
      {"flipped wheel", CodePage::Cp1252, {Wheel(1.0f, true)}, "wheel -1 at 0,0"},
      {"absurd wheel turns are bounded", CodePage::Cp1252, {Wheel(1e30f), Wheel(-1e30f)}, "wheel 1000 at 0,0 | wheel -1000 at 0,0"},
      {"NaN wheel turns are none", CodePage::Cp1252, {Wheel(std::nanf(""))}, "wheel 0 at 0,0"},
      {"shift+ctrl+A", CodePage::Cp1252, {Key(true, SDL_SCANCODE_A, KMOD_LSHIFT | KMOD_LCTRL)}, "keydown 0x41 m3 | char 0x01"},
      {"plain A and its text", CodePage::Cp1252, {Key(true, SDL_SCANCODE_A), Text("a"), Key(false, SDL_SCANCODE_A)},
       "keydown 0x41 m0 | char 0x61 | keyup 0x41 m0"},
      {"auto-repeat", CodePage::Cp1252, {Key(true, SDL_SCANCODE_LEFT, 0, true)}, "keydown 0x25 m0 r"},
      {"alt+X not delivered", CodePage::Cp1252, {Key(true, SDL_SCANCODE_X, KMOD_LALT)}, ""},
      {"alt itself not delivered", CodePage::Cp1252, {Key(true, SDL_SCANCODE_LALT, KMOD_LALT)}, ""},
      {"F10 not delivered", CodePage::Cp1252, {Key(true, SDL_SCANCODE_F10)}, ""},
      {"F1", CodePage::Cp1252, {Key(true, SDL_SCANCODE_F1)}, "keydown 0x70 m0"},
      {"backspace gives char 8", CodePage::Cp1252, {Key(true, SDL_SCANCODE_BACKSPACE)}, "keydown 0x08 m0 | char 0x08"},
      {"keypad enter is return", CodePage::Cp1252, {Key(true, SDL_SCANCODE_KP_ENTER)}, "keydown 0x0D m0 | char 0x0D"},
      {"escape", CodePage::Cp1252, {Key(false, SDL_SCANCODE_ESCAPE)}, "keyup 0x1B m0"},
      {"keypad 1 with num lock", CodePage::Cp1252, {Key(true, SDL_SCANCODE_KP_1, KMOD_NUM)}, "keydown 0x61 m0"},
      {"keypad 1 without num lock", CodePage::Cp1252, {Key(true, SDL_SCANCODE_KP_1)}, "keydown 0x23 m0"},
      {"unmapped key", CodePage::Cp1252, {Key(true, SDL_SCANCODE_F13)}, ""},
      {"cyrillic in the Russian edition", CodePage::Cp1251, {Text("\xD0\xB6")}, "char 0xE6"},
      {"cyrillic in the English edition", CodePage::Cp1252, {Text("\xD0\xB6")}, ""},
      {"accented letter in the English edition", CodePage::Cp1252, {Text("\xC3\xA9")}, "char 0xE9"},
      {"several characters", CodePage::Cp1251, {Text("\xD0\x81x")}, "char 0xA8 | char 0x78"},
      {"focus lost", CodePage::Cp1252, {WindowEv(SDL_WINDOWEVENT_FOCUS_LOST)}, "focus-"},
      {"focus gained", CodePage::Cp1252, {WindowEv(SDL_WINDOWEVENT_FOCUS_GAINED)}, "focus+"},
      {"size", CodePage::Cp1252, {WindowEv(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600)}, "resized 800x600"},
      {"exposed", CodePage::Cp1252, {WindowEv(SDL_WINDOWEVENT_EXPOSED)}, "exposed"},
      {"quit", CodePage::Cp1252, {Quit()}, "quit"},
  };
  // A fresh translator for each row keeps rows independent. The translator carries state, as the
  // wheel row shows by reusing the position of the motion before it.
  for (const Row& r : rows) {
    // Set before translating because the same UTF-8 text gives a character under one page and
    // nothing under the other.
    platform::SetCodePage(r.page);
    platform::SdlEventTranslator t;
    std::vector<Event> out;
    for (const SDL_Event& e : r.in) t.Translate(e, &out);
    EXPECT_EQ(r.out, Describe(out)) << r.what;
  }
  // Leaves the page at Cp1252 for the tests that run after this one.
  platform::SetCodePage(CodePage::Cp1252);
}

TEST(EventTranslation, VirtualKeyTable) {
  struct Row {
    SDL_Scancode sc;
    bool numLock;
    // KP_PERIOD appears twice because Num Lock changes its virtual key.
    int vk;
  } rows[] = {{SDL_SCANCODE_Z, false, 0x5A},      {SDL_SCANCODE_0, false, 0x30},
              {SDL_SCANCODE_9, false, 0x39},      {SDL_SCANCODE_F12, false, 0x7B},
              {SDL_SCANCODE_SPACE, false, 0x20},  {SDL_SCANCODE_DELETE, false, 0x2E},
              {SDL_SCANCODE_KP_0, true, 0x60},    {SDL_SCANCODE_KP_9, true, 0x69},
              {SDL_SCANCODE_KP_5, false, 0x0C},   {SDL_SCANCODE_KP_PERIOD, true, 0x6E},
              {SDL_SCANCODE_KP_PERIOD, false, 0x2E}, {SDL_SCANCODE_KP_MINUS, false, 0x6D},
              {SDL_SCANCODE_GRAVE, false, 0xC0},  {SDL_SCANCODE_NONUSBACKSLASH, false, 0xE2},
              {SDL_SCANCODE_RSHIFT, false, 0x10}, {SDL_SCANCODE_LCTRL, false, 0x11}};
  for (const Row& r : rows)
    EXPECT_EQ(r.vk, platform::VirtualKeyFromScancode(r.sc, r.numLock)) << SDL_GetScancodeName(r.sc);
}

// Every byte of both code pages against the C library's own tables.
TEST(CodePages, MatchTheSystemConversionTables) {
  struct Page {
    CodePage page;
    const char* name;
  } pages[] = {{CodePage::Cp1252, "CP1252"}, {CodePage::Cp1251, "CP1251"}};
  for (const Page& p : pages) {
    // Converts from the named single-byte page to UTF-32LE, so each byte yields one little-endian
    // code point.
    iconv_t cd = iconv_open("UTF-32LE", p.name);
    ASSERT_NE(reinterpret_cast<iconv_t>(-1), cd) << p.name;
    // Byte 0 is left out, since its code point is 0, the value CodePointOfByte returns for a byte
    // with none.
    for (int b = 1; b < 256; ++b) {
      char in = static_cast<char>(b);
      unsigned char out[4] = {};
      char* ip = &in;
      char* op = reinterpret_cast<char*>(out);
      size_t il = 1, ol = 4;
      // Resets the conversion state before each byte so no earlier byte can affect the next one.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      size_t r = iconv(cd, &ip, &il, &op, &ol);
      // Only the low three bytes are combined, which holds every code point these pages reach. A
      // failed conversion counts as 0, meaning no code point.
      unsigned expected = r == static_cast<size_t>(-1) ? 0 : out[0] | out[1] << 8 | out[2] << 16;
      unsigned got = platform::CodePointOfByte(static_cast<unsigned char>(b), p.page);
      // The C library may give the undefined bytes control code points.
      if (got == 0 && expected >= 0x80 && expected < 0xA0) continue;
      EXPECT_EQ(expected, got) << p.name << " byte " << b;
      // Each defined byte must also convert back to itself.
      if (got) {
        EXPECT_EQ(b, platform::ByteOfCodePoint(got, p.page));
      }
    }
    iconv_close(cd);
  }
}

TEST(CodePages, RoundTripAndDropping) {
  platform::SetCodePage(CodePage::Cp1251);
  std::string bytes = "\xCF\xF0\xE8\xE2\xE5\xF2 1";  // a greeting
  // Conversion must work in both directions: the page bytes go to UTF-8 and must come back
  // unchanged.
  std::string utf8 = platform::ToUtf8(bytes);
  EXPECT_EQ(bytes, platform::FromUtf8(utf8));
  // The expected outputs keep only characters the page has. A character it lacks, or a sequence
  // cut off at the end, adds nothing.
  EXPECT_EQ("a\x88" "b", platform::FromUtf8("a\xE2\x82\xAC\xF0\x9F\x98\x80" "b\xC3"));
  platform::SetCodePage(CodePage::Cp1252);
  EXPECT_EQ("a\x80" "b", platform::FromUtf8("a\xE2\x82\xAC" "b\xD0\xB6"));
  // Under Cp1252, a high byte becomes a two-byte UTF-8 sequence.
  EXPECT_EQ("\xC3\xA9", platform::ToUtf8("\xE9"));
}

}  // namespace

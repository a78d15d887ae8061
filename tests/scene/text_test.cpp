/*
 * Tests on-screen text. It covers a font built from a grid of glyph cells on one texture, editing
 * through keys, characters, ranges and clipboard paste, and the layout of glyph quads under
 * alignment, line spacing and visible length, plus the screen camera. Editing cases are tables of
 * steps run through RunStep on a fresh OText. The clipboard source is a static hook, swapped for
 * FakeClipboard and restored at the end of each test that uses it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OText/otext.h"
#include "platform/sdl/osdltext.h"

namespace {

// Glyphs for 'a' to 'z' and '?' on one texture.
ORefPtr<OFont> TestFont() {
  // The 27 glyphs fill cells of an 8 by 4 grid over texture coordinates 0 to 1, and '#' is given
  // no glyph.
  ORefPtr<OFont> f(new OFont);
  ORefPtr<OTexture> t(new OTexture);
  OText::SetFont(*f, t, 8, 4, "abcdefghijklmnopqrstuvwxyz?", OVector2(0, 0), OVector2(1, 1));
  return f;
}

std::string gClipboard;
bool FakeClipboard(std::string* utf8) {
  // An empty gClipboard reports failure, which the paste test uses as "nothing to paste".
  if (gClipboard.empty()) return false;
  *utf8 = gClipboard;
  return true;
}

struct Step {
  char op;  // T text, N null text, E editable, V visible length, M max length, I insert,
            // D delete range, K key (a key, b modifiers), C char, S scroll, P caret
  int a = 0, b = 0;
  const char* s = nullptr;
};

struct EditCase {
  const char* what;
  std::vector<Step> steps;
  const char* text;  // null: no text
  int caret, scroll;
};

void RunStep(OText& t, const Step& s) {
  switch (s.op) {
    case 'T': t.SetText(s.s); break;
    case 'N': t.SetText(nullptr); break;
    case 'E': t.SetEditable(s.a != 0); break;
    case 'V': t.SetVisibleLength(static_cast<unsigned>(s.a), 0); break;
    case 'M': t.maxLength = static_cast<unsigned>(s.a); break;
    case 'I': t.InsertText(s.s); break;
    case 'D': t.DeleteRange(s.a, s.b); break;
    case 'K': t.OnKeyDown(s.a, s.b); break;
    // Only the first byte of s is sent as a character.
    case 'C': t.OnChar(s.s[0], 0); break;
    case 'S': t.SetScroll(s.a, s.b); break;
    case 'P': t.SetCaret(s.a); break;
  }
}

Step T(const char* s) { return {'T', 0, 0, s}; }
Step K(int key, int mods = 0) { return {'K', key, mods, nullptr}; }

}  // namespace

TEST(ScreenText, EditingTable) {
  OText::ClipboardSource saved = OText::clipboardSource;
  OText::clipboardSource = FakeClipboard;
  gClipboard = "xy";
  const Step E{'E', 1};
  // SetText on an editable text puts the caret at the end. A range deletes between its ends
  // whichever comes first. With the caret at 6, D(5, 1) on abcdef removes bcde and moves the caret
  // back 4 to 2; with the caret at 1, D(1, 3) removes bc and leaves it at 1. Without E, the caret
  // stays at 0.
  const EditCase cases[] = {
      {"null text on an editable text", {E, T("abc"), {'N'}}, nullptr, 0, 0},
      {"insert at the caret", {E, T("abd"), K(37), {'I', 0, 0, "c"}}, "abcd", 3, 0},
      {"backspace at 0", {E, T("ab"), K(36), K(8)}, "ab", 0, 0},
      {"delete at the end", {E, T("ab"), K(46)}, "ab", 2, 0},
      {"backspace inside", {E, T("abc"), K(37), K(8)}, "ac", 1, 0},
      {"delete inside", {E, T("abc"), K(36), K(46)}, "bc", 0, 0},
      {"delete a range backwards", {E, T("abcdef"), {'D', 5, 1}}, "af", 2, 0},
      {"delete a range forwards", {E, T("abcdef"), {'P', 1}, {'D', 1, 3}}, "adef", 1, 0},
      {"range past the end is cut", {E, T("abc"), {'P', 1}, {'D', 1, 99}}, "a", 1, 0},
      {"max length cuts", {{'M', 5}, T("abcdefgh")}, "abcde", 0, 0},
      {"insert past max length", {{'M', 5}, E, T("abcd"), {'I', 0, 0, "xyz"}}, "abcdx", 5, 0},
      {"char without glyph", {E, T("ab"), {'C', 0, 0, "#"}}, "ab", 2, 0},
      {"char with glyph", {E, T("ab"), {'C', 0, 0, "c"}}, "abc", 3, 0},
      {"end and home", {E, T("abc"), K(36), K(39), K(35)}, "abc", 3, 0},
      {"caret right past the window scrolls by one",
       {E, {'V', 5}, T("abcdefgh"), K(36), K(39), K(39), K(39), K(39), K(39), K(39)}, "abcdefgh", 6, 1},
      {"caret left before the window scrolls back",
       {E, {'V', 5}, T("abcdefgh"), K(36), {'P', 7}, {'P', 1}}, "abcdefgh", 1, 1},
      {"scroll of a short text stays 0", {E, {'V', 10}, T("abc"), {'S', 2, 0}}, "abc", 3, 0},
      {"scroll past the end is pulled back", {E, {'V', 5}, T("abcdefghij"), {'P', 0}, {'S', 8, 0}}, "abcdefghij",
       5, 5},
      {"no visible length: no scrolling", {E, T("abcdef"), K(36), K(39), K(39), K(39)}, "abcdef", 3, 0},
      {"no visible length: scroll stops at the end", {E, T("abc"), {'S', 9, 0}}, "abc", 3, 3},
      {"shift and insert pastes", {E, T("ab"), K(45, 1)}, "abxy", 4, 0},
      {"ctrl and V pastes", {E, T("ab"), K(36), K(86, 2)}, "xyab", 2, 0},
      {"insert alone does nothing", {E, T("ab"), K(45)}, "ab", 2, 0},
  };
  // With visible length 5 the window follows the caret. Caret 6 on eight characters gives scroll 6
  // - 5 = 1, and scroll 8 on ten characters is pulled back to 10 - 5 = 5, with the caret moved to
  // 5. Without a visible length the caret does not scroll, but SetScroll can reach the text's end.
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    OText t;
    t.font = TestFont();
    for (const Step& s : c.steps) RunStep(t, s);
    if (c.text) {
      ASSERT_NE(t.GetText(), nullptr);
      EXPECT_STREQ(t.GetText(), c.text);
      EXPECT_EQ(t.GetLength(), std::string(c.text).size());
      // endPosition must equal the length after every edit.
      EXPECT_EQ(t.endPosition, t.GetLength());
    } else {
      EXPECT_EQ(t.GetText(), nullptr);
      EXPECT_EQ(t.GetLength(), 0u);
    }
    EXPECT_EQ(t.caret, c.caret);
    EXPECT_EQ(t.scroll, c.scroll);
  }
  // Restoring the hook keeps FakeClipboard from reaching later tests.
  OText::clipboardSource = saved;
}

TEST(ScreenText, Construction) {
  OText t;
  EXPECT_TRUE(t.useScreenCamera);
  EXPECT_FALSE(t.editable);
  EXPECT_EQ(t.maxLength, 1000000u);
  EXPECT_EQ(t.textMaterial.flags, 4);
  EXPECT_EQ(t.caretMaterial.GetAmbient(), OColor4(1, 1, 1, 1));
  EXPECT_TRUE(t.blend.enabled);
  EXPECT_FALSE(t.depthTest.enabled);
  EXPECT_TRUE(t.depthTest.write);
  EXPECT_EQ(t.caretRect[3], 20);
  char buf[8] = {'x'};
  // With no text GetText returns 0 and writes nothing, not even a terminator, so buf keeps its
  // 'x'.
  EXPECT_EQ(t.GetText(buf), 0u);
  EXPECT_EQ(buf[0], 'x');
}

TEST(ScreenText, SetTextFHasNoFixedLimit) {
  OText t;
  const std::string big(10000, 'q');
  // 10000 'q's, a hyphen and a digit give 10002 characters.
  t.SetTextF("%s-%d", big.c_str(), 7);
  EXPECT_EQ(t.GetLength(), 10002u);
  std::vector<char> out(t.GetLength() + 1);
  EXPECT_EQ(t.GetText(out.data()), 10002u);
  EXPECT_EQ(std::string(out.data()).substr(9998), "qq-7");
}

TEST(ScreenText, FontCells) {
  OFont f;
  ORefPtr<OTexture> tex(new OTexture);
  // Four columns and two rows make cells 0.25 wide and 0.5 high. 'a' is cell 0 in the top row and
  // spans v from 0.5 to 1. 'f' is cell 5, column 1 of the lower row, so its u starts at 0.25 and
  // its v at 0.
  OText::SetFont(f, tex, 4, 2, "abcdefghij", OVector2(0, 0), OVector2(1, 1));
  const OGlyph& a = f.glyphs['a'];
  EXPECT_EQ(a.texture.Get(), tex.Get());
  EXPECT_FLOAT_EQ(a.texCoords[0].u, 0);
  EXPECT_FLOAT_EQ(a.texCoords[0].v, 0.5f);  // row 0 is the top row
  EXPECT_FLOAT_EQ(a.texCoords[2].u, 0.25f);
  EXPECT_FLOAT_EQ(a.texCoords[2].v, 1.0f);
  const OGlyph& f5 = f.glyphs['f'];
  EXPECT_FLOAT_EQ(f5.texCoords[0].u, 0.25f);
  EXPECT_FLOAT_EQ(f5.texCoords[0].v, 0.0f);
  const OGlyph& past = f.glyphs['i'];  // cell 8 of 8: coordinates unchanged
  EXPECT_FLOAT_EQ(past.texCoords[1].u, 1.0f);
  EXPECT_FLOAT_EQ(past.texCoords[1].v, 0.0f);
  OFont g;
  // An empty texture reference gives glyphs with no texture.
  OText::SetFont(g, ORefPtr<OTexture>(), 4, 2, "a", OVector2(0, 0), OVector2(1, 1));
  EXPECT_FALSE(g.glyphs['a'].texture);
  ORefPtr<OTexture> hi(new OTexture);
  g.SetFont(hi, 1, 1, "\xC0", OVector2(0, 0), OVector2(1, 1));  // bytes above 127 index as unsigned
  EXPECT_EQ(g.glyphs[0xC0].texture.Get(), hi.Get());
}

TEST(ScreenText, LayoutTable) {
  struct Case {
    const char* what;
    const char* text;
    int alignment;
    float spacingY;
    unsigned visible;
    std::vector<OTextQuad> want;
  } cases[] = {
      {"left", "ab", 0, 0, 0, {{0, 0, 'a'}, {20, 0, 'b'}}},
      {"centred four", "abcd", 1, 0, 0, {{-40, 0, 'a'}, {-20, 0, 'b'}, {0, 0, 'c'}, {20, 0, 'd'}}},
      {"right", "ab", 2, 0, 0, {{-40, 0, 'a'}, {-20, 0, 'b'}}},
      {"line feed", "ab\ncd", 0, 0.5f, 0, {{0, 10, 'a'}, {20, 10, 'b'}, {0, -20, 'c'}, {20, -20, 'd'}}},
      {"visible length", "abcdef", 0, 0, 2, {{0, 0, 'a'}, {20, 0, 'b'}}},
      {"missing glyph shows '?'", "a#", 0, 0, 0, {{0, 0, 'a'}, {20, 0, '#'}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OText t;
    t.font = TestFont();
    t.SetText(c.text);
    t.alignment = c.alignment;
    t.SetCharSize(20, 20, 0, c.spacingY);
    t.SetVisibleLength(c.visible, 0);
    std::vector<OTextQuad> got;
    t.Layout(&got);
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_FLOAT_EQ(got[i].x, c.want[i].x) << i;
      EXPECT_FLOAT_EQ(got[i].y, c.want[i].y) << i;
      EXPECT_EQ(got[i].code, c.want[i].code) << i;
    }
    if (std::string(c.text).find('#') != std::string::npos) {
      // The missing glyph keeps its own code in the quad, while the font's '#' entry ends up with
      // the texture of '?'.
      EXPECT_EQ(t.font->glyphs['#'].texture.Get(), t.font->glyphs['?'].texture.Get());
    }
  }
}

TEST(ScreenText, ScreenCamera) {
  InitScreenCamera();
  int x, y, w, h;
  ScreenCamera.GetViewport(&x, &y, &w, &h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  EXPECT_TRUE(ScreenCamera.orthographic);
  EXPECT_EQ(ScreenCamera.GetClearFlags(), 0);
  // The orthographic camera sits over the centre of its 1024 by 768 viewport, at (512, 384), 100
  // units out.
  EXPECT_TRUE(ScreenCamera.GetPosition() == OVector3(512, 384, 100));
}

TEST(ScreenText, PasteConvertsToTheEditionsCodePage) {
  OText::ClipboardSource saved = OText::clipboardSource;
  OText::clipboardSource = FakeClipboard;
  const platform::CodePage page = platform::GetCodePage();
  platform::SetCodePage(platform::CodePage::Cp1251);
  gClipboard = "\xD0\x9F\xD1\x8F";  // U+041F U+044F
  OText t;
  t.SetEditable(true);
  // Paste reads UTF-8 from the clipboard and stores it in the current code page. The code page and
  // the hook are put back at the end.
  t.Paste();
  EXPECT_STREQ(t.GetText(), "\xCF\xFF");
  gClipboard.clear();  // an empty clipboard pastes nothing
  t.Paste();
  EXPECT_EQ(t.GetLength(), 2u);
  platform::SetCodePage(page);
  OText::clipboardSource = saved;
}

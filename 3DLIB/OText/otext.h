// Screen text: a line or block of text drawn with a bitmap font, each
// character a textured quad cut from a grid of glyphs. A text is a model,
// so it sits in the scene graph; by default it draws with a fixed screen
// camera of 1024 x 768 units. It can be edited: a caret, a visible window
// that scrolls, key and character input and pasting from the clipboard.
#pragma once

#include <string>
#include <vector>

#include "foundation/olog.h"
#include "foundation/orefptr.h"
#include "scene/oblend.h"
#include "scene/ocamera.h"
#include "scene/omaterial.h"
#include "scene/omodel.h"
#include "scene/otexture.h"
#include "scene/oteststates.h"

struct OGlyph {
  OGlyph();
  ORefPtr<OTexture> texture;  // empty = no glyph
  OVector2 texCoords[4];      // lower left, lower right, upper right, upper left
};

struct OFont {
  virtual ~OFont() = default;
  // See OText::SetFont.
  void SetFont(ORefPtr<OTexture> texture, int cols, int rows, const char* charMap, OVector2 from, OVector2 to);
  OGlyph glyphs[256];
};

// The camera of screen text: 1024 x 768 units, looking down -Z.
extern OCamera ScreenCamera;
void InitScreenCamera();
// A start-up object: constructing it runs InitScreenCamera. One is built with
// the screen camera at program start.
struct ScreenCameraInit {
  ScreenCameraInit() { InitScreenCamera(); }
};

// One character quad of a text's layout.
struct OTextQuad {
  float x, y;           // lower left corner
  unsigned char code;   // the character whose glyph is drawn
};

class OText : public OModel {
 public:
  OText();
  ~OText() override;
  void Render() override;
  // key: Windows virtual-key code; flags: modifier bits (1 Shift, 2 Ctrl),
  // added to the keys held now.
  virtual void OnKeyDown(int key, int flags);
  virtual void OnChar(char c, int flags);

  // Gives the characters of charMap, in order, the cells of a cols x rows
  // grid laid over the texture rectangle from..to (row 0 at the top).
  static void SetFont(OFont& font, ORefPtr<OTexture> texture, int cols, int rows, const char* charMap,
                      OVector2 from, OVector2 to);

  void SetText(const char* s);
  void SetTextF(const char* format, ...) OLOG_PRINTF(2, 3);
  // Copies the text with its terminator into out (GetLength() + 1 bytes);
  // returns the length, 0 with nothing copied when there is no text.
  unsigned GetText(char* out) const;
  const char* GetText() const { return hasText ? text.c_str() : nullptr; }
  unsigned GetLength() const { return length; }
  void SetVisibleLength(unsigned count, int second) {
    visibleCount = count;
    secondValue = second;
  }
  void SetCharSize(float width, float height, float sx, float sy) {
    charWidth = width;
    charHeight = height;
    spacingX = sx;
    spacingY = sy;
  }
  void SetCaretRect(float x, float y, float w, float h) {
    caretRect[0] = x;
    caretRect[1] = y;
    caretRect[2] = w;
    caretRect[3] = h;
  }
  void SetEditable(bool on);

  void SetCaret(int p);
  void SetScroll(int first, int second);
  void ScrollBy(int dx, int dy);
  void InsertText(const char* s);
  void DeleteRange(int a, int b);
  void Paste();

  // The quads Render draws for the characters (missing glyphs fall back to '?').
  void Layout(std::vector<OTextQuad>* out);

  // Where Paste takes its text from (UTF-8); the system clipboard by default.
  using ClipboardSource = bool (*)(std::string* utf8);
  static ClipboardSource clipboardSource;

  ORefPtr<OFont> font;
  OMaterial caretMaterial;
  OMaterial textMaterial;
  OBlend blend;
  ODepthTest depthTest;
  bool useScreenCamera;
  int alignment;
  int caret;
  float caretRect[4];
  int scroll;
  int scrollSecond;
  bool editable;
  std::string text;
  bool hasText;
  unsigned length;
  unsigned endPosition;
  unsigned maxLength;
  int secondValue;
  unsigned visibleCount;
  float charHeight, charWidth;
  float spacingX, spacingY;
};

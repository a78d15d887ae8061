/*
 * Draws and edits single-font screen text. SetFont fills a font's 256 glyph slots with cells of a
 * texture grid. SetText, InsertText and DeleteRange keep text, length, endPosition and caret in
 * step, and SetCaret and SetScroll keep the caret inside the window of visibleCount characters
 * that starts at scroll. Layout turns the characters in that window into quad corners, and Render
 * draws them as immediate-mode OpenGL quads, plus a caret rectangle, between PushRenderState and
 * PopRenderState. Key and character handlers feed the same editing calls, and Paste reads through
 * a replaceable clipboard function.
 */
#include "OText/otext.h"

#include "foundation/oformat.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "platform/sdl/osdlevents.h"
#include "platform/sdl/osdltext.h"
#include "render/orenderer.h"

// Shared by every OText whose useScreenCamera is set, so changing it moves all such texts at once.
OCamera ScreenCamera;

// Sets a 1024 x 768 viewport and frustum with no clearing, resets the camera's matrix and then
// places it at (512, 384, 100), over the centre of that rectangle.
void InitScreenCamera() {
  ScreenCamera.SetViewport(0, 0, 1024, 768);
  ScreenCamera.SetFrustum(1024.0f, 768.0f, 0.5f, 1000.0f, false);
  ScreenCamera.SetClearFlags(0);
  ScreenCamera.matrix.SetIdentity();
  ScreenCamera.SetPosition(OVector3(512.0f, 384.0f, 100.0f));
}

// Built right after the camera (same file, so in this order): every text
// drawn before anything else touches the camera, such as the intro's version
// line, looks at the 1024 x 768 screen rectangle and clears nothing.
ScreenCameraInit gScreenCameraInit;

namespace {

// Copies SDL's clipboard string into utf8 and frees SDL's buffer. Returns false when the clipboard
// has no text or SDL returns none, and Paste then inserts nothing.
bool SystemClipboard(std::string* utf8) {
  if (!SDL_HasClipboardText()) return false;
  char* t = SDL_GetClipboardText();
  if (!t) return false;
  *utf8 = t;
  SDL_free(t);
  return true;
}

}  // namespace

// Paste's default. Any function of the same signature can replace it, and a null pointer turns
// pasting off.
OText::ClipboardSource OText::clipboardSource = SystemClipboard;

// These coordinates cover the whole texture. A glyph keeps them when SetFont gives it a texture
// but no grid cell.
OGlyph::OGlyph() {
  texCoords[0].Set(0, 0);
  texCoords[1].Set(1, 0);
  texCoords[2].Set(1, 1);
  texCoords[3].Set(0, 1);
}

void OFont::SetFont(ORefPtr<OTexture> texture, int cols, int rows, const char* charMap, OVector2 from,
                    OVector2 to) {
  OText::SetFont(*this, texture, cols, rows, charMap, from, to);
}

void OText::SetFont(OFont& font, ORefPtr<OTexture> texture, int cols, int rows, const char* charMap,
                    OVector2 from, OVector2 to) {
  // Without a texture or a character map the font is left unchanged.
  if (!texture || !charMap) return;
  // Cell size in texture units. A zero column or row count gives 0 instead of dividing by zero.
  // For example, from (0,0) to (1,1) with 16 columns gives w = 0.0625.
  const float w = cols ? (to.u - from.u) / static_cast<float>(cols) : 0.0f;
  const float h = rows ? (to.v - from.v) / static_cast<float>(rows) : 0.0f;
  // Position i in the map picks the grid cell, and the character's byte picks the glyph slot. A
  // character listed twice ends up with its later cell.
  for (int i = 0; charMap[i]; ++i) {
    OGlyph& g = font.glyphs[static_cast<unsigned char>(charMap[i])];
    g.texture = texture;
    // Characters past the cols x rows cells, and every character when the grid has no cells, get
    // the texture but keep their current coordinates.
    if (cols <= 0 || rows <= 0 || i >= cols * rows) continue;
    const int column = i % cols, row = i / cols;
    const float u = from.u + static_cast<float>(column) * w;
    // Rows count from the top while v grows upward. With 16 rows and h = 0.0625, map index 17
    // (column 1, row 1) gets u = 0.0625 and v = 14 x 0.0625 = 0.875.
    const float v = from.v + static_cast<float>(rows - 1 - row) * h;
    g.texCoords[0].Set(u, v);
    g.texCoords[1].Set(u + w, v);
    g.texCoords[2].Set(u + w, v + h);
    g.texCoords[3].Set(u, v + h);
  }
}

OText::OText()
    : OModel(nullptr),
      depthTest(kCompareLess, false),
      useScreenCamera(true),
      alignment(0),
      caret(0),
      caretRect{0.0f, 0.0f, 4.0f, 20.0f},
      scroll(0),
      scrollSecond(0),
      editable(false),
      hasText(false),
      length(0),
      endPosition(0),
      maxLength(1000000),
      secondValue(1),
      visibleCount(0),
      charHeight(20.0f),
      charWidth(20.0f),
      spacingX(0.0f),
      spacingY(0.0f) {
  textMaterial.flags = 4;
  textMaterial.ambient.Set(1, 1, 1, 1);
  textMaterial.diffuse.Set(1, 1, 1, 1);
  textMaterial.specular.Set(0, 0, 0, 1);
  // The caret starts with the same white material that has no specular term. Set caretMaterial
  // after construction to give the caret its own colour.
  caretMaterial = textMaterial;
  blend.enabled = true;
  // By default text blends over what lies behind it and ignores the depth buffer.
  depthTest.enabled = false;
}

OText::~OText() = default;

// ---------------------------------------------------------------- text

void OText::SetText(const char* s) {
  // A null string removes the text, so GetText returns null and Layout draws nothing. An empty
  // string still counts as text.
  if (!s) {
    text.clear();
    hasText = false;
    length = endPosition = 0;
    if (editable) caret = 0;
    return;
  }
  // Strings longer than maxLength bytes are cut. An editable caret moves to the end directly,
  // without SetCaret, so scroll is not adjusted here.
  const size_t n = std::min<size_t>(std::strlen(s), maxLength);
  text.assign(s, n);
  hasText = true;
  length = endPosition = static_cast<unsigned>(n);
  if (editable) caret = static_cast<int>(endPosition);
}

void OText::SetTextF(const char* format, ...) {
  if (!format) return;
  va_list args;
  va_start(args, format);
  const std::string out = OFormatV(format, args);
  va_end(args);
  SetText(out.c_str());
}

unsigned OText::GetText(char* out) const {
  if (!hasText || !out) return 0;
  // Copies length + 1 bytes, including the terminator that c_str provides. The caller's buffer
  // must hold that many.
  std::memcpy(out, text.c_str(), length + 1);
  return length;
}

void OText::SetEditable(bool on) {
  editable = on;
  // Turning editing on puts the caret at the end and scrolls it into view.
  if (on) SetCaret(static_cast<int>(length));
}

// ---------------------------------------------------------------- caret and scrolling

void OText::SetCaret(int p) {
  // The caret may equal length, which is one past the last character.
  caret = std::max(0, std::min(p, static_cast<int>(length)));
  // If the caret is before the window, scroll back until it is the first visible character. If it
  // is beyond the window, scroll forward until it sits just past the last visible one. For
  // example, scroll 0, window 10 and caret 12 give ScrollBy(2).
  if (caret < scroll) {
    ScrollBy(caret - scroll, 0);
  } else if (visibleCount && caret - scroll > static_cast<int>(visibleCount)) {
    // A visible length of 0 means no limit: nothing scrolls then.
    ScrollBy(caret - scroll - static_cast<int>(visibleCount), 0);
  }
}

void OText::SetScroll(int first, int second) {
  // Signed arithmetic throughout: a text shorter than its window scrolls to 0.
  scroll = first;
  scrollSecond = second;
  const int len = static_cast<int>(length), vis = static_cast<int>(visibleCount);
  // Keeps the window full. With length 10, window 4 and first 8, scroll becomes 6. With length 3
  // it becomes -1, and the next line turns that into 0.
  if (len - scroll < vis) scroll = len - vis;
  if (scroll < 1) scroll = 0;
  // Pulls the caret into the window. SetCaret may call ScrollBy again, but that call ends because
  // the caret is now inside the window.
  if (scroll > caret)
    SetCaret(scroll);
  else if (vis && caret - scroll > vis)
    SetCaret(scroll + vis);
  if (scrollSecond < 1) scrollSecond = 0;
}

void OText::ScrollBy(int dx, int dy) { SetScroll(scroll + dx, scrollSecond + dy); }

// ---------------------------------------------------------------- editing

void OText::InsertText(const char* s) {
  if (!s) return;
  const int old = caret;
  // Clamping the caret to the string keeps substr from throwing.
  const size_t at = std::min<size_t>(static_cast<size_t>(std::max(caret, 0)), text.size());
  std::string next = text.substr(0, at);
  next += s;
  next += text.substr(at);
  SetText(next.c_str());
  // Places the caret after the inserted text. SetCaret clamps it when maxLength has cut the
  // result.
  SetCaret(old + static_cast<int>(std::strlen(s)));
}

void OText::DeleteRange(int a, int b) {
  int hi = std::max(a, b);
  const int lo = std::max(std::min(a, b), 0);
  // a and b may come in either order. A range that is empty or lies past the text deletes nothing.
  // For example, backspace with the caret at 5 calls DeleteRange(5, 4): lo 4, hi 5, one character
  // is erased, and the caret ends at 4.
  if (!(lo < static_cast<int>(length) && hi >= 1 && hi > lo)) return;
  hi = std::min(hi, static_cast<int>(length));
  text.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
  // The text is shorter now: so are its length and end.
  length = static_cast<unsigned>(text.size());
  endPosition = length;
  // When a > b the deletion was before the caret, so the caret moves back by the count removed. A
  // forward delete keeps the caret, which SetCaret re-clamps.
  if (a > b)
    SetCaret(caret - (hi - lo));
  else
    SetCaret(caret);
}

void OText::Paste() {
  std::string utf8;
  if (!clipboardSource || !clipboardSource(&utf8)) return;
  // platform::FromUtf8 converts the clipboard text to the text's bytes. An empty result inserts
  // nothing.
  const std::string bytes = platform::FromUtf8(utf8);
  if (bytes.empty()) return;
  InsertText(bytes.c_str());
}

void OText::OnKeyDown(int key, int flags) {
  // Modifiers passed by the caller are combined with those held now, so either source enables
  // pasting.
  const int mods = flags | platform::Modifiers();
  switch (key) {
    // Keys 37 and 39 move the caret one back or forward, 35 moves it to endPosition and 36 to 0.
    // Keys 8 and 46 delete the character before or after the caret. Key 45 with Shift and key 86
    // with Ctrl paste.
    case 37: SetCaret(caret - 1); break;
    case 39: SetCaret(caret + 1); break;
    case 35: SetCaret(static_cast<int>(endPosition)); break;
    case 36: SetCaret(0); break;
    case 8: DeleteRange(caret, caret - 1); break;
    case 46: DeleteRange(caret, caret + 1); break;
    case 45:
      if (mods & platform::kModShift) Paste();
      break;
    case 86:
      if (mods & platform::kModCtrl) Paste();
      break;
    default: break;
  }
}

void OText::OnChar(char c, int flags) {
  // Only characters that have a glyph texture are inserted, so the font decides which characters
  // are accepted. Character 0 never is.
  if (!font || c == 0) return;
  if (!font->glyphs[static_cast<unsigned char>(c)].texture) return;
  const char s[2] = {c, 0};
  InsertText(s);
}

// ---------------------------------------------------------------- drawing

void OText::Layout(std::vector<OTextQuad>* out) {
  out->clear();
  if (!font || !hasText) return;
  // Width of one character step. For example, charWidth 20 with spacingX 0.5 gives 30.
  const float advance = (1.0f + spacingX) * charWidth;
  float x = 0.0f, y = charHeight * spacingY;
  const float full = static_cast<float>(length) * advance;
  // Alignment 1 centres the whole text on x 0 and alignment 2 ends it there, using the full length
  // even when only part is visible. With length 10 and advance 20, alignment 1 starts at -100 and
  // alignment 2 at -200.
  if (alignment == 1) x -= full * 0.5f;
  if (alignment == 2) x -= full;
  const float lineStart = x;
  // Only characters from scroll up to scroll + visibleCount are laid out. A visibleCount of 0 lays
  // out the rest of the text.
  const int first = std::max(scroll, 0);
  const int last = visibleCount ? std::min(static_cast<int>(length), first + static_cast<int>(visibleCount))
                                : static_cast<int>(length);
  for (int i = first; i < last; ++i) {
    const unsigned char code = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
    OGlyph& glyph = font->glyphs[code];
    if (!glyph.texture && code != '\n') glyph = font->glyphs[static_cast<unsigned char>('?')];
    if (glyph.texture) out->push_back(OTextQuad{x, y, code});
    x += advance;
    // A newline returns x to the line start and moves y down by (1 + spacingY) x charHeight, for
    // example 20 units with charHeight 20 and no spacing.
    if (code == '\n') {
      x = lineStart;
      y -= (1.0f + spacingY) * charHeight;
    }
  }
}

void OText::Render() {
  if (!font || !gRenderer || !visible) return;
  // Pushes render state before any change so that PopRenderState at the end restores everything
  // below.
  PushRenderState();
  if (useScreenCamera) ScreenCamera.Enable();
  // The text's own matrix goes on top of the screen camera, so its position is in the camera's
  // 1024 x 768 units.
  gRenderer->MultMatrix(matrix.m, kMatrixModelView);
  textMaterial.Apply();
  depthTest.Apply();
  blend.Apply();
  gRenderer->ReapplyStates();

  std::vector<OTextQuad> quads;
  Layout(&quads);
  for (const OTextQuad& q : quads) {
    const OGlyph& g = font->glyphs[q.code];
    // Each quad binds its own glyph's texture, so glyphs from different textures can appear in one
    // text.
    g.texture->Apply();
    glBegin(GL_QUADS);
    // Vertices follow the same corner order as texCoords: lower left, lower right, upper right,
    // upper left.
    glTexCoord2fv(&g.texCoords[0].u);
    glVertex3f(q.x, q.y, 0.0f);
    glTexCoord2fv(&g.texCoords[1].u);
    glVertex3f(q.x + charWidth, q.y, 0.0f);
    glTexCoord2fv(&g.texCoords[2].u);
    glVertex3f(q.x + charWidth, q.y + charHeight, 0.0f);
    glTexCoord2fv(&g.texCoords[3].u);
    glVertex3f(q.x, q.y + charHeight, 0.0f);
    glEnd();
  }

  if (editable && caret <= static_cast<int>(length)) {
    // Clearing the texture makes the caret a flat rectangle in caretMaterial.
    gRenderer->SetTexture(nullptr);
    caretMaterial.Apply();
    // The caret's x counts visible character steps from scroll. For example, advance 20, caret 3,
    // scroll 1 and caretRect[0] 0 give x = 40. It always uses caretRect[1] for y, whatever line
    // the caret is on.
    const float x = (1.0f + spacingX) * static_cast<float>(caret - scroll) * charWidth + caretRect[0];
    const float y = caretRect[1];
    glBegin(GL_QUADS);
    glVertex3f(x, y, 0.0f);
    glVertex3f(x + caretRect[2], y, 0.0f);
    glVertex3f(x + caretRect[2], y + caretRect[3], 0.0f);
    glVertex3f(x, y + caretRect[3], 0.0f);
    glEnd();
  }

  // Logs at most ten pending OpenGL errors, stopping at the first GL_NO_ERROR.
  for (int i = 0; i < 10; ++i) {
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR) break;
    gLog.Error("%s:%s:%d GL error - %s", "", "3DLIB/OText", 311,
               reinterpret_cast<const char*>(gluErrorString(e)));
  }
  PopRenderState();
}

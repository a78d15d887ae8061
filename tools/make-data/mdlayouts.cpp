// The screen layouts: every screen's scene of textured quads on the
// 1024 x 768 interface view (origin in the middle, y up), with the named
// models its controls look up. The screens turn their scene a quarter turn
// about X, so a layout lies in the file's XZ plane facing +Y with screen up
// along -Z; the logo and intro scenes are drawn as they are (XY plane,
// facing +Z).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "foundation/opropertyset.h"
#include "mdcaptions.h"
#include "mdcommon.h"
#include "mdimage.h"
#include "mdlayouts.h"
#include "mdmodel.h"
#include "mdmodels.h"
#include "mdtextures.h"
#include "platform/oplatform.h"

namespace md {

namespace {

Rgba C(uint32_t hex, float a = 1) { return Hex(hex, a); }

TextPainter& Painter() {
  static TextPainter tp;
  static bool opened = tp.Open(FontPath());
  (void)opened;
  return tp;
}

// ---- captions ---------------------------------------------------------------
//
// Every caption of a kind is set at one glyph size on the 1024 x 768 screen,
// whatever the scale of its picture and in both editions: the titles of the
// panels, the buttons' captions, the body text and the labels beside tick
// boxes and fields. Each caption is drawn into a box; a text that cannot fit
// its box at its size is reported and fails the run, like a caption the
// language lacks, so that no text is squeezed or runs over its frame unseen
// (the box is widened, the line broken or the caption shortened instead).
constexpr float kTitleSize = 36;
constexpr float kButtonSize = 25;
constexpr float kBodySize = 24;
constexpr float kLabelSize = 24;
// Body lines step by this many glyph heights.
constexpr float kLineStep = 1.45f;

// A picture drawn quadW x quadH on the screen: its pixels per screen unit.
struct PictureScale {
  float x = 1, y = 1;
};
PictureScale ScaleOf(const Image& img, float quadW, float quadH) { return {img.w / quadW, img.h / quadH}; }

TextPainter::Style CaptionStyle(float sizeX, float sizeY, Rgba top, Rgba bottom, Rgba outline, float outlineWidth) {
  TextPainter::Style s;
  s.pixelWidth = sizeX;
  s.pixelHeight = sizeY;
  s.top = top;
  s.bottom = bottom;
  s.outline = outline;
  s.outlineWidth = outlineWidth;
  return s;
}

// Dark text without outline or shadow, for the light panels.
TextPainter::Style PlainStyle(float sizeX, float sizeY, Rgba colour = C(0x0B2A55)) {
  TextPainter::Style s = CaptionStyle(sizeX, sizeY, colour, colour, colour, 0.0f);
  s.shadow = 0;
  return s;
}

// Width of a line's ink, its outline included.
float InkWidth(const std::string& text, const TextPainter::Style& s) {
  return Painter().Measure(text, s) + 2 * s.outlineWidth;
}

// Notes a caption that does not fit its box (pixels of its picture).
bool Fits(const std::string& text, const char* what, float need, float room) {
  if (need <= room + 0.01f) return true;
  char detail[160];
  std::snprintf(detail, sizeof detail, "%s %.0f pixels, its box %.0f (pixels of its picture)", what, need, room);
  NoteOverflow(text, detail);
  return false;
}

// Fills lines up to `room` wide, breaking between words; a run of blanks
// (as between the two halves of a help line) is one break.
std::vector<std::string> FillLines(const std::string& text, const TextPainter::Style& s, float room) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    size_t blanks = text.find_first_not_of(' ', i);
    if (blanks == std::string::npos) break;
    std::string lead = text.substr(i, blanks - i);
    size_t end = text.find(' ', blanks);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(blanks, end - blanks);
    if (line.empty()) {
      line = word;
    } else if (InkWidth(line + lead + word, s) <= room) {
      line += lead + word;
    } else {
      lines.push_back(line);
      line = word;
    }
    i = end;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Breaks a text into lines no wider than room, as few as it can and as even
// as they go (no lone word on a line of its own). A text that fits stays
// one line.
std::vector<std::string> Wrap(const std::string& text, const TextPainter::Style& s, float room) {
  if (InkWidth(text, s) <= room) return {text};
  std::vector<std::string> lines = FillLines(text, s, room);
  // The narrowest measure that still takes no more lines.
  float lo = room / float(lines.size() + 1), hi = room;
  for (int i = 0; i < 16; ++i) {
    const float mid = (lo + hi) / 2;
    std::vector<std::string> tried = FillLines(text, s, mid);
    bool fits = tried.size() <= lines.size();
    for (const std::string& l : tried) fits = fits && InkWidth(l, s) <= mid;
    if (fits) hi = mid;
    else lo = mid;
  }
  std::vector<std::string> even = FillLines(text, s, hi);
  return even.size() <= lines.size() ? even : lines;
}

// A caption centred on (cx, cy) in a box `room` pixels wide, broken into at
// most maxLines lines.
void CaptionIn(Image& img, const std::string& english, float cx, float cy, const TextPainter::Style& s, float room,
               int maxLines = 1) {
  const std::string text = Translate(english);
  std::vector<std::string> lines = maxLines > 1 ? Wrap(text, s, room) : std::vector<std::string>{text};
  if (int(lines.size()) > maxLines) {
    NoteOverflow(text, "takes " + std::to_string(lines.size()) + " lines, its box " + std::to_string(maxLines));
    return;
  }
  const float step = s.pixelHeight * 1.05f;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!Fits(lines[i], "needs", InkWidth(lines[i], s), room)) continue;
    Painter().DrawCentred(img, lines[i], cx, cy + step * (float(i) - (lines.size() - 1) / 2.0f), s);
  }
}

// A caption of `size` pixels across the picture (one line, within 9/10 of
// its width).
void Caption(Image& img, const std::string& english, float cx, float cy, float size, Rgba top = C(0xFFFFFF),
             Rgba bottom = C(0xDDF4FF), Rgba outline = C(0x0B2A55), float outlineWidth = 2.5f) {
  CaptionIn(img, english, cx, cy, CaptionStyle(size, size, top, bottom, outline, outlineWidth), img.w * 0.9f);
}

// Body text: lines set left-aligned at the body size from (x0, y0), the
// first line's centre, each broken between words to stay left of x1; all
// must end above y1 (pixels of the picture). An empty line is a gap. With
// `flow` the lines are one paragraph, broken anew as a whole.
void BodyText(Image& img, const std::vector<std::string>& english, PictureScale k, float x0, float y0, float x1, float y1,
              bool flow) {
  const TextPainter::Style s = PlainStyle(kBodySize * k.x, kBodySize * k.y);
  const float step = kLineStep * s.pixelHeight;
  std::vector<std::string> texts;
  for (const std::string& e : english) {
    if (flow && !texts.empty() && !texts.back().empty() && !e.empty()) texts.back() += " " + Translate(e);
    else texts.push_back(Translate(e));
  }
  float y = y0;
  for (const std::string& text : texts) {
    for (const std::string& line : Wrap(text, s, x1 - x0)) {
      const float w = InkWidth(line, s);
      if (Fits(line, "needs", w, x1 - x0) && Fits(line, "reaches down to", y + s.pixelHeight * 0.5f, y1))
        Painter().DrawCentred(img, line, x0 + w / 2, y, s);
      y += step;
    }
  }
}

// A picture on the 1024 x 768 screen drawn w x h. Where that is at least
// 4/5 of its texture's size the default filter samples the full picture
// anyway: the plain bilinear filter is the same picture at a lower cost.
Material Flat(std::shared_ptr<Image> img, float w, float h) {
  const bool full = w >= 0.8f * static_cast<float>(NearestPowerOfTwo(img->w)) &&
                    h >= 0.8f * static_cast<float>(NearestPowerOfTwo(img->h));
  Material m = Textured(std::move(img), true, false);
  if (full) m.textures[0].filter = 1;
  return m;
}

// A quad on the interface view: screen centre (cx, cy), size w x h, depth d
// toward the viewer. rotated: the layout is turned by the screen (XZ plane).
Mesh ScreenQuad(float cx, float cy, float w, float h, float d, bool rotated) {
  Mesh q = Quad(0, 0, w, h, 0);
  Mesh out;
  OMatrix at = rotated ? Translate(cx, d, -cy) * RotX(-kPi / 2) : Translate(cx, cy, d);
  out.Append(q, at, 0);
  return out;
}

Node QuadNode(const std::string& name, float cx, float cy, float w, float h, float d, std::shared_ptr<Image> img,
              bool rotated = true) {
  Mesh m = ScreenQuad(cx, cy, w, h, d, rotated);
  m.groups[0].mat = Flat(std::move(img), w, h);
  return MakeNode(name, m);
}

// ---- pictures -------------------------------------------------------------

enum Look { kNormal, kActive, kPressed };

// A whole number of fours near v.
int Round4(float v) { return std::max(4, int(std::lround(v / 4)) * 4); }

// A button drawn quadW x quadH on the screen; its picture is 256 x 64 for
// the usual 230 x 58 and in proportion for any other size. Its caption
// stays clear of the rounded ends.
// Many screens share a button (OK, Back, ...): each picture is drawn once
// per set for the text it shows. Each set draws its own, so that a caption
// refused is met, and reported, in every set that shows it.
std::map<std::string, std::shared_ptr<Image>>& DrawnButtons() {
  static std::map<std::string, std::shared_ptr<Image>> drawn;
  return drawn;
}

std::shared_ptr<Image> ButtonImage(const std::string& caption, Look look, float quadW, float quadH) {
  const int w = Round4(256 * quadW / 230), h = Round4(64 * quadH / 58);
  std::shared_ptr<Image>& img = DrawnButtons()[Translate(caption) + "|" + std::to_string(look) + "|" + std::to_string(w) + "x" + std::to_string(h)];
  if (img) return img;
  img = std::make_shared<Image>(w, h, Rgba{1, 1, 1, 0});
  Rgba top = look == kActive ? C(0x8FF0FF) : look == kPressed ? C(0x2A9AC8) : C(0x5CD0F5);
  Rgba bottom = look == kActive ? C(0x2A9AE8) : look == kPressed ? C(0x155A90) : C(0x1A74BE);
  float off = look == kPressed ? 2.0f : 0.0f;
  if (look == kActive) FillRoundRect(*img, 0, 0, w, h, h * 0.5f, C(0xFFF3A0, 0.55f), C(0xFFD050, 0.55f));
  FillRoundRect(*img, 3, 4 + off, w - 3, h - 2 + off, h * 0.42f, C(0x0B2A55, 0.9f), C(0x0B2A55, 0.9f));
  FillRoundRect(*img, 6, 6 + off, w - 6, h - 5 + off, h * 0.38f, top, bottom);
  FillRoundRect(*img, 14, 8 + off, w - 14, h * 0.42f + off, h * 0.2f, Rgba{1, 1, 1, 0.35f}, Rgba{1, 1, 1, 0.04f});
  const PictureScale k = ScaleOf(*img, quadW, quadH);
  CaptionIn(*img, caption, w / 2.0f, h / 2.0f + off,
            CaptionStyle(kButtonSize * k.x, kButtonSize * k.y, look == kActive ? C(0xFFFBE0) : C(0xFFFFFF),
                         look == kActive ? C(0xFFE08A) : C(0xDDF4FF), C(0x0B2A55), 2.5f),
            w - 0.5f * h);
  return img;
}

// Where a panel's body text may go, in screen units from the panel's left
// and top edges: left of `right` and above `bottom` (0: the panel's own
// margins); `flow`: its lines are one paragraph.
struct TextRoom {
  float right = 0, bottom = 0;
  bool flow = false;
};

// A panel drawn quadW x quadH on the screen from a picture imgW pixels wide
// (and as high as the panel's shape asks): a title band over body text.
std::shared_ptr<Image> PanelImage(int imgW, float quadW, float quadH, const std::string& title,
                                  const std::vector<std::string>& lines, TextRoom room = {}) {
  const int w = imgW, h = Round4(imgW * quadH / quadW);
  auto img = std::make_shared<Image>(w, h, Rgba{1, 1, 1, 0});
  const PictureScale k = ScaleOf(*img, quadW, quadH);
  FillRoundRect(*img, 2, 2, w - 2, h - 2, 28, C(0x0B2A55, 0.85f), C(0x0B2A55, 0.85f));
  FillRoundRect(*img, 7, 7, w - 7, h - 7, 24, C(0xE8FAFF, 0.94f), C(0xB8E6F5, 0.94f));
  // A few bubbles as decoration.
  Rng rng(uint32_t(w * 7 + h + title.size()));
  for (int i = 0; i < 9; ++i) {
    float x = rng.R(20, w - 20), y = rng.R(h * 0.7f, h - 20), r = rng.R(4, 12);
    FillCircle(*img, x, y, r, C(0xFFFFFF, 0.45f));
    FillCircle(*img, x - r * 0.3f, y - r * 0.3f, r * 0.35f, C(0xFFFFFF, 0.8f));
  }
  float textTop = 40;
  if (!title.empty()) {
    const float titleH = kTitleSize * k.y;
    FillRoundRect(*img, 20, 16, w - 20, 16 + titleH * 1.6f, 18, C(0x3FB8E8), C(0x1A6FB0));
    // The title keeps clear of the band's rounded ends.
    CaptionIn(*img, title, w / 2.0f, 16 + titleH * 0.8f,
              CaptionStyle(kTitleSize * k.x, titleH, C(0xFFFFFF), C(0xDDF4FF), C(0x0B2A55), 2.5f), w - 64.0f);
    textTop = 16 + titleH * 1.6f + 22;
  }
  if (!lines.empty()) {
    const float x1 = room.right > 0 ? room.right * k.x : w - 32.0f;
    const float y1 = room.bottom > 0 ? room.bottom * k.y : h - 24.0f;
    BodyText(*img, lines, k, 32, textTop + kBodySize * k.y * 0.5f, x1, y1, room.flow);
  }
  return img;
}

std::shared_ptr<Image> CheckImage(bool ticked, Look look) {
  static std::map<int, std::shared_ptr<Image>> drawn;
  std::shared_ptr<Image>& img = drawn[ticked * 10 + look];
  if (img) return img;
  img = std::make_shared<Image>(64, 64, Rgba{1, 1, 1, 0});
  if (look != kNormal) FillRoundRect(*img, 0, 0, 64, 64, 16, C(0xFFE070, 0.5f), C(0xFFC040, 0.5f));
  FillRoundRect(*img, 6, 6, 58, 58, 12, C(0x0B2A55), C(0x0B2A55));
  FillRoundRect(*img, 10, 10, 54, 54, 9, C(0xFFFFFF), C(0xCFEFFA));
  if (ticked) {
    std::vector<float> tick = {14, 32, 24, 24, 30, 36, 50, 10, 56, 18, 30, 52};
    FillPolygon(*img, tick, C(0x1FA84A));
  }
  return img;
}

std::shared_ptr<Image> FieldImage(Look look) {
  auto img = std::make_shared<Image>(256, 64, Rgba{1, 1, 1, 0});
  FillRoundRect(*img, 2, 6, 254, 58, 14, look == kNormal ? C(0x0B2A55, 0.9f) : C(0xFFC040), C(0x0B2A55, 0.9f));
  FillRoundRect(*img, 6, 10, 250, 54, 11, C(0xFFFFFF, 0.96f), C(0xE0F4FA, 0.96f));
  return img;
}

// A label drawn quadW x quadH on the screen at the label size, dark on the
// light panels: centred, or (beside a tick box) from its left end.
std::shared_ptr<Image> LabelImage(const std::string& text, float quadW, float quadH, bool fromLeft) {
  auto img = std::make_shared<Image>(Round4(quadW * 1.28f), Round4(quadH * 1.28f), Rgba{1, 1, 1, 0});
  const PictureScale k = ScaleOf(*img, quadW, quadH);
  TextPainter::Style s = fromLeft ? PlainStyle(kLabelSize * k.x, kLabelSize * k.y)
                                  : CaptionStyle(kLabelSize * k.x, kLabelSize * k.y, C(0x0B2A55), C(0x1E4A7A),
                                                 C(0xFFFFFF, 0.6f), 1.0f);
  const float room = img->w - 8.0f;
  const float w = std::min(InkWidth(Translate(text), s), room);
  CaptionIn(*img, text, fromLeft ? 4 + w / 2 : img->w / 2.0f, img->h / 2.0f, s, room);
  return img;
}

// A number (or sign) of `size` pixels, centred in a w x h picture.
std::shared_ptr<Image> NumberImage(const std::string& text, int w, int h, float size) {
  auto img = std::make_shared<Image>(w, h, Rgba{1, 1, 1, 0});
  Caption(*img, text, w / 2.0f, h / 2.0f, size, C(0x0B2A55), C(0x1E4A7A), C(0xFFFFFF, 0.6f), 1.0f);
  return img;
}

std::shared_ptr<Image> Backdrop() {
  static std::shared_ptr<Image> img;
  if (img) return img;
  img = std::make_shared<Image>(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      float t = y / 255.0f;
      Rgba c = Mix(C(0x3FB8E0), C(0x083A66), t);
      float ray = std::pow(std::max(0.0f, std::sin((x * 0.7f + y * 0.3f) * 0.05f)), 12.0f) * (1 - t) * 0.35f;
      img->At(x, y) = Mix(c, C(0xFFFFFF), ray);
    }
  Rng rng(8);
  for (int i = 0; i < 40; ++i) {
    float x = rng.R(0, 256), y = rng.R(0, 256), r = rng.R(1.5f, 6);
    FillCircle(*img, x, y, r, C(0xFFFFFF, 0.35f));
    FillCircle(*img, x - r * 0.3f, y - r * 0.3f, r * 0.3f, C(0xFFFFFF, 0.7f));
  }
  return img;
}

// ---- layout building blocks ---------------------------------------------------

struct Layout {
  Node root;
  bool rotated = true;
  explicit Layout(const std::string& name, bool turn = true) : root(MakeGroup(name)), rotated(turn) {}

  Node& Quad(const std::string& name, float cx, float cy, float w, float h, float d, std::shared_ptr<Image> img) {
    return root.Add(QuadNode(name, cx, cy, w, h, d, std::move(img), rotated));
  }
  // The three looks of a button named base; returns nothing (added to g).
  static void Button(Node& g, const std::string& base, const std::string& caption, float cx, float cy, bool rotated,
                     float w = 230, float h = 58, float d = 4) {
    const char* looks[3] = {"_normal", "_active", "_pressed"};
    for (int i = 0; i < 3; ++i)
      g.Add(QuadNode(base + looks[i], cx, cy, w, h, d + 0.2f * i, ButtonImage(caption, Look(i), w, h), rotated));
  }
  void Button(const std::string& base, const std::string& caption, float cx, float cy, float w = 230, float h = 58) {
    Button(root, base, caption, cx, cy, rotated, w, h);
  }
  void Backdrop() { Quad("backdrop", 0, 0, 1024, 768, -20, md::Backdrop()); }
};

void Write(const std::string& out, const std::string& path, const Layout& l) {
  std::string object = path.substr(path.rfind('/') + 1);
  object = object.substr(0, object.rfind('.'));
  WriteFile(out, path, SaveKrz(l.root, object));
}

// A tick box's models: prefix + "empty_normal" etc. and the suffix.
void CheckBox(Node& g, const std::string& prefix, const std::string& suffix, float cx, float cy, bool rotated) {
  struct L {
    const char* look;
    bool ticked;
    Look style;
  } looks[4] = {{"empty_normal", false, kNormal}, {"empty_active", false, kActive}, {"normal", true, kNormal}, {"active", true, kActive}};
  for (const L& l : looks) g.Add(QuadNode(prefix + l.look + suffix, cx, cy, 48, 48, 4, CheckImage(l.ticked, l.style), rotated));
}

// ---- the screens -------------------------------------------------------------

void Logos(const std::string& out) {
  Layout l("logos", false);
  // Three logos: a ring of bubbles, the title and a friendly line. Each is
  // faded by the screen and animated. The screen draws them in this order
  // with the depth test on: the ring, furthest back, comes first, so the
  // see-through parts of the quads in front of it cut nothing out of it.
  auto bubbles = std::make_shared<Image>(512, 512, Rgba{1, 1, 1, 0});
  Rng rng(3);
  for (int i = 0; i < 26; ++i) {
    float a = 2 * kPi * i / 26, r = 200 + rng.R(-30, 30), br = rng.R(8, 22);
    float x = 256 + r * std::cos(a), y = 256 + r * std::sin(a);
    FillCircle(*bubbles, x, y, br, C(0xBFF0FF, 0.5f));
    FillCircle(*bubbles, x - br * 0.3f, y - br * 0.35f, br * 0.35f, C(0xFFFFFF, 0.9f));
  }
  Node& b = l.Quad("logo_bubbles", 0, 0, 900, 900, -5, bubbles);
  // The picture is clear but for the ring: the quad is cut down to a band
  // around it (the same picture, without drawing the empty middle and
  // corners over the whole screen every frame). The bubbles lie between 148
  // and 252 pixels from the middle; the band's inner edge lies inside the
  // first and its outer corners within the picture.
  {
    const int n = 32;
    const float inner = 140.0f / 512, outer = 252.0f / 512 / std::cos(kPi / n);
    Mesh band;
    for (int i = 0; i <= n; ++i) {
      float a = 2 * kPi * i / n;
      for (float r : {inner, outer}) {
        float u = 0.5f + r * std::cos(a), v = 0.5f + r * std::sin(a);
        band.AddVertex({(u - 0.5f) * 900, (v - 0.5f) * 900, 0}, {0, 0, 1}, {u, v});
      }
    }
    for (int i = 0; i < n; ++i) {
      int in0 = 2 * i, out0 = in0 + 1, in1 = in0 + 2, out1 = in0 + 3;
      band.AddTriangle(0, in0, out0, out1);
      band.AddTriangle(0, in0, out1, in1);
    }
    b.mesh = Mesh();
    b.mesh.Append(band, Translate(0, 0, -5), 0);
    b.mesh.groups[0].mat = Flat(bubbles, 900, 900);
  }
  b.anims.push_back(Turn(4000, {AxisAngle({0, 0, 1}, 0), AxisAngle({0, 0, 1}, 0.4f)}));
  b.anims.back().times = {0, 1};
  b.anims.back().quats = {AxisAngle({0, 0, 1}, 0), AxisAngle({0, 0, 1}, 0.4f)};
  auto title = std::make_shared<Image>(1024, 256, Rgba{1, 1, 1, 0});
  // The title on one line, or two where it is long (the Russian one).
  CaptionIn(*title, "Frelloon Voyage", 512, 128, CaptionStyle(96, 96, C(0xFFFFFF), C(0x9CE8FF), C(0x0B2A55), 6),
            1024 * 0.9f, 2);
  Node& t = l.Quad("logo_title", 0, 60, 820, 205, 0, title);
  t.anims.push_back(Wobble(Anim::kScale, 4000, {{0.85f, 0.85f, 1}, {1.0f, 1.0f, 1}}));
  t.anims.back().times = {0, 1};
  t.anims.back().vectors = {{0.85f, 0.85f, 1}, {1.0f, 1.0f, 1}};
  auto line = std::make_shared<Image>(1024, 128, Rgba{1, 1, 1, 0});
  Caption(*line, "a bubbly adventure under the sea", 512, 64, 40, C(0xFFF6C0), C(0xFFD060));
  Node& s = l.Quad("logo_line", 0, -90, 700, 88, 0, line);
  s.matrix = Translate(0, -20, 0);
  s.mesh = ScreenQuad(0, 0, 700, 88, 0, false);
  s.mesh.groups[0].mat = Flat(line, 700, 88);
  Anim rise;
  rise.kind = Anim::kVector;
  rise.duration = 4000;
  rise.times = {0, 1};
  rise.vectors = {{0, -140, 0}, {0, -90, 0}};
  s.anims.push_back(rise);
  Write(out, "DATA/logos.krz", l);
}

void Intro(const std::string& out) {
  Layout l("intro", false);
  auto pic = std::make_shared<Image>(1024, 512);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 1024; ++x) {
      float t = y / 511.0f;
      Rgba c = Mix(C(0x6FD6F5), C(0x06305A), std::pow(t, 0.8f));
      float ray = std::pow(std::max(0.0f, std::sin((x * 0.8f + y * 0.35f) * 0.012f)), 14.0f) * (1 - t) * 0.4f;
      pic->At(x, y) = Mix(c, C(0xFFFFFF), ray);
    }
  // Sand dunes at the bottom.
  for (int y = 390; y < 512; ++y)
    for (int x = 0; x < 1024; ++x) {
      float dune = 415 + 20 * std::sin(x * 0.008f) + 10 * std::sin(x * 0.021f + 1);
      if (y > dune) pic->At(x, y) = Mix(C(0xE8D49A), C(0xB89A60), std::min(1.0f, (y - dune) / 75.0f));
    }
  Rng rng(12);
  for (int i = 0; i < 70; ++i) {
    float x = rng.R(0, 1024), y = rng.R(0, 400), r = rng.R(3, 10);
    FillCircle(*pic, x, y, r, C(0xFFFFFF, 0.3f));
    FillCircle(*pic, x - r * 0.3f, y - r * 0.3f, r * 0.3f, C(0xFFFFFF, 0.75f));
  }
  CaptionIn(*pic, "Frelloon Voyage", 512, 140, CaptionStyle(96, 96, C(0xFFFFFF), C(0x9CE8FF), C(0x0B2A55), 5),
            1024 * 0.9f, 2);
  Caption(*pic, "Pop the bubbles, help the turtle home!", 512, 270, 30, C(0xFFF6C0), C(0xFFD060));
  l.Quad("intro_background", 0, 0, 1024, 768, -10, pic);
  Node g = MakeGroup("btn_start");
  Layout::Button(g, "btn_start", "Start", 0, -290, false, 260, 66);
  l.root.Add(std::move(g));
  Write(out, "DATA/intro.krz", l);
}

void MenuPanel(Layout& l, const std::string& title, float h, float cy = 0) {
  l.Quad("menu_panel", 0, cy, 420, h, -4, PanelImage(256, 420, h, title, {}));
}

void MainMenus(const std::string& out) {
  for (int second = 0; second < 2; ++second) {
    Layout l(second ? "main_menu_2" : "main_menu");
    float y = second ? 180 : 140;
    MenuPanel(l, "Main menu", second ? 600 : 540, second ? 10 : -10);
    if (second) {
      l.Button("btn_back", "Continue", 0, y - 5);
      y -= 72;
    }
    const char* names[5] = {"btn_play", "btn_options", "btn_help", "btn_high", "btn_exit"};
    const char* caps[5] = {"New game", "Options", "Help", "Top 10", "Exit"};
    for (int i = 0; i < 5; ++i) l.Button(names[i], caps[i], 0, y - 5 - 72 * i);
    Write(out, second ? "DATA/main_menu_2.krz" : "DATA/main_menu.krz", l);
  }
}

// A dialog panel `width` wide; its text stays above the buttons.
void Dialog(const std::string& out, const std::string& file, const std::string& title, const std::vector<std::string>& lines,
            const std::vector<std::pair<std::string, std::string>>& buttons, float width = 620) {
  Layout l(file.substr(5, file.size() - 9));
  l.Quad("dialog_panel", 0, 20, width, 360, -4, PanelImage(512, width, 360, title, lines, {0, 270}));
  float x0 = -(float(buttons.size()) - 1) * 130;
  for (size_t i = 0; i < buttons.size(); ++i) l.Button(buttons[i].first, buttons[i].second, x0 + 260 * i, -110);
  Write(out, file, l);
}

void Help(const std::string& out) {
  Layout l("help");
  l.Backdrop();
  l.Quad("help_main_background", 0, 40, 860, 600, -4,
         PanelImage(512, 860, 600, "How to play",
                    {"Aim with the mouse and click to shoot a bubble.", "Join three or more bubbles of one colour",
                     "to pop them. Bubbles left hanging fall away.", "Bounce shots off the walls to reach tricky spots.",
                     "Clear the field to finish the level!", "", "F1: help      Esc: menu"},
                    {}));
  l.Quad("help_bonus_background1", 0, 40, 860, 600, -4.5f,
         PanelImage(512, 860, 600, "Bonus bubbles",
                    {"Arrows: remove a line      x2: double score", "Arrow tile: finish the level at once",
                     "Dotted arc: show the shot's path", "Clock bomb: goes off after a while",
                     "Rainbow gem: destroy one colour", "Bomb trio: explode all the bombs",
                     "Brush: repaint a group      Star: a super shot", "Turtle: your friend lends a flipper"},
                    {}));
  l.Quad("help_credits_background", 0, 40, 860, 600, -5,
         PanelImage(512, 860, 600, "Credits", {"Frelloon Voyage 1.2", "", "Design, code, pictures and music", "made by the Frelloon crew.",
                                          "", "Thanks for playing!"},
                    {}));
  // Each caption names both pages its button can open: "btn_help" the rules
  // (from the other pages) or the bonuses (from the rules), "btn_bonuses"
  // the credits or (from the credits) the bonuses.
  // The two long captions get wider buttons, the OK button a narrower one.
  l.Button("btn_help", "Rules & bonuses", -295, -320, 310);
  l.Button("btn_bonuses", "Credits & bonuses", 45, -320, 340);
  l.Button("btn_ok", "OK", 340, -320, 200);
  Write(out, "DATA/help.krz", l);
}

void History(const std::string& out) {
  Layout l("history");
  l.Backdrop();
  l.Quad("history_bkgnd_01", 0, 40, 860, 600, -4,
         PanelImage(512, 860, 600, "A long way home",
                    {"Pokko the turtle was napping on a lily pad", "when a big wave swept her far out to sea.",
                     "Now a crowd of bubbles blocks every lagoon", "between Pokko and her home reef."},
                    {}));
  l.Quad("history_bkgnd_02", 0, 40, 860, 600, -4.5f,
         PanelImage(512, 860, 600, "Will you help?",
                    {"Pop the bubbles lagoon by lagoon", "and swim with Pokko across the map.", "Collect the bonuses and watch out",
                     "for the rocks. Good luck, sailor!"},
                    {}));
  l.Button("btn_skip", "Skip", -300, -320);
  l.Button("btn_next", "Next", 300, -320);
  l.Button("btn_start", "Start", 300, -320);
  Write(out, "DATA/history.krz", l);
}

void Finals(const std::string& out) {
  struct F {
    const char* file;
    const char* title;
    std::vector<std::string> lines;
  } finals[3] = {
      {"DATA/final.krz", "You made it!", {"Every lagoon is clear and Pokko", "is safely home on her reef.", "Thank you, friend!"}},
      {"DATA/final1.krz", "Voyage over", {"The bubbles won this time,", "but Pokko is ready for another try.", "Shall we sail again?"}},
      {"DATA/final2.krz", "Game over", {"The field filled up this time.", "Take a breath and have another go!"}},
  };
  for (const F& f : finals) {
    std::string name = std::string(f.file).substr(5);
    Layout l(name.substr(0, name.size() - 4));
    l.Quad("final_panel", 0, 40, 640, 400, -4, PanelImage(512, 640, 400, f.title, f.lines, {0, 320}));
    l.Button("btn_main_menu", "Main menu", -140, -120, 250);
    l.Button("btn_try_again", "Try again", 140, -120, 250);
    Write(out, f.file, l);
  }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> BonusInfoPages() {
  return {{"bonus_remove_line.krz", "Remove line"},     {"bonus_x2.krz", "Double score"},
          {"bonus_finish_level.krz", "Finish level"},   {"bonus_show_path.krz", "Show path"},
          {"bonus_timer_bomb.krz", "Timer bomb"},       {"bonus_destroy_colour.krz", "Destroy colour"},
          {"bonus_explode_bombs.krz", "Explode bombs"}, {"bonus_repaint.krz", "Repaint"},
          {"bonus_turtle.krz", "Turtle friend"},        {"bonus_superstar.krz", "Superstar"},
          {"bonus_rock.krz", "Rocks"},                  {"bonus_white.krz", "Rainbow bubble"}};
}

namespace {

void BonusInfo(const std::string& out) {
  const std::vector<std::string> texts[12] = {
      {"Hit the arrows bubble and the top", "line of the field is swept away."},
      {"Pop it to double the points of", "your next shots."},
      {"The arrow tile finishes the level", "at once. Grab it!"},
      {"Shows the path of your shots", "for a few turns."},
      {"The clock bomb ticks... and pops", "everything around it!"},
      {"The rainbow gem takes every bubble", "of one colour off the field."},
      {"Sets off every bomb on the field", "in one big splash."},
      {"The brush repaints a group in", "the colour of your shot."},
      {"Pokko lends a flipper and", "clears bubbles for you."},
      {"The superstar flies through every", "bubble on its way."},
      {"Rocks do not pop. Knock away", "the bubbles they hang from."},
      {"The white bubble matches", "any colour."},
  };
  std::vector<std::pair<std::string, std::string>> pages = BonusInfoPages();
  for (size_t i = 0; i < pages.size(); ++i) {
    std::string name = pages[i].first.substr(0, pages[i].first.size() - 4);
    Layout l(name);
    std::vector<std::string> lines = texts[i];
    // The panel reaches down past the tick box to hold the OK button, with
    // a margin under it inside the frame. The text, one paragraph, stays
    // above the tick box and the picture.
    l.Quad("bonus_panel", 0, 0, 620, 460, -4, PanelImage(512, 620, 460, pages[i].second, lines, {430, 280, true}));
    // The tick box near the panel's left edge, its label as far as the
    // text's column.
    CheckBox(l.root, "checkbox_", "", -270, -80, true);
    l.root.Add(QuadNode("checkbox_pressed", -270, -80, 48, 48, 4.2f, CheckImage(true, kActive)));
    l.root.Add(QuadNode("checkbox_empty_pressed", -270, -80, 48, 48, 4.2f, CheckImage(false, kActive)));
    l.Quad("checkbox_label", -54, -80, 372, 48, 0, LabelImage("Don't show hints", 372, 48, true));
    l.Button("btn_ok", "OK", 0, -162);
    // The bubble, bonus or rock itself, drawn as the scene shows it in play
    // (the screen's flat light would show a model as a blot of its colour),
    // on the panel's right beside the tick box and the OK button, below the
    // text.
    l.Quad("bonus_picture", 224, -104, 148, 148, 2, std::make_shared<Image>(BonusPicture(int(i), 256)));
    Write(out, "DATA/" + pages[i].first, l);
  }
}

void HiScore(const std::string& out) {
  Layout l("hi_score");
  l.Quad("hiscore_panel", 0, 30, 640, 420, -4, PanelImage(512, 640, 420, "New high score!", {}));
  l.Quad("score_text", -200, 60, 150, 40, 0, LabelImage("Score", 150, 40, false));
  l.Quad("edit_score", 80, 60, 330, 56, 1, FieldImage(kNormal));
  l.Quad("name_text", -200, -30, 150, 40, 0, LabelImage("Name", 150, 40, false));
  l.Quad("edit_name", 80, -30, 330, 56, 1, FieldImage(kNormal));
  l.Button("btn_ok", "OK", -140, -130);
  l.Button("btn_cancel", "Cancel", 140, -130);
  Write(out, "DATA/hi_score.krz", l);
}

void Top10(const std::string& out) {
  Layout l("top_10");
  l.Backdrop();
  l.Quad("top10_panel", 0, 40, 760, 620, -4, PanelImage(512, 760, 620, "Top 10", {}));
  for (int i = 0; i < 10; ++i) {
    char nn[16];
    std::snprintf(nn, sizeof nn, "%02d", i + 1);
    float y = 215 - i * 46;
    l.Quad(std::string("name_text") + nn, -300, y, 60, 36, 0, NumberImage(std::to_string(i + 1) + ".", 128, 64, 40));
    l.Quad(std::string("edit_name") + nn, -70, y, 380, 42, 1, FieldImage(kNormal));
    l.Quad(std::string("score_text") + nn, 150, y, 36, 36, 0, NumberImage("*", 64, 64, 40));
    l.Quad(std::string("edit_score") + nn, 260, y, 180, 42, 1, FieldImage(kNormal));
  }
  l.Button("btn_clear", "Clear", -280, -320);
  l.Button("btn_ok", "OK", 280, -320);
  // The Russian edition has no score publishing: no button for it.
  if (CurrentLanguage() == Language::kEnglish) {
    Node g = MakeGroup("btn_publish");
    Layout::Button(g, "btn_publish", "Publish", 0, -320, true);
    l.root.Add(std::move(g));
  }
  Write(out, "DATA/top_10.krz", l);
}

// A slider thumb: its animation carries it from the left end (key 0) to the
// right end (key 1) of its track.
Node Thumb(const std::string& name, float x0, float x1, float y, Look look) {
  auto img = std::make_shared<Image>(64, 64, Rgba{1, 1, 1, 0});
  if (look != kNormal) FillCircle(*img, 32, 32, 31, C(0xFFE070, 0.6f));
  FillCircle(*img, 32, 32, 24, C(0x0B2A55));
  FillCircle(*img, 32, 32, 20, look == kPressed ? C(0x2A9AC8) : C(0x5CD0F5));
  FillCircle(*img, 26, 25, 7, C(0xFFFFFF, 0.7f));
  Node n = QuadNode(name, 0, 0, 44, 44, 5 + 0.2f * look, img);
  n.matrix = Translate(x0, 0, -y);
  Anim a;
  a.kind = Anim::kVector;
  a.duration = 1000;
  a.times = {0, 1};
  a.vectors = {{x0, 0, -y}, {x1, 0, -y}};
  n.anims.push_back(a);
  return n;
}

void Options(const std::string& out) {
  Layout l("options");
  l.Quad("options_panel", 0, 30, 720, 600, -4, PanelImage(512, 720, 600, "Options", {}));
  // Music: a box inside its own group, and its slider.
  Node music = MakeGroup("checkbox_music");
  CheckBox(music, "chkbox_", "", -280, 190, true);
  l.root.Add(std::move(music));
  // A tick box's label from x, `width` wide (the rows without a slider have
  // the panel's width).
  auto label = [&](const std::string& name, const std::string& text, float x, float y, float width = 200) {
    l.Quad(name, x + width / 2, y, width, 38, 0, LabelImage(text, width, 38, true));
  };
  label("label_music", "Music", -250, 190);
  label("label_sound", "Sound", -250, 120);
  CheckBox(l.root, "chkbox_", "01", -280, 120, true);
  auto track = std::make_shared<Image>(256, 32, Rgba{1, 1, 1, 0});
  FillRoundRect(*track, 4, 10, 252, 22, 6, C(0x0B2A55), C(0x1E5A90));
  l.Quad("track_music", 150, 190, 300, 22, 2, track);
  l.Quad("track_sound", 150, 120, 300, 22, 2, track);
  const char* looks[3] = {"normal", "active", "pressed"};
  for (int i = 0; i < 3; ++i) {
    l.root.Add(Thumb(std::string("slider_") + looks[i] + "_music", 10, 290, 190, Look(i)));
    l.root.Add(Thumb(std::string("slider_") + looks[i] + "_sound", 10, 290, 120, Look(i)));
  }
  CheckBox(l.root, "chkbox_", "02", -280, 40, true);
  label("label_800", "800 x 600", -250, 40);
  CheckBox(l.root, "chkbox_", "03", 40, 40, true);
  label("label_1024", "1024 x 768", 70, 40);
  CheckBox(l.root, "chkbox_", "04", -280, -30, true);
  label("label_hints", "Show bonus hints", -250, -30, 400);
  CheckBox(l.root, "chkbox_", "05", -280, -100, true);
  label("label_full", "Full screen", -250, -100, 400);
  l.Button("btn_back", "Back", -140, -190);
  l.Button("btn_ok", "OK", 140, -190);
  Write(out, "DATA/options.krz", l);
}

std::shared_ptr<Image> Badge(int number, bool reached, Look look, bool checkpoint) {
  auto img = std::make_shared<Image>(64, 64, Rgba{1, 1, 1, 0});
  if (look == kActive) FillCircle(*img, 32, 32, 31.5f, C(0xFFE070, 0.7f));
  Rgba ring = checkpoint ? C(0xE0A020) : C(0x0B2A55);
  FillCircle(*img, 32, 32, 27, ring);
  Rgba fill = reached ? (checkpoint ? C(0xFFD24A) : C(0x5CD0F5)) : C(0x9AA8B4);
  FillCircle(*img, 32, 32, 23, fill);
  FillCircle(*img, 25, 22, 8, C(0xFFFFFF, 0.45f));
  char text[16];
  std::snprintf(text, sizeof text, "%d", number);
  Caption(*img, text, 32, 33, number >= 10 ? 24 : 28, C(0xFFFFFF), C(0xF0F8FF), C(0x0B2A55), 2);
  return img;
}

// The voyage's route on the map, in screen units (origin in the middle, y
// up): three winding crossings of the sea joined by round turns, from the
// top left down to the bottom right, clear of the title above and the
// buttons below. Returned as a fine polyline.
std::vector<std::pair<float, float>> MapRoute() {
  const float rows[3] = {220, -5, -225};
  const float left = -350, right = 350;
  std::vector<std::pair<float, float>> route;
  for (int r = 0; r < 3; ++r) {
    const bool east = r % 2 == 0;
    for (int k = 0; k <= 100; ++k) {
      float t = k / 100.0f, x = east ? left + (right - left) * t : right - (right - left) * t;
      // A swell along each crossing, flat at its ends for the turns.
      float y = rows[r] + 38 * std::sin(t * 2 * kPi * 1.5f + r * 2.1f) * std::sin(t * kPi);
      route.push_back({x, y});
    }
    if (r == 2) break;
    // A half circle from this crossing's end down to the next one's start.
    const float cy = (rows[r] + rows[r + 1]) / 2, radius = (rows[r] - rows[r + 1]) / 2;
    for (int k = 1; k < 60; ++k) {
      float a = kPi * k / 60;
      float x = east ? right + radius * std::sin(a) : left - radius * std::sin(a);
      route.push_back({x, cy + radius * std::cos(a)});
    }
  }
  return route;
}

// n points at even steps along the route, from its start to its end.
std::vector<std::pair<float, float>> MapStops(int n) {
  const std::vector<std::pair<float, float>> route = MapRoute();
  std::vector<float> at(route.size(), 0.0f);
  for (size_t i = 1; i < route.size(); ++i)
    at[i] = at[i - 1] + std::hypot(route[i].first - route[i - 1].first, route[i].second - route[i - 1].second);
  std::vector<std::pair<float, float>> stops;
  size_t seg = 1;
  for (int k = 0; k < n; ++k) {
    const float want = n > 1 ? at.back() * k / (n - 1) : 0.0f;
    while (seg + 1 < route.size() && at[seg] < want) ++seg;
    const float len = std::max(1e-6f, at[seg] - at[seg - 1]);
    const float t = std::clamp((want - at[seg - 1]) / len, 0.0f, 1.0f);
    stops.push_back({route[seg - 1].first + (route[seg].first - route[seg - 1].first) * t,
                     route[seg - 1].second + (route[seg].second - route[seg - 1].second) * t});
  }
  return stops;
}

void Map(const std::string& out) {
  Layout l("map");
  const int levels = MapLevels();
  // The turtle's stops: one per level and one past the last (its path to a
  // level looks at the next stop too).
  const std::vector<std::pair<float, float>> stops = MapStops(levels + 1);
  const std::vector<std::pair<float, float>> route = MapRoute();
  // Islands, in screen units: every checkpoint is a harbour on an island of
  // its own; more islands lie between the crossings, clear of the route, so
  // that every other stop is on open water.
  struct Island {
    float x, y, r;
    uint32_t seed;
  };
  std::vector<Island> islands;
  for (int i = 0; i < levels; i += 5) islands.push_back({stops[size_t(i)].first, stops[size_t(i)].second, 50, uint32_t(100 + i)});
  auto routeDistance = [&](float x, float y) {
    float best = 1e9f;
    for (const auto& p : route) best = std::min(best, std::hypot(p.first - x, p.second - y));
    return best;
  };
  {
    Rng rng(31);
    for (int tries = 0; tries < 400 && islands.size() < size_t(levels / 5 + 14); ++tries) {
      Island is{rng.R(-490, 490), rng.R(-290, 300), rng.R(26, 58), uint32_t(200 + tries)};
      bool clear = routeDistance(is.x, is.y) > is.r * 1.25f + 42 && is.y + is.r < 300 && is.y - is.r > -300 &&
                   std::fabs(is.x) + is.r * 0.6f < 512;
      for (const Island& o : islands) clear = clear && std::hypot(o.x - is.x, o.y - is.y) > (o.r + is.r) * 1.3f + 20;
      if (clear) islands.push_back(is);
    }
  }
  // The sea chart, 1024 x 512 texels over the 1024 x 768 screen.
  const int cw = 1024, chh = 512;
  auto chart = std::make_shared<Image>(cw, chh);
  for (int py = 0; py < chh; ++py)
    for (int px = 0; px < cw; ++px) {
      const float x = px + 0.5f - cw / 2.0f, y = 384 - (py + 0.5f) * 1.5f;
      const float n = Fbm(px / 128.0f, py / 64.0f, 8, 4, 77);
      Rgba c = Mix(C(0x2E9FD0), C(0x0D4A80), std::clamp(py / float(chh) * 0.7f + n * 0.45f - 0.2f, 0.0f, 1.0f));
      // The nearest island's coast, by its ragged outline: grass inside,
      // a sandy beach, then light shallows fading into the sea.
      float coast = 9;
      for (const Island& is : islands) {
        const float dx = x - is.x, dy = y - is.y;
        const float d = std::hypot(dx, dy);
        if (d > is.r * 1.6f) continue;
        const float a = std::atan2(dy, dx);
        const float ragged = 1 + 0.22f * (ValueNoise(std::cos(a) * 2 + 4, std::sin(a) * 2 + 4, 64, is.seed) - 0.5f) * 2;
        coast = std::min(coast, d / (is.r * ragged));
      }
      if (coast < 1.45f) c = Mix(C(0x7ED4F0), c, std::clamp((coast - 1.0f) / 0.45f, 0.0f, 1.0f));
      if (coast < 1.0f) c = Mix(C(0xF0DCA0), C(0xE0C27A), n);
      if (coast < 0.8f) c = Mix(C(0x6CC452), C(0x3E9A3C), std::clamp((0.8f - coast) * 2 + n * 0.5f - 0.25f, 0.0f, 1.0f));
      chart->At(px, py) = c;
    }
  // The route: white dashes along it.
  {
    float along = 0;
    for (size_t i = 1; i < route.size(); ++i) {
      const float x0 = route[i - 1].first, y0 = route[i - 1].second, x1 = route[i].first, y1 = route[i].second;
      const float len = std::hypot(x1 - x0, y1 - y0);
      for (float s = 0; s < len; s += 1.5f, along += 1.5f) {
        if (std::fmod(along, 22.0f) > 12.0f) continue;
        const float x = x0 + (x1 - x0) * s / len, y = y0 + (y1 - y0) * s / len;
        FillCircle(*chart, x + cw / 2.0f, (384 - y) / 1.5f, 2.4f, C(0xFFFFFF, 0.75f));
      }
    }
  }
  l.Quad("map_background", 0, 0, 1024, 768, -20, chart);
  // The title, on a banner of its own above the route.
  auto title = std::make_shared<Image>(512, 64, Rgba{1, 1, 1, 0});
  Caption(*title, "Voyage map", 256, 32, kTitleSize);  // one screen pixel a picture pixel
  l.Quad("map_title", 0, 338, 512, 64, -2, title);
  for (int i = 0; i <= levels; ++i) {
    char nn[16];
    std::snprintf(nn, sizeof nn, "%02d", i + 1);
    const std::pair<float, float> p = stops[size_t(i)];
    // The turtle's stop: a marker whose translation is the map point.
    auto dot = std::make_shared<Image>(32, 32, Rgba{1, 1, 1, 0});
    FillCircle(*dot, 16, 16, 6, C(0xFFFFFF, 0.6f));
    Node marker = QuadNode(std::string("btn_pnc") + nn, 0, 0, 14, 14, 0, dot);
    marker.matrix = Translate(p.first, 1, -p.second);
    l.root.Add(std::move(marker));
    if (i == levels) break;
    bool checkpoint = i % 5 == 0;
    l.root.Add(QuadNode(std::string("btn_pnc_normal") + nn, p.first, p.second, 54, 54, 3, Badge(i + 1, true, kNormal, checkpoint)));
    l.root.Add(QuadNode(std::string("btn_pnc_active") + nn, p.first, p.second, 54, 54, 3.2f, Badge(i + 1, true, kActive, checkpoint)));
    if (checkpoint) {
      l.root.Add(QuadNode(std::string("btn_pnc_empty_normal") + nn, p.first, p.second, 54, 54, 3, Badge(i + 1, false, kNormal, true)));
      l.root.Add(QuadNode(std::string("btn_pnc_empty_active") + nn, p.first, p.second, 54, 54, 3.2f, Badge(i + 1, false, kActive, true)));
    }
  }
  l.Button("btn_cancel", "Cancel", -160, -330);
  l.Button("btn_start", "Start", 160, -330);
  Write(out, "DATA/map.krz", l);
}

}  // namespace

int MapLevels() {
  static const int levels = [] {
    std::vector<unsigned char> text;
    OPropertySet set;
    if (platform::ReadWholeFile(FRL_LEVEL_SET_TEXT, &text)) {
      text.push_back(0);
      set.Parse(reinterpret_cast<const char*>(text.data()));
    }
    // The map's names count stops with two digits.
    const int n = std::min(set.GetInt("mode1.num_levels", 0), 98);
    if (n > 0) return n;
    std::fprintf(stderr, "make-data: no arcade level count in %s; the map gets %d stops\n", FRL_LEVEL_SET_TEXT,
                 kFallbackMapLevels);
    return kFallbackMapLevels;
  }();
  return levels;
}

void WriteLayouts(const std::string& out) {
  DrawnButtons().clear();
  Logos(out);
  Intro(out);
  MainMenus(out);
  Dialog(out, "DATA/pick_game.krz", "Choose your game",
         {"Casual: relax and clear the field at your pace.", "Voyage: race the tide across the map!"},
         {{"btn_casual", "Casual"}, {"btn_voyage", "Voyage"}}, 720);
  Dialog(out, "DATA/continue.krz", "Welcome back!", {"Continue the saved game?"}, {{"btn_yes", "Yes"}, {"btn_no", "No"}});
  Dialog(out, "DATA/quit_the_game.krz", "Leaving so soon?", {"Do you really want to quit?"}, {{"btn_yes", "Yes"}, {"btn_no", "No"}});
  Dialog(out, "DATA/tutorial.krz", "Quick tips",
         {"Aim with the mouse, click to shoot.", "Three of a colour pop together.", "Bounce off the walls for trick shots!"},
         {{"btn_ok", "OK"}}, 800);
  Help(out);
  History(out);
  Finals(out);
  BonusInfo(out);
  HiScore(out);
  Top10(out);
  Options(out);
  Map(out);
}

}  // namespace md

/*
 * Paints pictures on a float RGBA canvas with straight alpha. Every shape helper works out a
 * coverage for each pixel and hands it to Image::Over, which does all the blending. The noise
 * functions give tileable patterns, and the encoders turn the floats into bytes in blue-green-red
 * or red-green-blue order. TextPainter wraps one FreeType face, and Open must succeed before it
 * draws anything. Drawing text renders each glyph's coverage into a padded mask, then Compose
 * grows an outline from it, lays a shadow underneath and blends a gradient fill onto the image.
 */
#include "mdimage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "mdjpeg.h"
#include "scene/obitmap.h"

namespace md {

// The interpolation is unclamped and includes alpha, so a t outside 0..1 extrapolates: with t =
// 0.25, red going from 0 to 1 gives 0.25.
Rgba Mix(const Rgba& x, const Rgba& y, float t) {
  return Rgba{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// Each byte is scaled to 0..1; for example 0xFF8000 gives r = 1, g ≈ 0.502, b = 0.
Rgba Hex(uint32_t rgb, float a) {
  return Rgba{((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, a};
}

// Pixel centres sit at whole coordinates, and the double modulo wraps negative values too: with x
// = -0.5 and w = 4, fx = -1, so x0 = 3, x1 = 0 and tx = 0.5.
Rgba Image::Sample(float x, float y) const {
  float fx = std::floor(x), fy = std::floor(y);
  float tx = x - fx, ty = y - fy;
  auto wrap = [](int v, int n) { return ((v % n) + n) % n; };
  int x0 = wrap(int(fx), w), y0 = wrap(int(fy), h), x1 = wrap(int(fx) + 1, w), y1 = wrap(int(fy) + 1, h);
  return Mix(Mix(At(x0, y0), At(x1, y0), tx), Mix(At(x0, y1), At(x1, y1), tx), ty);
}

// Straight-alpha "over": the source alpha is the coverage times c.a, and dividing by outA keeps
// the colour unpremultiplied. Half-covered white on transparent black gives outA 0.5 and r = 1.
void Image::Over(int x, int y, const Rgba& c, float a) {
  if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
  a = std::min(a * c.a, 1.0f);
  Rgba& d = At(x, y);
  float outA = a + d.a * (1 - a);
  // Guards the division, since a is zero whenever c.a is zero.
  if (outA <= 0) return;
  d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
  d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
  d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
  d.a = outA;
}

// d is the signed distance from the rounded outline: the distance to the box shrunk by r, minus r.
// A pixel centre a quarter pixel outside the edge gets coverage 0.25.
float RoundRectCoverage(float px, float py, float x0, float y0, float x1, float y1, float r) {
  float cx = std::clamp(px, x0 + r, x1 - r), cy = std::clamp(py, y0 + r, y1 - r);
  float d = std::hypot(px - cx, py - cy) - r;
  return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// The scan reaches one pixel past the box to catch the softened edge, and the colour moves from
// top at y0 to bottom at y1, measured at pixel centres.
void FillRoundRect(Image& img, float x0, float y0, float x1, float y1, float r, const Rgba& top, const Rgba& bottom) {
  for (int y = std::max(0, int(y0) - 1); y < std::min(img.h, int(y1) + 2); ++y)
    for (int x = std::max(0, int(x0) - 1); x < std::min(img.w, int(x1) + 2); ++x) {
      float c = RoundRectCoverage(x + 0.5f, y + 0.5f, x0, y0, x1, y1, r);
      if (c > 0) img.Over(x, y, Mix(top, bottom, std::clamp((y + 0.5f - y0) / (y1 - y0), 0.0f, 1.0f)), c);
    }
}

// A pixel centre exactly on the radius gets coverage 0.5; one a pixel further in or out gets 1 or
// 0.
void FillCircle(Image& img, float cx, float cy, float radius, const Rgba& c) {
  for (int y = std::max(0, int(cy - radius) - 1); y < std::min(img.h, int(cy + radius) + 2); ++y)
    for (int x = std::max(0, int(cx - radius) - 1); x < std::min(img.w, int(cx + radius) + 2); ++x) {
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      float cov = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
      if (cov > 0) img.Over(x, y, c, cov);
    }
}

// xy holds x, y pairs; with fewer than three points nothing is drawn.
void FillPolygon(Image& img, const std::vector<float>& xy, const Rgba& c) {
  size_t n = xy.size() / 2;
  if (n < 3) return;
  // 4x4 supersampled even-odd fill.
  float minY = 1e9f, maxY = -1e9f, minX = 1e9f, maxX = -1e9f;
  for (size_t i = 0; i < n; ++i) {
    minX = std::min(minX, xy[2 * i]);
    maxX = std::max(maxX, xy[2 * i]);
    minY = std::min(minY, xy[2 * i + 1]);
    maxY = std::max(maxY, xy[2 * i + 1]);
  }
  for (int y = std::max(0, int(minY)); y <= std::min(img.h - 1, int(maxY)); ++y)
    for (int x = std::max(0, int(minX)); x <= std::min(img.w - 1, int(maxX)); ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          float px = x + (sx + 0.5f) / 4, py = y + (sy + 0.5f) / 4;
          bool in = false;
          // Even-odd test: a ray toward +x from the sample point toggles `in` at each edge it
          // crosses. j starts at the last vertex, which closes the outline. Horizontal edges fail
          // the first test, so the division never sees yj == yi.
          for (size_t i = 0, j = n - 1; i < n; j = i++) {
            float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
          }
          hits += in;
        }
      // Coverage is the share of the 16 samples inside, so 8 hits paint at 0.5.
      if (hits) img.Over(x, y, c, hits / 16.0f);
    }
}

// The blur is separable: the first pass runs along rows from img into tmp, the second along
// columns back into img. Edge pixels repeat, so with radius 1 the pixel at x = 0 counts itself
// twice and x = 1 once.
void BoxBlur(Image& img, int radius) {
  if (radius <= 0) return;
  Image tmp = img;
  for (int pass = 0; pass < 2; ++pass) {
    const Image& src = pass == 0 ? img : tmp;
    Image& dst = pass == 0 ? tmp : img;
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x) {
        Rgba s{0, 0, 0, 0};
        int n = 0;
        for (int k = -radius; k <= radius; ++k) {
          int xx = pass == 0 ? std::clamp(x + k, 0, img.w - 1) : x;
          int yy = pass == 1 ? std::clamp(y + k, 0, img.h - 1) : y;
          const Rgba& p = src.At(xx, yy);
          // Colour is weighted by alpha so transparent pixels do not darken the edges; where the
          // whole window is clear, the colour already in dst stays.
          s.r += p.r * p.a;
          s.g += p.g * p.a;
          s.b += p.b * p.a;
          s.a += p.a;
          ++n;
        }
        Rgba& d = dst.At(x, y);
        d.a = s.a / n;
        if (s.a > 0) {
          d.r = s.r / s.a;
          d.g = s.g / s.a;
          d.b = s.b / s.a;
        }
      }
  }
}

namespace {
// Returns the low 24 bits of the mixed hash scaled to 0..1.
float Hash(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / float(0xFFFFFF);
}
}  // namespace

// Lattice corners wrap by period, so the noise repeats every period cells; period must be positive
// for the modulo.
float ValueNoise(float x, float y, int period, uint32_t seed) {
  int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  float tx = x - x0, ty = y - y0;
  // Smoothstep weights 3t² − 2t³ make the slope zero at each cell edge; t = 0.5 stays 0.5.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  auto at = [&](int xx, int yy) {
    return Hash(((xx % period) + period) % period, ((yy % period) + period) % period, seed);
  };
  float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Each octave doubles the frequency and the period, so every layer still tiles over the same span.
// It halves the amplitude and moves the seed by 31. Two octaves weigh 0.5 and 0.25, and dividing
// by 0.75 keeps the sum in 0..1.
float Fbm(float x, float y, int period, int octaves, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * ValueNoise(x, y, period, seed + uint32_t(o) * 31u);
    norm += amp;
    x *= 2;
    y *= 2;
    period *= 2;
    amp *= 0.5f;
  }
  return sum / norm;
}

namespace {
// The value is clamped, then rounded: 0.5 becomes 127.5, which rounds to 128.
unsigned char Byte(float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Pixels come out in blue, green, red order, then alpha if asked, with rows top first as stored.
std::vector<unsigned char> Bgr(const Image& img, bool alpha) {
  std::vector<unsigned char> out;
  out.reserve(img.px.size() * (alpha ? 4 : 3));
  for (const Rgba& p : img.px) {
    out.push_back(Byte(p.b));
    out.push_back(Byte(p.g));
    out.push_back(Byte(p.r));
    if (alpha) out.push_back(Byte(p.a));
  }
  return out;
}
}  // namespace

std::vector<unsigned char> EncodeTga32(const Image& img) { return EncodeTga(img.w, img.h, 32, Bgr(img, true).data()); }
std::vector<unsigned char> EncodeTga24(const Image& img) { return EncodeTga(img.w, img.h, 24, Bgr(img, false).data()); }
std::vector<unsigned char> EncodeBmp24(const Image& img) { return EncodeBmp(img.w, img.h, 3, Bgr(img, false).data()); }

// Alpha is dropped; the pixels are packed as red, green, blue bytes for libjpeg.
std::vector<unsigned char> EncodeJpeg(const Image& img, int quality) {
  std::vector<unsigned char> rgb;
  rgb.reserve(img.px.size() * 3);
  for (const Rgba& p : img.px) {
    rgb.push_back(Byte(p.r));
    rgb.push_back(Byte(p.g));
    rgb.push_back(Byte(p.b));
  }
  return EncodeRgbJpeg(img.w, img.h, rgb.data(), quality);
}

// ---- text -------------------------------------------------------------------

std::vector<uint32_t> DecodeUtf8(const std::string& s) {
  // The lead byte sets how many continuation bytes follow, and each of those adds its low six
  // bits. C3 A9 gives (0x03 << 6) | 0x29 = 0xE9. No sequence is checked: a stray byte comes
  // through as its own value, and a cut-off one as a partial value.
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = c;
    int extra = 0;
    if (c >= 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else if (c >= 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if (c >= 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    }
    ++i;
    for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    out.push_back(cp);
  }
  return out;
}

TextPainter::TextPainter() {
  FT_Library lib = nullptr;
  // If FreeType fails to start, library_ stays null, so Open returns false and nothing draws.
  if (FT_Init_FreeType(&lib) == 0) library_ = lib;
}

TextPainter::~TextPainter() {
  // The face belongs to the library, so it is released first.
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool TextPainter::Open(const char* fontPath) {
  if (!library_) return false;
  FT_Face face = nullptr;
  if (FT_New_Face(static_cast<FT_Library>(library_), fontPath, 0, &face) != 0) return false;
  face_ = face;
  return true;
}

bool TextPainter::HasGlyph(uint32_t codePoint) const {
  // Index 0 is FreeType's missing glyph.
  return face_ && FT_Get_Char_Index(static_cast<FT_Face>(face_), codePoint) != 0;
}

float TextPainter::Measure(const std::string& utf8, const Style& s) {
  if (!face_) return 0;
  FT_Face face = static_cast<FT_Face>(face_);
  // The pixel size is set on the shared face, so any later drawing call sets it again.
  FT_Set_Pixel_Sizes(face, FT_UInt(std::lround(s.pixelWidth)), FT_UInt(std::lround(s.pixelHeight)));
  float w = 0;
  for (uint32_t cp : DecodeUtf8(utf8)) {
    // Advances are 26.6 fixed point, so 1280 is 20 pixels. Glyphs that fail to load add nothing,
    // and no kerning is applied.
    if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) == 0) w += face->glyph->advance.x / 64.0f;
  }
  return w;
}

// Overlapping glyphs keep the larger coverage, so the mask never goes above 1. bitmap_left and
// bitmap_top place the bitmap relative to the pen, and pitch is the row stride.
void TextPainter::Render(std::vector<float>& mask, int w, int h, const std::vector<uint32_t>& text, float x, float baseline,
                         const Style& s) {
  FT_Face face = static_cast<FT_Face>(face_);
  FT_Set_Pixel_Sizes(face, FT_UInt(std::lround(s.pixelWidth)), FT_UInt(std::lround(s.pixelHeight)));
  for (uint32_t cp : text) {
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
    FT_GlyphSlot g = face->glyph;
    int gx = int(std::lround(x)) + g->bitmap_left, gy = int(std::lround(baseline)) - g->bitmap_top;
    for (unsigned r = 0; r < g->bitmap.rows; ++r)
      for (unsigned c = 0; c < g->bitmap.width; ++c) {
        int px = gx + int(c), py = gy + int(r);
        if (px < 0 || py < 0 || px >= w || py >= h) continue;
        float v = g->bitmap.buffer[r * unsigned(g->bitmap.pitch) + c] / 255.0f;
        float& m = mask[size_t(py) * w + px];
        m = std::max(m, v);
      }
    x += g->advance.x / 64.0f;
  }
}

// The outline is a dilation of the mask with a soft disc. For outlineWidth 2, a pixel at distance
// 1 gets full weight, at 2 gets 0.5, and at 2.5 gets nothing.
void TextPainter::Compose(Image& img, const std::vector<float>& mask, int w, int h, int ox, int oy, const Style& s) {
  // Outline: the mask grown by the outline width (a disc).
  int r = int(std::ceil(s.outlineWidth));
  std::vector<float> grown(mask.size(), 0.0f);
  // A summed-area table of inked pixels: pixels with no ink within reach
  // are skipped.
  std::vector<int> sat(size_t(w + 1) * (h + 1), 0);
  // Entry (y+1, x+1) counts the inked pixels in rows 0..y and columns 0..x; the extra zero row and
  // column save bounds checks.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      sat[size_t(y + 1) * (w + 1) + x + 1] = (mask[size_t(y) * w + x] > 0) + sat[size_t(y) * (w + 1) + x + 1] +
                                              sat[size_t(y + 1) * (w + 1) + x] - sat[size_t(y) * (w + 1) + x];
  auto inked = [&](int xa, int ya, int xb, int yb) {  // inclusive box, clamped
    xa = std::max(xa, 0);
    ya = std::max(ya, 0);
    xb = std::min(xb, w - 1);
    yb = std::min(yb, h - 1);
    if (xa > xb || ya > yb) return false;
    return sat[size_t(yb + 1) * (w + 1) + xb + 1] - sat[size_t(ya) * (w + 1) + xb + 1] - sat[size_t(yb + 1) * (w + 1) + xa] +
               sat[size_t(ya) * (w + 1) + xa] > 0;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // With no ink in the (2r+1)-square, every term would be zero.
      if (!inked(x - r, y - r, x + r, y + r)) continue;
      float best = 0;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          int xx = x + dx, yy = y + dy;
          if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
          float d = std::sqrt(float(dx * dx + dy * dy));
          float fall = std::clamp(s.outlineWidth + 0.5f - d, 0.0f, 1.0f);
          best = std::max(best, mask[size_t(yy) * w + xx] * fall);
        }
      grown[size_t(y) * w + x] = best;
    }
  // Find the ink's vertical extent for the fill gradient.
  int top = h, bottom = 0;
  // Only ink above 0.1 sets the gradient's span. With none, top stays h and bottom stays 0, so t
  // is 0.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (mask[size_t(y) * w + x] > 0.1f) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (s.shadow > 0) {
    // The shadow is the grown mask moved down and right by the outline width in whole pixels, at
    // least one. It is drawn first, so the text covers it.
    int sdx = std::max(1, r), sdy = std::max(1, r);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float a = grown[size_t(y) * w + x];
        if (a > 0) img.Over(ox + x + sdx, oy + y + sdy, Rgba{0, 0.05f, 0.15f, 1}, a * s.shadow);
      }
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float m = mask[size_t(y) * w + x], g = grown[size_t(y) * w + x];
      float a = std::max(m, g);
      if (a <= 0) continue;
      float t = bottom > top ? std::clamp(float(y - top) / float(bottom - top), 0.0f, 1.0f) : 0.0f;
      Rgba fill = Mix(s.top, s.bottom, t);
      // m / a is 1 where the glyph's own ink dominates, which gives the fill. On pixels that are
      // outline only it is 0, which gives the outline colour.
      Rgba c = Mix(s.outline, fill, a > 0 ? m / a : 0);
      img.Over(ox + x, oy + y, c, a);
    }
}

void TextPainter::DrawCentred(Image& img, const std::string& utf8, float cx, float cy, const Style& s) {
  if (!face_) return;
  FT_Face face = static_cast<FT_Face>(face_);
  std::vector<uint32_t> text = DecodeUtf8(utf8);
  float width = Measure(utf8, s);
  // Measure has already set this size; it is set again before the face's metrics are read. The
  // descender is negative, so ascender − descender is the line height.
  FT_Set_Pixel_Sizes(face, FT_UInt(std::lround(s.pixelWidth)), FT_UInt(std::lround(s.pixelHeight)));
  float ascender = face->size->metrics.ascender / 64.0f, descender = face->size->metrics.descender / 64.0f;
  int pad = int(std::ceil(s.outlineWidth)) + 4;
  int w = int(std::ceil(width)) + 2 * pad, h = int(std::ceil(ascender - descender)) + 2 * pad;
  std::vector<float> mask(size_t(w) * h, 0.0f);
  Render(mask, w, h, text, float(pad), pad + ascender, s);
  // Centre the cap height band (ascender to baseline looks centred for caps).
  float capTop = pad + ascender * 0.25f, base = pad + ascender;
  // The midpoint of capTop and base lands on cy. With ascender 30 that is pad + 18.75. Rounding to
  // whole pixels keeps mask pixels one to one with image pixels.
  int ox = int(std::lround(cx - w / 2.0f)), oy = int(std::lround(cy - (capTop + base) / 2.0f));
  Compose(img, mask, w, h, ox, oy, s);
}

bool TextPainter::DrawGlyphInCell(Image& img, uint32_t codePoint, float x0, float y0, float cellW, float cellH, const Style& s) {
  if (!face_) return false;
  FT_Face face = static_cast<FT_Face>(face_);
  // A space counts as drawn with nothing painted.
  if (codePoint == ' ') return true;
  if (!HasGlyph(codePoint)) return false;
  FT_Set_Pixel_Sizes(face, FT_UInt(std::lround(s.pixelWidth)), FT_UInt(std::lround(s.pixelHeight)));
  if (FT_Load_Char(face, codePoint, FT_LOAD_RENDER) != 0) return false;
  FT_GlyphSlot g = face->glyph;
  int w = int(cellW), h = int(cellH);
  std::vector<float> mask(size_t(w) * h, 0.0f);
  // Horizontally centred ink; the baseline at 78% of the cell's height.
  float inkW = float(g->bitmap.width);
  // The pen is set so that pen plus bitmap_left puts the ink's left edge at (cellW − inkW)/2. With
  // cellW 32, inkW 12 and bitmap_left 2, the pen is at 8 and the ink starts at 10.
  float x = (cellW - inkW) / 2.0f - g->bitmap_left;
  float baseline = cellH * 0.78f;
  Render(mask, w, h, {codePoint}, x, baseline, s);
  Compose(img, mask, w, h, int(std::lround(x0)), int(std::lround(y0)), s);
  return true;
}

}  // namespace md

// The scene's textures and the bitmap fonts: sphere maps for the bubbles'
// gloss, glows, the path dot, the two cursors, the finish-level labels,
// caustics, the sky reflection and the two sandy sea bottoms; the glyph
// sheets are rasterised from a bold monospaced face, since the screen texts
// step every character by the same advance.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "mdcommon.h"
#include "mdimage.h"
#include "mdtextures.h"

namespace md {

const char* const kLatinMap = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz|\\:!\"_*(+/.=@-?,)<>~[]' ";
const char* const kDigitMap = "1234567890";

std::vector<uint32_t> CyrillicMap() {
  std::vector<uint32_t> out;
  for (int upper = 0; upper < 2; ++upper) {
    uint32_t base = upper == 0 ? 0x410 : 0x430;
    uint32_t yo = upper == 0 ? 0x401 : 0x451;
    for (uint32_t c = base; c < base + 32; ++c) {
      out.push_back(c);
      if (c == base + 5) out.push_back(yo);  // after the sixth letter
    }
  }
  return out;
}

const char* FontPath() {
  const char* env = std::getenv("FRL_DATA_FONT");
  return env && *env ? env : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

const char* GlyphFontPath() {
  const char* env = std::getenv("FRL_DATA_GLYPH_FONT");
  return env && *env ? env : "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
}

namespace {

// A glyph sheet: cols x rows cells over the width `usedWidth` of a w x h image.
// Every cell is drawn into a square quad and the texts step by 0.5 to 0.8 of
// the quad's width (the letters mostly by 0.6), so each glyph is set with an
// em of emWidth of its cell's width: for the letters the face's own advance
// (0.6 em) is then about the texts' step and they keep their natural spacing;
// the digits, stepped by 0.6 to 0.8, are set a little wider. The em's height
// is emScale of the cell's height.
constexpr float kLetterEmWidth = 0.92f;
constexpr float kDigitEmWidth = 1.1f;

Image GlyphSheet(TextPainter& tp, const std::vector<uint32_t>& chars, int w, int h, float usedWidth, int cols, int rows,
                 float emScale, float emWidth) {
  Image img(w, h, Rgba{1, 1, 1, 0});
  float cellW = usedWidth / cols, cellH = float(h) / rows;
  TextPainter::Style s;
  s.pixelHeight = cellH * emScale;
  s.pixelWidth = cellW * emWidth;
  s.outlineWidth = 2.0f;
  s.shadow = 0.0f;
  s.top = Hex(0xFFFFFF);
  s.bottom = Hex(0xDDF4FF);
  s.outline = Hex(0x0B2A55);
  for (size_t i = 0; i < chars.size() && int(i) < cols * rows; ++i) {
    int col = int(i) % cols, row = int(i) / cols;
    tp.DrawGlyphInCell(img, chars[i], col * cellW, row * cellH, cellW, cellH, s);
  }
  return img;
}

std::vector<uint32_t> Codes(const char* s) {
  std::vector<uint32_t> out;
  for (; *s; ++s) out.push_back(static_cast<unsigned char>(*s));
  return out;
}

// Sphere map: a picture of a shiny ball as the viewer sees it; (nx, ny) is
// the normal's screen direction at each pixel.
template <typename F>
Image SphereMap(int size, F shade) {
  Image img(size, size, Rgba{0, 0, 0, 1});
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float nx = (x + 0.5f) / size * 2 - 1, ny = 1 - (y + 0.5f) / size * 2;
      float r = std::hypot(nx, ny);
      img.At(x, y) = shade(nx, ny, std::min(r, 1.0f));
    }
  return img;
}

Rgba Grey(float v, float a = 1) { return Rgba{v, v, v, a}; }

Image SeaBottom(uint32_t seed, Rgba sandLight, Rgba sandDark, Rgba tint) {
  const int n = 512;
  Image img(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float u = float(x) / n, v = float(y) / n;
      float base = Fbm(u * 8, v * 8, 8, 5, seed);
      // Sand ripples, bent by low noise.
      float bend = Fbm(u * 3, v * 3, 3, 3, seed + 7) * 6.0f;
      float ripple = 0.5f + 0.5f * std::sin((u * 2 + v * 0.6f) * kPi * 2 * 9 + bend * 2);
      float grain = ValueNoise(x * 0.9f, y * 0.9f, int(n * 0.9f), seed + 3);
      float t = std::clamp(0.35f * base + 0.35f * ripple + 0.3f * grain, 0.0f, 1.0f);
      Rgba c = Mix(sandDark, sandLight, t);
      // Patches of darker weed and shadow.
      float patch = Fbm(u * 4, v * 4, 4, 4, seed + 11);
      if (patch > 0.6f) c = Mix(c, Rgba{c.r * 0.55f, c.g * 0.75f, c.b * 0.6f, 1}, std::min(1.0f, (patch - 0.6f) * 5));
      img.At(x, y) = Mix(c, tint, 0.25f);
    }
  // Pebbles and shells.
  Rng rng(seed);
  for (int i = 0; i < 70; ++i) {
    float cx = rng.R(0, n), cy = rng.R(0, n), r = rng.R(3, 10);
    Rgba pebble = Mix(sandDark, Hex(rng.U() > 0.5f ? 0x8C8C8C : 0xC8B8A0), 0.6f);
    FillCircle(img, cx + r * 0.3f, cy + r * 0.3f, r, Rgba{0, 0, 0, 0.25f});
    FillCircle(img, cx, cy, r, pebble);
    FillCircle(img, cx - r * 0.3f, cy - r * 0.3f, r * 0.4f, Rgba{1, 1, 1, 0.25f});
  }
  return img;
}

// The label of the finish-level bonus: a rounded tile in the colour with a
// bold upward arrow.
Image LevelUpLabelPicture(Rgba colour) {
  const int n = 128;
  Image img(n, n, Rgba{colour.r, colour.g, colour.b, 1});
  FillRoundRect(img, 0, 0, n, n, 0, Mix(colour, Hex(0xFFFFFF), 0.35f), Mix(colour, Hex(0x000000), 0.25f));
  FillRoundRect(img, 8, 8, n - 8, n - 8, 18, Mix(colour, Hex(0xFFFFFF), 0.55f), colour);
  std::vector<float> arrow = {64, 16, 112, 64, 84, 64, 84, 110, 44, 110, 44, 64, 16, 64};
  std::vector<float> shadow = arrow;
  for (size_t i = 0; i < shadow.size(); ++i) shadow[i] += 4;
  FillPolygon(img, shadow, Rgba{0, 0, 0, 0.35f});
  FillPolygon(img, arrow, Hex(0xFFFFFF));
  return img;
}

}  // namespace

Image LevelUpLabel(Rgba colour) { return LevelUpLabelPicture(colour); }

Image FinishLevelLabel(int colour) {
  const uint32_t labels[7] = {0xE83A3A, 0xF2C12E, 0x3DBE4A, 0x2F7FE0, 0xA050D8, 0xF08A24, 0xE8F4FF};
  return LevelUpLabelPicture(Hex(labels[std::clamp(colour, 0, 6)]));
}

// The environment: the bright water surface above, blue depths below.
Image EnvironmentPicture() {
  return SphereMap(256, [](float nx, float ny, float r) {
    float up = ny * 0.5f + 0.5f;
    Rgba deep = Hex(0x06304F), mid = Hex(0x1F7FA8), sky = Hex(0xCFF4FF);
    Rgba c = up < 0.55f ? Mix(deep, mid, up / 0.55f) : Mix(mid, sky, (up - 0.55f) / 0.45f);
    float window = std::exp(-((nx + 0.25f) * (nx + 0.25f) + (ny - 0.55f) * (ny - 0.55f)) * 12.0f);
    c = Mix(c, Hex(0xFFFFFF), window);
    float dim = 0.55f + 0.45f * (1 - r * r * 0.5f);
    return Rgba{c.r * dim * 0.6f, c.g * dim * 0.6f, c.b * dim * 0.6f, 1};
  });
}

void WriteTextures(const std::string& outDir) {
  TextPainter tp;
  if (!tp.Open(GlyphFontPath()) && !tp.Open(FontPath())) {
    std::fprintf(stderr, "make-data: cannot open the font %s\n", GlyphFontPath());
    ++GetStats().failures;
  }
  // Fonts.
  WriteFile(outDir, "DATA/abc.tga",
            EncodeTga32(GlyphSheet(tp, Codes(kLatinMap), 512, 512, 500, 10, 8, 0.75f, kLetterEmWidth)));
  WriteFile(outDir, "DATA/numbers.tga",
            EncodeTga32(GlyphSheet(tp, Codes(kDigitMap), 512, 64, 500, 10, 1, 0.75f, kDigitEmWidth)));
  WriteFile(outDir, "DATA/abc_rus.tga",
            EncodeTga32(GlyphSheet(tp, CyrillicMap(), 512, 512, 512, 11, 8, 0.75f, kLetterEmWidth)));

  // Bubble gloss: a soft bright window at the upper left and a faint rim.
  // Outside the disc it is black as well as clear: the bursts add this
  // picture to the scene, where only black adds nothing.
  Image gr3 = SphereMap(128, [](float nx, float ny, float r) {
    if (r >= 1) return Rgba{0, 0, 0, 0};
    float spot = std::exp(-((nx + 0.35f) * (nx + 0.35f) + (ny - 0.4f) * (ny - 0.4f)) * 9.0f);
    float rim = std::pow(r, 6.0f) * 0.5f;
    float v = std::min(1.0f, 0.08f + spot + rim);
    return Rgba{v, v, v, std::min(1.0f, v * 1.2f)};
  });
  WriteFile(outDir, "DATA/gr3.tga", EncodeTga32(gr3));

  WriteFile(outDir, "DATA/environment.tga", EncodeTga24(EnvironmentPicture()));

  // Shine shell: a thin bright rim and a crisp highlight.
  Image shine = SphereMap(128, [](float nx, float ny, float r) {
    float spot = std::exp(-((nx + 0.4f) * (nx + 0.4f) + (ny - 0.45f) * (ny - 0.45f)) * 40.0f);
    float small = std::exp(-((nx - 0.45f) * (nx - 0.45f) + (ny + 0.5f) * (ny + 0.5f)) * 60.0f) * 0.4f;
    float rim = std::pow(r, 10.0f) * 0.6f;
    return Grey(std::min(1.0f, spot + small + rim));
  });
  WriteFile(outDir, "DATA/shine.tga", EncodeTga24(shine));

  // Glow: a soft radial halo in the alpha channel.
  Image glow(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      float r = std::hypot(x + 0.5f - 64, y + 0.5f - 64) / 64;
      float a = std::clamp(1 - r, 0.0f, 1.0f);
      glow.At(x, y) = Rgba{1, 1, 1, a * a * (3 - 2 * a)};
    }
  WriteFile(outDir, "DATA/glow.tga", EncodeTga32(glow));

  // Path dot: a small round bead of light.
  Image dot(64, 64, Rgba{1, 1, 1, 0});
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      float r = std::hypot(x + 0.5f - 32, y + 0.5f - 32) / 32;
      float core = std::clamp((0.55f - r) * 8, 0.0f, 1.0f);
      float halo = std::clamp(1 - r, 0.0f, 1.0f) * 0.5f;
      dot.At(x, y) = Rgba{1, 1, 1, std::max(core, halo * halo)};
    }
  WriteFile(outDir, "DATA/path.tga", EncodeTga32(dot));

  // Game cursor: an aiming ring with four ticks, centred, white so the
  // bubble colour tints it.
  Image cursor(64, 64, Rgba{1, 1, 1, 0});
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      float dx = x + 0.5f - 32, dy = y + 0.5f - 32;
      float r = std::hypot(dx, dy);
      float ring = std::clamp(2.2f - std::fabs(r - 20), 0.0f, 1.0f);
      float outline = std::clamp(3.8f - std::fabs(r - 20), 0.0f, 1.0f);
      bool tick = (std::fabs(dx) < 1.8f && r > 10 && r < 29) || (std::fabs(dy) < 1.8f && r > 10 && r < 29);
      float dotC = std::clamp(3.0f - r, 0.0f, 1.0f);
      float ink = std::max({ring, tick ? 1.0f : 0.0f, dotC});
      float shade = std::max(outline, tick ? 0.9f : 0.0f) * 0.6f;
      Rgba c = Mix(Rgba{0.1f, 0.1f, 0.2f, 1}, Rgba{1, 1, 1, 1}, ink > 0 ? 1.0f : 0.0f);
      cursor.At(x, y) = Rgba{c.r, c.g, c.b, std::max(ink, shade)};
    }
  WriteFile(outDir, "DATA/cursor.tga", EncodeTga32(cursor));

  // Arrow cursor: the tip in the top-left corner.
  Image arrow(64, 64, Rgba{1, 1, 1, 0});
  std::vector<float> shape = {1, 1, 1, 44, 12, 34, 20, 52, 28, 48, 20, 31, 34, 31};
  std::vector<float> shadow = shape;
  for (float& v : shadow) v += 2.5f;
  FillPolygon(arrow, shadow, Rgba{0, 0.05f, 0.15f, 0.4f});
  FillPolygon(arrow, shape, Hex(0x0B2A55));
  std::vector<float> inner = {3.5f, 6, 3.5f, 38.5f, 12.8f, 30.2f, 20.8f, 47.5f, 25, 45.5f, 17, 28.5f, 28, 28.5f};
  FillPolygon(arrow, inner, Hex(0xFFFFFF));
  WriteFile(outDir, "DATA/cursor2.tga", EncodeTga32(arrow));

  // Finish-level labels, one per bubble colour, the last one white.
  for (int i = 0; i < 7; ++i)
    WriteFile(outDir, "DATA/lu" + std::to_string(i + 1) + ".tga", EncodeTga24(FinishLevelLabel(i)));

  // Caustics: bright, wobbly cell edges (distance to the nearest two of a
  // set of points, on a torus so it tiles).
  {
    const int n = 256;
    Rng rng(77);
    std::vector<float> pts;
    for (int i = 0; i < 28; ++i) {
      pts.push_back(rng.R(0, n));
      pts.push_back(rng.R(0, n));
    }
    Image c(n, n);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        float wx = x + 6 * std::sin(y * 2 * kPi / n * 3), wy = y + 6 * std::sin(x * 2 * kPi / n * 2);
        float d1 = 1e9f, d2 = 1e9f;
        for (size_t i = 0; i < pts.size(); i += 2) {
          float dx = std::fabs(wx - pts[i]), dy = std::fabs(wy - pts[i + 1]);
          dx = std::min(dx, n - dx);
          dy = std::min(dy, n - dy);
          float d = std::hypot(dx, dy);
          if (d < d1) {
            d2 = d1;
            d1 = d;
          } else if (d < d2) {
            d2 = d;
          }
        }
        float edge = std::exp(-(d2 - d1) * 0.35f);
        float v = std::clamp(edge * 1.1f, 0.0f, 1.0f);
        c.At(x, y) = Rgba{v * 0.75f, v * 0.95f, v, 1};
      }
    WriteFile(outDir, "DATA/caustics.bmp", EncodeBmp24(c));
  }

  // Sky reflection on the water surface: bright sky with soft clouds.
  Image sky = SphereMap(256, [](float nx, float ny, float r) {
    float cloud = Fbm((nx + 1) * 3, (ny + 1) * 3, 6, 4, 91);
    Rgba c = Mix(Hex(0x4AA3E0), Hex(0xBFE8FF), 1 - r);
    c = Mix(c, Hex(0xFFFFFF), std::clamp((cloud - 0.5f) * 2.5f, 0.0f, 0.8f));
    return Rgba{c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, 1};
  });
  WriteFile(outDir, "DATA/water_sphere_reflection.tga", EncodeTga24(sky));

  // Sea bottoms: warm sand for the arcade, cooler for the strategy kind.
  WriteFile(outDir, "DATA/f_arc.jpg", EncodeJpeg(SeaBottom(5, Hex(0xE8D29A), Hex(0xA88A55), Hex(0x2A9FB0)), 88));
  WriteFile(outDir, "DATA/f_str.jpg", EncodeJpeg(SeaBottom(9, Hex(0xD6CFA8), Hex(0x8C8466), Hex(0x1E6FA8)), 88));
}

}  // namespace md

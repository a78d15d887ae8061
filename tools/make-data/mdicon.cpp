#include "mdicon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mdcommon.h"
#include "mdpng.h"

namespace md {
namespace {

// Premultiplied colour for compositing the layers.
struct Pm {
  float r = 0, g = 0, b = 0, a = 0;
};

void Paint(Pm& dst, const Rgba& c, float cover) {
  float a = std::clamp(c.a * cover, 0.0f, 1.0f);
  dst.r = c.r * a + dst.r * (1 - a);
  dst.g = c.g * a + dst.g * (1 - a);
  dst.b = c.b * a + dst.b * (1 - a);
  dst.a = a + dst.a * (1 - a);
}

// Inside an ellipse: 0 at the centre, 1 on the edge.
float Ellipse(float u, float v, float cx, float cy, float rx, float ry) {
  float dx = (u - cx) / rx, dy = (v - cy) / ry;
  return std::sqrt(dx * dx + dy * dy);
}

const float kCx = 0.5f, kCy = 0.47f, kR = 0.44f;  // the bubble

// The icon at one point (u, v in 0..1 from the top left).
Pm IconAt(float u, float v) {
  Pm p;
  // A soft shadow on the ground.
  float shadow = Ellipse(u, v, 0.5f, 0.94f, 0.33f, 0.045f);
  if (shadow < 1) Paint(p, Hex(0x0B2540), 0.35f * (1 - shadow));

  float d = Ellipse(u, v, kCx, kCy, kR, kR);
  if (d < 1) {
    // The water inside the bubble: light at the top left, deep at the rim.
    float light = std::clamp(Ellipse(u, v, 0.38f, 0.32f, 0.62f, 0.62f), 0.0f, 1.0f);
    Rgba water = Mix(Hex(0x9DEBFF), Hex(0x1E6FD0), light);
    water = Mix(water, Hex(0x0F3F8F), std::pow(d, 6.0f) * 0.7f);
    Paint(p, water, 0.96f);

    // The turtle, seen from above: flippers, head, shell.
    Rgba skin = Hex(0x8FDB6A), skinDark = Hex(0x4FA33E);
    const float flippers[4][2] = {{0.28f, 0.44f}, {0.72f, 0.44f}, {0.31f, 0.69f}, {0.69f, 0.69f}};
    for (const auto& f : flippers) {
      float e = Ellipse(u, v, f[0], f[1], 0.085f, 0.05f);
      if (e < 1) Paint(p, Mix(skin, skinDark, e * e), 1);
    }
    float tail = Ellipse(u, v, 0.5f, 0.76f, 0.035f, 0.05f);
    if (tail < 1) Paint(p, skinDark, 1);
    float head = Ellipse(u, v, 0.5f, 0.285f, 0.105f, 0.095f);
    if (head < 1) Paint(p, Mix(skin, skinDark, head * head * 0.8f), 1);
    for (float ex : {0.455f, 0.545f}) {
      float eye = Ellipse(u, v, ex, 0.265f, 0.03f, 0.034f);
      if (eye < 1) Paint(p, Hex(0xFFFFFF), 1);
      float pupil = Ellipse(u, v, ex + 0.004f, 0.255f, 0.016f, 0.019f);
      if (pupil < 1) Paint(p, Hex(0x151515), 1);
      float spark = Ellipse(u, v, ex - 0.004f, 0.248f, 0.006f, 0.006f);
      if (spark < 1) Paint(p, Hex(0xFFFFFF), 1);
    }
    // A smile.
    float smile = Ellipse(u, v, 0.5f, 0.3f, 0.05f, 0.04f);
    if (smile > 0.8f && smile < 1.0f && v > 0.31f) Paint(p, Hex(0x6A2A2A), 0.9f);
    float shell = Ellipse(u, v, 0.5f, 0.56f, 0.215f, 0.2f);
    if (shell < 1) {
      Rgba rim = Hex(0xE6C56A);
      Rgba green = Mix(Hex(0x4CC160), Hex(0x2F9A4A), std::clamp((v - 0.38f) / 0.36f, 0.0f, 1.0f));
      Paint(p, shell > 0.86f ? rim : green, 1);
      // The plates: one in the middle and six around it, lighter.
      float plates[7][2] = {{0.5f, 0.56f}};
      for (int k = 0; k < 6; ++k) {
        float a = kPi / 6 + k * kPi / 3;
        plates[k + 1][0] = 0.5f + 0.12f * std::cos(a);
        plates[k + 1][1] = 0.56f + 0.11f * std::sin(a);
      }
      for (const auto& pl : plates) {
        float e = Ellipse(u, v, pl[0], pl[1], 0.052f, 0.048f);
        if (e < 1 && shell < 0.86f) Paint(p, Mix(Hex(0x7AD86A), Hex(0x3FAF4F), e), 0.9f);
      }
    }
    // The bubble's gloss: a broad highlight at the top left and a spark.
    float gloss = Ellipse(u, v, 0.36f, 0.22f, 0.17f, 0.085f);
    if (gloss < 1) Paint(p, Hex(0xFFFFFF), 0.75f * (1 - gloss * gloss));
    float spark = Ellipse(u, v, 0.7f, 0.2f, 0.03f, 0.03f);
    if (spark < 1) Paint(p, Hex(0xFFFFFF), 0.9f * (1 - spark));
    // A bright rim.
    if (d > 0.93f) Paint(p, Hex(0xE8FBFF), 0.75f * (d - 0.93f) / 0.07f);
  }
  return p;
}

}  // namespace

Image GameIcon(int size) {
  Image img(size, size);
  const int n = 4;  // samples per side of a pixel
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      Pm sum;
      for (int sy = 0; sy < n; ++sy)
        for (int sx = 0; sx < n; ++sx) {
          Pm s = IconAt((x + (sx + 0.5f) / n) / size, (y + (sy + 0.5f) / n) / size);
          sum.r += s.r;
          sum.g += s.g;
          sum.b += s.b;
          sum.a += s.a;
        }
      float a = sum.a / (n * n);
      Rgba& o = img.At(x, y);
      o.a = a;
      o.r = a > 0 ? sum.r / (n * n) / a : 0;
      o.g = a > 0 ? sum.g / (n * n) / a : 0;
      o.b = a > 0 ? sum.b / (n * n) / a : 0;
    }
  return img;
}

void WriteIcons(const std::string& outDir) {
  for (int s : {16, 32, 48, 64, 128, 256}) {
    Image img = GameIcon(s);
    std::vector<unsigned char> rgba;
    rgba.reserve(img.px.size() * 4);
    for (const Rgba& c : img.px)
      for (float v : {c.r, c.g, c.b, c.a}) rgba.push_back(static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)));
    char path[96];
    std::snprintf(path, sizeof path, "icons/hicolor/%dx%d/apps/frelloons.png", s, s);
    WriteFile(outDir, path, EncodePng(s, s, 4, rgba.data()));
    if (s == 64) WriteFile(outDir, "DATA/icon.tga", EncodeTga32(img));
  }
}

}  // namespace md

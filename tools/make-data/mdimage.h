// Pictures of the generator: a float RGBA canvas with a few painting helpers,
// the encoders of the texture files, and text drawn with a TrueType font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace md {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};
Rgba Mix(const Rgba& x, const Rgba& y, float t);
Rgba Hex(uint32_t rgb, float a = 1.0f);

struct Image {
  int w = 0, h = 0;
  std::vector<Rgba> px;  // rows from the top
  Image() = default;
  Image(int width, int height, Rgba fill = Rgba{0, 0, 0, 0}) : w(width), h(height), px(size_t(width) * height, fill) {}
  Rgba& At(int x, int y) { return px[size_t(y) * w + x]; }
  const Rgba& At(int x, int y) const { return px[size_t(y) * w + x]; }
  // Bilinear sample with wrap-around, coordinates in pixels.
  Rgba Sample(float x, float y) const;
  // Paints c over the pixel with coverage a (alpha compositing).
  void Over(int x, int y, const Rgba& c, float a);
};

// Rounded rectangle coverage at (px, py) for a box (x0, y0)-(x1, y1), corner
// radius r, edge softened over one pixel.
float RoundRectCoverage(float px, float py, float x0, float y0, float x1, float y1, float r);
void FillRoundRect(Image& img, float x0, float y0, float x1, float y1, float r, const Rgba& top, const Rgba& bottom);
void FillCircle(Image& img, float cx, float cy, float radius, const Rgba& c);
void FillPolygon(Image& img, const std::vector<float>& xy, const Rgba& c);
void BoxBlur(Image& img, int radius);

// Smooth tileable value noise and its fractal sum, period in cells.
float ValueNoise(float x, float y, int period, uint32_t seed);
float Fbm(float x, float y, int period, int octaves, uint32_t seed);

// File encoders (the game reads them with its own loaders).
std::vector<unsigned char> EncodeTga32(const Image& img);
std::vector<unsigned char> EncodeTga24(const Image& img);
std::vector<unsigned char> EncodeBmp24(const Image& img);
std::vector<unsigned char> EncodeJpeg(const Image& img, int quality);

// Text with a TrueType face, drawn with a fill gradient, an outline and a
// soft shadow. Strings are UTF-8.
class TextPainter {
 public:
  TextPainter();
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;
  bool Open(const char* fontPath);
  bool IsOpen() const { return face_ != nullptr; }

  struct Style {
    float pixelWidth = 32;   // em size across
    float pixelHeight = 32;  // em size up
    Rgba top = Rgba{1, 1, 1, 1};
    Rgba bottom = Rgba{0.85f, 0.95f, 1, 1};
    Rgba outline = Rgba{0.05f, 0.15f, 0.35f, 1};
    float outlineWidth = 2.0f;
    float shadow = 0.45f;  // shadow opacity, 0 for none
  };
  // Width in pixels of the string drawn in the style.
  float Measure(const std::string& utf8, const Style& s);
  // Draws with the text's box centred on (cx, cy).
  void DrawCentred(Image& img, const std::string& utf8, float cx, float cy, const Style& s);
  // Draws one code point centred in the cell; false when the face lacks it.
  bool DrawGlyphInCell(Image& img, uint32_t codePoint, float x0, float y0, float cellW, float cellH, const Style& s);
  bool HasGlyph(uint32_t codePoint) const;

 private:
  void* library_ = nullptr;
  void* face_ = nullptr;
  // Renders into a coverage mask (w x h), pen at (x, baseline).
  void Render(std::vector<float>& mask, int w, int h, const std::vector<uint32_t>& text, float x, float baseline, const Style& s);
  void Compose(Image& img, const std::vector<float>& mask, int w, int h, int ox, int oy, const Style& s);
};

std::vector<uint32_t> DecodeUtf8(const std::string& s);

}  // namespace md

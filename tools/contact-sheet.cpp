// contact-sheet GAMEDIR OUTDIR [POSE]: loads every .krz of GAMEDIR/DATA through the
// game's group-model loader and draws each into a tile (a small software
// rasteriser: depth buffer, lambert light, the first texture layer, alpha
// blending back to front), then writes the tiles as PNG contact sheets of
// 4 x 4 with a list of what each tile shows. For reviewing the look of the
// data set without a display. POSE (0 to 1, default 0) is where on their
// time lines the animations are posed.
//
// contact-sheet --frames FRAMEDIR OUTDIR: lays the binary PPM frames of
// FRAMEDIR (by name order; the display test of the screens writes them with
// FRL_SCREEN_SHOTS) out as one sheet of 4 columns, OUTDIR/screens.png and
// OUTDIR/screens.jpg, with OUTDIR/screens.txt naming each tile.
#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/ochunk.h"
#include "platform/oplatform.h"
#include "scene/ogroupmodel.h"
#include "scene/omaterial.h"
#include "scene/otexture.h"
#include "tools/make-data/mdjpeg.h"
#include "tools/make-data/mdpng.h"

namespace {

// Each model tile is 256 pixels square and a sheet holds kCols x kCols of them, so 16 models on a
// 1024 x 1024 canvas; the frames sheet uses only the column count.
constexpr int kTile = 256;
constexpr int kCols = 4;

// A colour with channels nominally in 0..1; values above 1 are clamped only on output.
struct Px {
  float r, g, b;
};

// Colour and depth per pixel, row by row from the top; depth starts at -1e30 so the first surface
// on a pixel always passes, larger z being nearer.
struct Canvas {
  int w, h;
  std::vector<Px> c;
  std::vector<float> z;
  Canvas(int width, int height, Px bg) : w(width), h(height), c(size_t(width) * height, bg), z(size_t(width) * height, -1e30f) {}
};

// A triangle ready to rasterise: view-space corners and unit normals, texture coordinates when any
// corner had them (corners without keep zeros), and the material it is drawn with, which it does
// not own.
struct Tri {
  OVector3 p[3];   // view space: x right, y up, z toward the viewer
  OVector3 n[3];
  OVector2 t[3];
  bool hasT = false;
  OMaterial* mat = nullptr;
  float alpha = 1;
};

// The pixel of a texture image at (u, v): rows bottom first.
bool Sample(OTexture* tex, float u, float v, Px* out, float* a) {
  // Wraps u and v into [0, 1) and takes the nearest texel, clamped to the last row and column: u =
  // 1.25 on a 64-wide image becomes 0.25 and column 16. No pixels or under 3 bytes per pixel gives
  // false, so the caller keeps the material colour; alpha comes from a fourth byte when there is
  // one.
  if (!tex || !tex->image.Get() || !tex->image->pixels) return false;
  OTexObject* img = tex->image.Get();
  int bpp = img->bytesPerPixel;
  if (bpp < 3) return false;
  u -= std::floor(u);
  v -= std::floor(v);
  int x = std::min(img->width - 1, int(u * img->width)), y = std::min(img->height - 1, int(v * img->height));
  const unsigned char* p = img->pixels + size_t(y) * img->pitch + size_t(x) * bpp;
  *out = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
  *a = bpp >= 4 ? p[3] / 255.0f : 1.0f;
  return true;
}

void Collect(OModel* m, const OMatrix& parent, const OMatrix& view, std::vector<Tri>* out) {
  // Walks the model tree depth first, adding each face whose three vertices all exist as a Tri in
  // view space; children receive the world matrix, not the view one, so the view is applied
  // exactly once.
  OMatrix local;
  m->GetLocalMatrix(&local);
  OMatrix world = parent * local;
  OMatrix toView = view * world;
  OModelGeometry* g = m->geometry;
  for (int gi = 0; g && gi < g->groupCount; ++gi) {
    OMaterial* mat = m->GetMaterial(gi);
    for (int f = 0; f < g->groups[gi].faceCount; ++f) {
      const OFace& face = g->groups[gi].faces[f];
      Tri t;
      t.mat = mat;
      bool ok = true;
      for (int k = 0; k < 3; ++k) {
        if (!face.vertices[k]) {
          ok = false;
          break;
        }
        t.p[k] = toView * *face.vertices[k];
        // A missing normal stands in as +Z of the model; subtracting the transformed origin
        // removes the translation, so only the matrix's linear part acts on the normal.
        OVector3 n = face.normals[k] ? *face.normals[k] : OVector3(0, 0, 1);
        OVector3 o = toView * OVector3(0, 0, 0);
        t.n[k] = toView * n - o;
        t.n[k].Normalize();
        if (face.texCoords[k]) {
          t.t[k] = *face.texCoords[k];
          t.hasT = true;
        }
      }
      if (ok) out->push_back(t);
    }
  }
  if (auto* grp = dynamic_cast<OGroupModel*>(m))
    for (unsigned i = 0; i < grp->GetChildCount(); ++i)
      if (OModel* c = grp->GetChild(i).Get()) Collect(c, world, view, out);
}

void Draw(Canvas& cv, std::vector<Tri>& tris, int ox, int oy, int size) {
  // Fits all triangles into a size-pixel square at (ox, oy), sorts them far to near, culls back
  // faces unless material flag bit 8 is set, and fills each with barycentric interpolation of
  // depth, normal and texture coordinates.
  if (tris.empty()) return;
  float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
  for (const Tri& t : tris)
    for (const OVector3& p : t.p) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
  // The larger extent sets the scale and keeps proportions: a 10 x 5 model in a 248-pixel square
  // gets 248 * 0.92 / 10 = 22.8 pixels per unit. A zero extent draws nothing.
  float span = std::max(maxX - minX, maxY - minY);
  if (span <= 0) return;
  float scale = size * 0.92f / span, cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
  // Back to front, so blended parts lie over what is behind them.
  std::sort(tris.begin(), tris.end(), [](const Tri& a, const Tri& b) {
    // Each sum of z stands for the mean depth; ascending order puts the farthest (most negative z)
    // first.
    return a.p[0].z + a.p[1].z + a.p[2].z < b.p[0].z + b.p[1].z + b.p[2].z;
  });
  const OVector3 light = [] {
    OVector3 l(-0.4f, 0.6f, 0.7f);
    l.Normalize();
    return l;
  }();
  for (const Tri& t : tris) {
    float sx[3], sy[3];
    for (int k = 0; k < 3; ++k) {
      sx[k] = ox + size / 2.0f + (t.p[k].x - cx) * scale;
      sy[k] = oy + size / 2.0f - (t.p[k].y - cy) * scale;
    }
    // Twice the signed screen area; with y pointing down a front face comes out negative, and
    // dividing the edge functions by it keeps the weights positive inside.
    float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
    if (std::fabs(area) < 1e-6f) continue;
    bool twoSided = t.mat && (t.mat->flags & 8);
    if (area > 0 && !twoSided) continue;  // back face (screen y points down)
    // The pixel box is clamped to the tile, so parts beyond it are cut off rather than drawn into
    // neighbouring tiles.
    int x0 = std::max(ox, int(std::floor(std::min({sx[0], sx[1], sx[2]})))),
        x1 = std::min(ox + size - 1, int(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
    int y0 = std::max(oy, int(std::floor(std::min({sy[0], sy[1], sy[2]})))),
        y1 = std::min(oy + size - 1, int(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
    OMaterial* m = t.mat;
    OTexture* tex = m && m->GetTextureCount() > 0 ? m->GetTexture(0).Get() : nullptr;
    Px diffuse = m ? Px{m->diffuse.r, m->diffuse.g, m->diffuse.b} : Px{0.8f, 0.8f, 0.8f};
    float matAlpha = m ? m->diffuse.a : 1.0f;
    // Without a material the triangle is grey, opaque and lit; with one, flag bit 1 selects
    // lighting.
    bool lit = !m || (m->flags & 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        float px = x + 0.5f, py = y + 0.5f;
        float w0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area;
        float w1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area;
        float w2 = 1 - w0 - w1;
        // A pixel centre outside any edge gets a negative weight and is skipped.
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        float z = w0 * t.p[0].z + w1 * t.p[1].z + w2 * t.p[2].z;
        size_t i = size_t(y) * cv.w + x;
        // Nearer means larger z, so a stored depth above this one hides the pixel.
        if (z < cv.z[i]) continue;
        Px col = diffuse;
        float a = matAlpha;
        if (tex && t.hasT) {
          Px tc;
          float ta;
          float u = w0 * t.t[0].u + w1 * t.t[1].u + w2 * t.t[2].u, v = w0 * t.t[0].v + w1 * t.t[1].v + w2 * t.t[2].v;
          if (Sample(tex, u, v, &tc, &ta)) {
            // Lit surfaces multiply the texture by the diffuse colour; unlit ones show the texture
            // alone.
            col = lit ? Px{col.r * tc.r, col.g * tc.g, col.b * tc.b} : tc;
            a *= ta;
          }
        }
        if (lit) {
          OVector3 n = t.n[0] * w0 + t.n[1] * w1 + t.n[2] * w2;
          n.Normalize();
          float d = std::max(0.0f, n.x * light.x + n.y * light.y + n.z * light.z);
          // An ambient floor of 0.35 plus 0.75 of the Lambert term: a face toward the viewer has d
          // = 0.7 / 1.005 = 0.697 and s = 0.87. The highlight uses the half vector between the
          // light and the +Z viewer, exponent 30, scaled by the material's red specular.
          float s = 0.35f + 0.75f * d;
          OVector3 h(light.x, light.y, light.z + 1);
          h.Normalize();
          float spec = std::pow(std::max(0.0f, n.x * h.x + n.y * h.y + n.z * h.z), 30.0f) * (m ? m->specular.r : 0) * 0.8f;
          col = {std::min(1.0f, col.r * s + spec), std::min(1.0f, col.g * s + spec), std::min(1.0f, col.b * s + spec)};
        }
        // Nearly invisible fragments change neither colour nor depth.
        if (a < 0.02f) continue;
        Px& d = cv.c[i];
        d = {d.r + (col.r - d.r) * a, d.g + (col.g - d.g) * a, d.b + (col.b - d.b) * a};
        // Only mostly opaque fragments write depth, so faint layers do not hide what is drawn
        // after them.
        if (a > 0.5f) cv.z[i] = z;
      }
  }
}

// The canvas as 8-bit RGB, rows from the top.
std::vector<unsigned char> Rgb8(const Canvas& cv) {
  // Rounds each clamped channel to 0..255; the canvas rows already run from the top.
  std::vector<unsigned char> out;
  out.reserve(cv.c.size() * 3);
  for (const Px& p : cv.c)
    for (float v : {p.r, p.g, p.b}) out.push_back(static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)));
  return out;
}

bool WritePng(const std::string& path, const Canvas& cv) {
  std::vector<unsigned char> png = md::EncodePng(cv.w, cv.h, 3, Rgb8(cv).data());
  return platform::WriteFileAtomically(path, png.data(), png.size());
}

// The same sheet as a compact baseline JPEG (for documentation).
bool WriteJpeg(const std::string& path, const Canvas& cv) {
  std::vector<unsigned char> jpeg = md::EncodeRgbJpeg(cv.w, cv.h, Rgb8(cv).data(), 85);
  return platform::WriteFileAtomically(path, jpeg.data(), jpeg.size());
}

// How a file is looked at: its own orientation conventions.
OMatrix ViewFor(const std::string& name) {
  // Picks the view from substrings of the file name. Screen names are tested first, so a name with
  // menu_bar is never a layout, and menu.krz itself takes the default view. Layouts get a quarter
  // turn about X; landscapes a single tilt; fish and the rest combine a Y turn with an X tilt.
  OMatrix v;
  auto has = [&](const char* s) { return name.find(s) != std::string::npos; };
  bool screen = has("menu_bar") || has("progress_bar") || has("logos") || has("intro");
  bool layout = !screen && (has("menu") || has("btn") || has("map.") || has("help") || has("history") || has("final") ||
                            has("bonus_") || has("hi_score") || has("top_10") || has("options") || has("pick_game") ||
                            has("continue") || has("quit") || has("tutorial"));
  if (name == "menu.krz") layout = false;
  if (screen) return v;  // the XY plane seen from +Z
  OMatrix r;
  if (layout) {
    r.SetRotationX(1.5707964f);  // as the screens turn their scene
    return r;
  }
  if (has("lnd_")) {
    r.SetRotationX(0.98f);  // as the game camera looks at it: from above the front bank
    return r;
  }
  if (has("fish")) {
    OMatrix y;
    y.SetRotationY(-0.5f);
    r.SetRotationX(0.35f);
    return r * y;
  }
  OMatrix y;
  y.SetRotationY(-0.55f);
  r.SetRotationX(0.45f);
  return r * y;
}

// The names in a folder with the given ending, sorted.
std::vector<std::string> FilesEndingIn(const std::string& folder, const char* ending) {
  // Only names longer than the ending count, so a bare .krz is skipped; an unreadable folder
  // yields an empty list, and the sort is in byte order.
  std::vector<std::string> files;
  const size_t n = std::strlen(ending);
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.size() > n && name.compare(name.size() - n, n, ending) == 0) files.push_back(name);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A binary PPM ("P6 w h 255"), rows from the top; false when it is not one.
bool ReadPpm(const std::string& path, int* w, int* h, std::vector<unsigned char>* rgb) {
  // Reads three decimal fields after P6, skipping white space; a comment line or any other text
  // gives false. Digits stop adding once a field reaches 100000. The single byte after the maximum
  // is skipped, the maximum must be 255, and at least w * h * 3 bytes must follow; the subtraction
  // comes only after at is checked against the size.
  std::vector<unsigned char> bytes;
  if (!platform::ReadWholeFile(path, &bytes, 64u << 20) || bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6')
    return false;
  size_t at = 2;
  int fields[3] = {0, 0, 0};
  for (int& f : fields) {
    while (at < bytes.size() && std::isspace(bytes[at])) ++at;
    if (at >= bytes.size() || !std::isdigit(bytes[at])) return false;
    while (at < bytes.size() && std::isdigit(bytes[at]) && f < 100000) f = f * 10 + (bytes[at++] - '0');
  }
  ++at;  // the one blank after the header
  *w = fields[0];
  *h = fields[1];
  const size_t size = size_t(*w) * size_t(*h) * 3;
  if (fields[2] != 255 || *w <= 0 || *h <= 0 || at > bytes.size() || bytes.size() - at < size) return false;
  rgb->assign(bytes.begin() + long(at), bytes.begin() + long(at + size));
  return true;
}

int FramesSheet(const std::string& frames, const std::string& out) {
  // Frames become 256 x 192 tiles with 4-pixel gaps, placed by index: ten frames give 3 rows and a
  // 1044 x 592 sheet. An unreadable frame is counted and leaves its place empty; the legend lists
  // only the frames that were read.
  constexpr int kFrameW = 256, kFrameH = 192, kGap = 4;
  const std::vector<std::string> files = FilesEndingIn(frames, ".ppm");
  if (files.empty()) {
    std::fprintf(stderr, "contact-sheet: no .ppm frames in %s\n", frames.c_str());
    return 1;
  }
  const int rows = int(files.size() + kCols - 1) / kCols;
  Canvas cv(kCols * (kFrameW + kGap) + kGap, rows * (kFrameH + kGap) + kGap, Px{0.3f, 0.5f, 0.62f});
  std::string legend;
  int failures = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    if (!ReadPpm(frames + "/" + files[i], &w, &h, &rgb)) {
      std::fprintf(stderr, "contact-sheet: %s is not a binary PPM\n", files[i].c_str());
      ++failures;
      continue;
    }
    const int ox = kGap + int(i % kCols) * (kFrameW + kGap), oy = kGap + int(i / kCols) * (kFrameH + kGap);
    // Each tile pixel is the mean of the frame pixels it covers.
    for (int y = 0; y < kFrameH; ++y)
      for (int x = 0; x < kFrameW; ++x) {
        // Each tile pixel covers columns [x * w / 256, (x + 1) * w / 256), at least one: a
        // 640-wide frame gives columns 0..1 for x = 0 and 2..4 for x = 1, and a 128-wide one
        // repeats each column twice.
        const int sx0 = x * w / kFrameW, sx1 = std::max(sx0 + 1, (x + 1) * w / kFrameW);
        const int sy0 = y * h / kFrameH, sy1 = std::max(sy0 + 1, (y + 1) * h / kFrameH);
        float sum[3] = {0, 0, 0};
        for (int sy = sy0; sy < sy1; ++sy)
          for (int sx = sx0; sx < sx1; ++sx)
            for (int c = 0; c < 3; ++c) sum[c] += rgb[(size_t(sy) * size_t(w) + size_t(sx)) * 3 + size_t(c)];
        // Dividing the sum of 8-bit values by 255 times the pixel count gives the mean in 0..1.
        const float k = 1.0f / (255.0f * float((sx1 - sx0) * (sy1 - sy0)));
        cv.c[size_t(oy + y) * size_t(cv.w) + size_t(ox + x)] = Px{sum[0] * k, sum[1] * k, sum[2] * k};
      }
    char line[256];
    std::snprintf(line, sizeof line, "tile %2zu (row %zu, column %zu): %s\n", i, i / kCols, i % kCols, files[i].c_str());
    legend += line;
  }
  if (!WritePng(out + "/screens.png", cv) || !WriteJpeg(out + "/screens.jpg", cv)) ++failures;
  platform::WriteFileAtomically(out + "/screens.txt", legend.data(), legend.size());
  std::printf("contact-sheet: %zu frames on one sheet\n", files.size());
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // --frames with exactly two folders selects the frames sheet; otherwise GAMEDIR OUTDIR and an
  // optional pose.
  if (argc == 4 && std::strcmp(argv[1], "--frames") == 0) return FramesSheet(argv[2], argv[3]);
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: contact-sheet GAMEDIR OUTDIR [POSE]\n       contact-sheet --frames FRAMEDIR OUTDIR\n");
    return 2;
  }
  // atof reads a non-number as 0, and the pose is clamped to 0..1.
  float pose = argc == 4 ? std::clamp(float(std::atof(argv[3])), 0.0f, 1.0f) : 0.0f;
  std::string data = platform::ResolvePath(std::string(argv[1]) + "/DATA");
  const std::vector<std::string> files = FilesEndingIn(data, ".krz");
  if (files.empty()) {
    std::fprintf(stderr, "contact-sheet: no .krz files in %s\n", data.c_str());
    return 1;
  }
  std::string legend;
  int perSheet = kCols * kCols, failures = 0;
  // Sixteen files per sheet in name order: 20 files give sheets 00 and 01, the second with four
  // tiles.
  for (size_t first = 0; first < files.size(); first += size_t(perSheet)) {
    int sheet = int(first) / perSheet;
    Canvas cv(kTile * kCols, kTile * kCols, Px{0.16f, 0.36f, 0.5f});
    for (int i = 0; i < perSheet && first + size_t(i) < files.size(); ++i) {
      const std::string& f = files[first + size_t(i)];
      OGroupModel model;
      OChunkReader reader;
      // A file that fails to open or load is counted, and its tile keeps the plain background
      // without a frame.
      if (reader.Open((data + "/" + f).c_str()) < 1 || !model.Load(&reader, 0)) {
        std::fprintf(stderr, "contact-sheet: cannot load %s\n", f.c_str());
        ++failures;
        continue;
      }
      model.PlayAnimations(pose, pose, -1);
      std::vector<Tri> tris;
      Collect(&model, OMatrix(), ViewFor(f), &tris);
      int ox = (i % kCols) * kTile, oy = (i / kCols) * kTile;
      // A slightly lighter tile frame.
      for (int y = oy; y < oy + kTile; ++y)
        for (int x = ox; x < ox + kTile; ++x)
          if ((x - ox) % kTile < 2 || (y - oy) % kTile < 2) cv.c[size_t(y) * cv.w + x] = {0.3f, 0.5f, 0.62f};
      Draw(cv, tris, ox + 4, oy + 4, kTile - 8);
      char line[256];
      std::snprintf(line, sizeof line, "sheet %02d tile %2d (row %d, column %d): %s\n", sheet, i, i / kCols, i % kCols, f.c_str());
      legend += line;
    }
    char name[64];
    std::snprintf(name, sizeof name, "/sheet%02d.png", sheet);
    if (!WritePng(std::string(argv[2]) + name, cv)) ++failures;
    std::snprintf(name, sizeof name, "/sheet%02d.jpg", sheet);
    if (!WriteJpeg(std::string(argv[2]) + name, cv)) ++failures;
  }
  platform::WriteFileAtomically(std::string(argv[2]) + "/sheets.txt", legend.data(), legend.size());
  // The sheet count rounds up, as in the loop: 20 files give (20 + 15) / 16 = 2.
  std::printf("contact-sheet: %zu models on %zu sheets\n", files.size(), (files.size() + perSheet - 1) / perSheet);
  return failures ? 1 : 0;
}

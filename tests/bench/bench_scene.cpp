// The cost of the real game scene's frame on the display's OpenGL (Mesa's
// software renderer under Xvfb): the main window of the game is made as the
// program makes it, the data set is loaded (without the audio), and three
// scenes are drawn for a fixed number of frames of a fixed time step from
// fixed seeds:
//   menu      the main menu over the demo game (what follows the intro),
//   strategy  a level of the strategy kind in play (the demo player plays it),
//   arcade    a level of the arcade kind in play (likewise),
//   logo      the logo screen the game opens with (its own shorter run: the
//             screen moves on to the intro after 7 s).
// For each it prints CPU and wall milliseconds per frame and the frame's
// cost as a multiple of one full-screen textured quad measured in the same
// run (CPU time of the whole process, the renderer's threads included), and
// then the frame broken down by pass: its CPU time, and what it asks of the
// renderer where the renderer counts it (vertices and primitives sent,
// triangles drawn after clipping and culling, and the area shaded in full
// screens, which counts every 4 x 4 block a triangle touches).
//
//   bench_scene [--frames N] [--warmup N] [--seed S] [--game DIR]
//               [--only menu|strategy|arcade|logo] [--shots DIR]
//               [--edition en|ru]
//
// --shots writes the last timed frame of each scene as DIR/<scene>.ppm:
// with the same seeds, frames and time step the frame is the same from run
// to run, so two builds can be compared picture for picture.
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <malloc.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/orandom.h"
#include "game/rules/ggame.h"
#include "game/rules/glevelconfig.h"
#include "game/shell/gedition.h"
#include "game/shell/gglobals.h"
#include "game/shell/goptions.h"
#include "game/shell/gscreenresult.h"
#include "game/shell/gshelllinks.h"
#include "game/shell/omainwindow.h"
#include "game/visuals/gvisualspace.h"
#include "game/visuals/shallow_water.h"
#include "gui/ointerface.h"
#include "platform/sdl/osdlplatform.h"
#include "render/oglrenderer.h"
#include "render/orenderer.h"

namespace {

constexpr double kStepMs = 16.0;  // the time step of every frame

struct Clock {
  double cpu, wall;
};

Clock Now() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  const double cpu = static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1.0e6;
  const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
  return {cpu, wall};
}

// ---- the unit: one full-screen textured quad --------------------------------

GLuint gQuadTexture = 0;

void DrawQuads(int count, int w, int h) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, 1, 0, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glDisable(GL_FOG);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, gQuadTexture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor4f(1, 1, 1, 1);
  for (int i = 0; i < count; ++i) {
    const float s = 0.001f * static_cast<float>(i);  // not the very same quad twice
    glBegin(GL_QUADS);
    glTexCoord2f(s, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1 + s, 0);
    glVertex2f(1, 0);
    glTexCoord2f(1 + s, 1);
    glVertex2f(1, 1);
    glTexCoord2f(s, 1);
    glVertex2f(0, 1);
    glEnd();
  }
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

// CPU and wall ms of one full-screen quad: frames of 20 quads less frames
// of none, per quad.
Clock QuadCost(int w, int h) {
  if (!gQuadTexture) {
    std::vector<unsigned char> pixels(256 * 256 * 4);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        unsigned char* p = &pixels[(static_cast<size_t>(y) * 256 + x) * 4];
        p[0] = static_cast<unsigned char>(x);
        p[1] = static_cast<unsigned char>(y);
        p[2] = static_cast<unsigned char>((x ^ y) & 0xFF);
        p[3] = 255;
      }
    glGenTextures(1, &gQuadTexture);
    glBindTexture(GL_TEXTURE_2D, gQuadTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  constexpr int kFrames = 30, kQuads = 20;
  auto run = [&](int quads) {
    DrawQuads(quads, w, h);
    glFinish();
    const Clock a = Now();
    for (int i = 0; i < kFrames; ++i) {
      DrawQuads(quads, w, h);
      gRenderer->Present(false);
    }
    glFinish();
    const Clock b = Now();
    return Clock{(b.cpu - a.cpu) / kFrames, (b.wall - a.wall) / kFrames};
  };
  const Clock none = run(0);
  const Clock many = run(kQuads);
  gRenderer->ReapplyStates();
  return {(many.cpu - none.cpu) / kQuads, (many.wall - none.wall) / kQuads};
}

// ---- what each pass asks of the renderer ---------------------------------------

// The renderer's own counts (where it keeps them): vertices and primitives
// sent, triangles left after clipping and culling, and pixels shaded (the
// fill area, in full screens).
struct Counts {
  double vertices = 0, primitives = 0, triangles = 0, pixels = 0;
};

struct Counter {
  PFNGLGENQUERIESPROC gen = nullptr;
  PFNGLBEGINQUERYPROC begin = nullptr;
  PFNGLENDQUERYPROC end = nullptr;
  PFNGLGETQUERYOBJECTUI64VPROC get = nullptr;
  GLuint queries[4] = {};
  bool running = false;
  static constexpr GLenum kTargets[4] = {GL_VERTICES_SUBMITTED_ARB, GL_PRIMITIVES_SUBMITTED_ARB,
                                         GL_CLIPPING_OUTPUT_PRIMITIVES_ARB, GL_FRAGMENT_SHADER_INVOCATIONS_ARB};

  bool Init() {
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!ext || !std::strstr(ext, "GL_ARB_pipeline_statistics_query")) return false;
    auto load = [](const char* name) { return glXGetProcAddress(reinterpret_cast<const GLubyte*>(name)); };
    gen = reinterpret_cast<PFNGLGENQUERIESPROC>(load("glGenQueries"));
    begin = reinterpret_cast<PFNGLBEGINQUERYPROC>(load("glBeginQuery"));
    end = reinterpret_cast<PFNGLENDQUERYPROC>(load("glEndQuery"));
    get = reinterpret_cast<PFNGLGETQUERYOBJECTUI64VPROC>(load("glGetQueryObjectui64v"));
    if (!gen || !begin || !end || !get) return false;
    gen(4, queries);
    return true;
  }
  void Start() {
    for (int i = 0; i < 4; ++i) begin(kTargets[i], queries[i]);
    running = true;
  }
  Counts Stop() {
    Counts c;
    if (!running) return c;
    running = false;
    GLuint64 v[4] = {};
    for (int i = 0; i < 4; ++i) {
      end(kTargets[i]);
      get(queries[i], GL_QUERY_RESULT, &v[i]);
    }
    c.vertices = static_cast<double>(v[0]);
    c.primitives = static_cast<double>(v[1]);
    c.triangles = static_cast<double>(v[2]);
    c.pixels = static_cast<double>(v[3]);
    return c;
  }
};
Counter* gCounter = nullptr;

// ---- passes -------------------------------------------------------------------

struct PassTimes {
  std::vector<std::string> order;
  std::map<std::string, Clock> total;
  std::map<std::string, Counts> counts;
  Clock last{};
  void Add(const std::string& name, const Clock& now) {
    if (!total.count(name)) {
      order.push_back(name);
      total[name] = Clock{0, 0};
    }
    total[name].cpu += now.cpu - last.cpu;
    total[name].wall += now.wall - last.wall;
    if (gCounter) {
      const Counts c = gCounter->Stop();
      Counts& t = counts[name];
      t.vertices += c.vertices;
      t.primitives += c.primitives;
      t.triangles += c.triangles;
      t.pixels += c.pixels;
    }
    last = now;
    if (gCounter) gCounter->Start();
  }
};
PassTimes* gPasses = nullptr;
std::vector<unsigned char>* gShot = nullptr;
int gShotW = 0, gShotH = 0;

void ReadShot(GLenum buffer) {
  gShot->resize(static_cast<size_t>(gShotW) * gShotH * 3);
  glReadBuffer(buffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, gShotW, gShotH, GL_RGB, GL_UNSIGNED_BYTE, gShot->data());
}

void OnPassDone(const char* pass) {
  if (gShot && std::strcmp(pass, "hint and cursor") == 0) ReadShot(GL_BACK);
  if (gPasses) {
    glFinish();
    gPasses->Add(pass, Now());
    // The counters' own reading is not the next pass's time.
    gPasses->last = Now();
  }
}

void WritePpm(const std::string& path, const std::vector<unsigned char>& p, int w, int h) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fprintf(f, "P6 %d %d 255\n", w, h);
  for (int y = h - 1; y >= 0; --y) std::fwrite(&p[static_cast<size_t>(y) * w * 3], 1, static_cast<size_t>(w) * 3, f);
  std::fclose(f);
}

// ---- scenes -------------------------------------------------------------------

// One pass of the main loop that runs a frame: the open screen's update,
// then the window's frame.
void Frame() {
  if (OInterface* screen = gMainWindow.GetInterface()) screen->Update(static_cast<float>(kStepMs));
  gMainWindow.OnFrame(kStepMs);
}

void CloseOpenScreen() {
  gMainWindow.SetInterface(nullptr);
  DeleteModalRoot();
  gCurrentScreen = nullptr;
  gMainWindow.m_menuScreen = nullptr;
  gMainWindow.m_closingScreen = nullptr;
  gMainWindow.m_fullScreen = nullptr;
}

void SetUpScene(const std::string& scene, unsigned seed) {
  OSeedRandom(seed);
  if (scene == "logo") {
    CloseOpenScreen();
    gMainWindow.ShowScreen(kShowLogo);
    return;
  }
  if (scene == "menu") {
    gOptions.GameKind = 0;
    gMainWindow.ShowScreen(kShowIntroEnd);  // the first game, its demo and the menu
    return;
  }
  CloseOpenScreen();
  gOptions.GameKind = scene == "arcade" ? 1 : 0;
  gOptions.iLevel = 0;
  gMainWindow.ShowScreen(kShowNewGame);
  gMainWindow.ShowScreen(kShowStartDemo);
}

const char* gFolder = nullptr;

int Run(int argc, char** argv) {
  int framesAsked = 300, warmupAsked = 200;
  unsigned seed = 7;
  std::string game, only, shots, edition = "en";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--frames") framesAsked = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--warmup") warmupAsked = std::max(0, std::atoi(argv[i + 1]));
    else if (a == "--seed") seed = static_cast<unsigned>(std::atoi(argv[i + 1]));
    else if (a == "--game") game = argv[i + 1];
    else if (a == "--only") only = argv[i + 1];
    else if (a == "--shots") shots = argv[i + 1];
    else if (a == "--edition") edition = argv[i + 1];
    else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (edition != "en" && edition != "ru") {
    std::fprintf(stderr, "unknown edition %s\n", edition.c_str());
    return 2;
  }
  SetUpEdition(edition == "ru" ? GEdition::kRussian : GEdition::kEnglish);
  if (game.empty()) game = std::string(FRL_BINARY_DIR) + (edition == "ru" ? "/game-ru" : "/game");
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) {
    std::fprintf(stderr, "bench_scene needs an X display\n");
    return 2;
  }
  if (!shots.empty() && shots[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) shots = std::string(cwd) + "/" + shots;
  }
  // A folder of its own: the game writes its options and log where it runs.
  static char folder[] = "/tmp/bench_scene.XXXXXX";
  if (!mkdtemp(folder) || chdir(folder) != 0) return 1;
  gFolder = folder;
  if (symlink((game + "/DATA").c_str(), "DATA") != 0 || symlink((game + "/SOUNDS").c_str(), "SOUNDS") != 0) return 1;
  setenv("FRL_LOG_FILE", "Report.html", 1);
  // The game's water loads its caustics where the game starts, in its folder.
  LoadCausticsTexture();
  {
    GOptions windowed;
    windowed.iFullscreen = false;
    windowed.iResolution = 1;
    windowed.Save();
  }
  if (!platform::InitVideo() || !gMainWindow.Create("Frelloon Voyage", "Frelloon Voyage", 1024, 768, 1)) {
    std::fprintf(stderr, "no window\n");
    return 1;
  }
  // The intro (it sets up the screens' camera) with the once-only load made
  // here, without the audio.
  gMainWindow.ShowScreen(kShowIntro);
  gLoadAssetsPending = false;
  gLevelConfig->Load();
  if (!SceneLoadResources()) {
    std::fprintf(stderr, "the data set in %s cannot be loaded\n", game.c_str());
    return 1;
  }
  gAssetsLoaded = true;
  gLoadAssetsPending = false;
  gScenePassDone = OnPassDone;
  static Counter counter;
  if (counter.Init()) gCounter = &counter;
  const int w = gMainWindow.width, h = gMainWindow.height;
  gShotW = w;
  gShotH = h;

  std::printf("bench_scene: %dx%d, %d frames of %.0f ms after %d, seed %u\n", w, h, framesAsked, kStepMs, warmupAsked,
              seed);
  std::printf("%-9s %9s %9s %9s %9s %12s\n", "scene", "cpu ms", "wall ms", "quad cpu", "quad wall", "frame/quad");
  std::vector<std::pair<std::string, PassTimes>> breakdowns;
  for (const std::string scene : {"menu", "strategy", "arcade", "logo"}) {
    if (!only.empty() && only != scene) continue;
    SetUpScene(scene, seed);
    // The logo shows for 7 s of frames in all.
    const int frames = scene == "logo" ? std::min(framesAsked, 200) : framesAsked;
    const int warmup = scene == "logo" ? std::min(warmupAsked, 20) : warmupAsked;
    for (int i = 0; i < warmup; ++i) Frame();
    const Clock quad = QuadCost(w, h);
    glFinish();
    const Clock a = Now();
    for (int i = 0; i < frames - 1; ++i) Frame();
    std::vector<unsigned char> shot;
    if (!shots.empty()) gShot = &shot;
    Frame();
    // A screen of its own (the logo) has no passes: its frame as drawn (the
    // software renderer keeps it in the back buffer after showing it).
    if (gShot && shot.empty()) ReadShot(GL_BACK);
    gShot = nullptr;
    glFinish();
    const Clock b = Now();
    const double cpu = (b.cpu - a.cpu) / frames, wall = (b.wall - a.wall) / frames;
    std::printf("%-9s %9.2f %9.2f %9.3f %9.3f %12.1f\n", scene.c_str(), cpu, wall, quad.cpu, quad.wall,
                quad.cpu > 0 ? cpu / quad.cpu : 0.0);
    std::fflush(stdout);
    if (!shot.empty()) WritePpm(shots + "/" + scene + ".ppm", shot, w, h);

    // The breakdown: the same frames again, each pass finished before the next.
    PassTimes passes;
    constexpr int kPassFrames = 60;
    for (int i = 0; i < kPassFrames; ++i) {
      glFinish();
      if (gCounter) gCounter->Start();
      passes.last = Now();
      gPasses = &passes;
      Frame();
      glFinish();
      passes.Add("present and the rest", Now());
      gPasses = nullptr;
      if (gCounter) gCounter->Stop();
    }
    for (auto& [name, n] : passes.counts) {
      n.vertices /= kPassFrames;
      n.primitives /= kPassFrames;
      n.triangles /= kPassFrames;
      n.pixels /= kPassFrames * static_cast<double>(w) * h;
    }
    for (auto& [name, c] : passes.total) {
      c.cpu /= kPassFrames;
      c.wall /= kPassFrames;
      c.wall = quad.cpu > 0 ? c.cpu / quad.cpu : 0.0;  // kept as quads
    }
    breakdowns.emplace_back(scene, passes);
  }
  for (auto& [scene, passes] : breakdowns) {
    std::printf("\n%s by pass (each pass finished before the next):\n", scene.c_str());
    std::printf("  %-40s %9s %9s %9s %9s %9s %9s\n", "pass", "cpu ms", "quads", "vertices", "prims", "drawn tri",
                "fill");
    Counts sum;
    for (const std::string& name : passes.order) {
      const Counts& n = passes.counts[name];
      std::printf("  %-40s %9.2f %9.1f %9.0f %9.0f %9.0f %9.2f\n", name.c_str(), passes.total[name].cpu,
                  passes.total[name].wall, n.vertices, n.primitives, n.triangles, n.pixels);
      sum.vertices += n.vertices;
      sum.primitives += n.primitives;
      sum.triangles += n.triangles;
      sum.pixels += n.pixels;
    }
    if (gCounter)
      std::printf("  %-40s %9s %9s %9.0f %9.0f %9.0f %9.2f\n", "whole frame", "", "", sum.vertices, sum.primitives,
                  sum.triangles, sum.pixels);
  }
  gScenePassDone = nullptr;
  // Memory of the scene without the audio: the process's resident peak and
  // what the heap holds now.
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, "VmHWM", 5) == 0 || std::strncmp(line, "VmRSS", 5) == 0) std::printf("\n%s", line);
    std::fclose(f);
  }
  // What the textures in OpenGL take (the renderer keeps its own copy,
  // with the smaller levels).
  double texBytes = 0;
  for (unsigned name : gTextureNames) {
    glBindTexture(GL_TEXTURE_2D, name);
    for (int level = 0; level < 16; ++level) {
      GLint tw = 0, th = 0;
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &tw);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &th);
      if (tw <= 0 || th <= 0) break;
      texBytes += 4.0 * tw * th;
    }
  }
  std::printf("textures in OpenGL: %zu, %.1f MB\n", gTextureNames.size(), texBytes / (1024.0 * 1024.0));
  const struct mallinfo2 heap = mallinfo2();
  std::printf("heap in use: %.1f MB\n", static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int rc = Run(argc, argv);
  if (gFolder && chdir("/") == 0) {
    std::error_code ignored;
    std::filesystem::remove_all(gFolder, ignored);
  }
  // The window, the scene and the renderer go with the process (as the
  // game's own entry leaves the display connection to the end).
  std::fflush(stdout);
  _exit(rc);
}

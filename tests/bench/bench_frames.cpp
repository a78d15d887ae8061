// Frames per second of a simple lit, textured scene at 1024x768 drawn
// through the OpenGL renderer (needs an X display).
#include <GL/gl.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "render/oglrenderer.h"
#include "render/owindow.h"
#include "scene/ocamera.h"
#include "scene/olight.h"
#include "scene/omaterial.h"
#include "scene/otexture.h"

namespace {

class BenchWindow : public OWindow {
 public:
  BenchWindow() : OWindow(nullptr, 0, 0, -1, -1) {}
  bool OnCreate() override { return true; }
};

// Skips without an X display, otherwise opens a 1024x768 window and an OpenGL context, builds a
// camera, two lights, a material and a checkered texture, checks one frame, then times frames
// until the time limit.
void BM_LitTexturedFrame(benchmark::State& state) {
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) {
    state.SkipWithError("no DISPLAY");
    return;
  }
  BenchWindow window;
  if (!window.Create("Frelloon Voyage", "Frelloon Voyage", 1024, 768, 1)) {
    state.SkipWithError("no window");
    return;
  }
  window.Show();
  OGLRenderer renderer;
  if (!renderer.Create(window.native, nullptr)) {
    state.SkipWithError("no OpenGL context");
    window.DestroyNativeWindow();
    return;
  }
  OCamera camera;
  camera.SetViewport(0, 0, 1024, 768);
  camera.SetPerspective(60.0f, 0.0f, 1.0f, 100.0f, true);
  camera.SetClearColor(0.1f, 0.2f, 0.4f, 1.0f);
  camera.Translate(0.0f, 0.0f, 12.0f);

  OLight sun(0);
  sun.SetDiffuse(1.0f, 0.95f, 0.9f, 1.0f);
  sun.LookAt(-1.0f, -1.0f, -1.0f);
  OLight ambient(-1);

  OMaterial material;  // lit, front faces
  material.GetDiffuse().Set(0.9f, 0.9f, 0.9f, 1.0f);

  OTexture texture;
  texture.Create(2, 128, 128, 10, true);
  OTexObject* img = texture.image.Get();
  img->filter = 5;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      // Four bytes per texel, with rows `pitch` bytes apart; 16-texel squares alternate, so x=20,
      // y=5 gives (1+0)%2=1 and a dark texel (40, 60, 160).
      unsigned char* p = img->pixels + y * img->pitch + x * 4;
      bool light = ((x / 16) + (y / 16)) % 2 == 0;
      p[0] = light ? 240 : 40;
      p[1] = light ? 200 : 60;
      p[2] = light ? 80 : 160;
      p[3] = 255;
    }

  GLUquadric* quadric = gluNewQuadric();
  gluQuadricTexture(quadric, GL_TRUE);
  gluQuadricNormals(quadric, GLU_SMOOTH);
  float turn = 0.0f;
  // Draws 25 spheres on a 5x5 grid 3 units apart and centred on the origin: i=0 lands at (-6, -6),
  // i=12 at (0, 0).
  auto frame = [&]() {
    camera.Enable();
    ambient.Enable();
    sun.Enable();
    material.Enable();
    texture.Enable();
    for (int i = 0; i < 25; ++i) {
      renderer.PushState(true);
      glTranslatef(static_cast<float>(i % 5 - 2) * 3.0f, static_cast<float>(i / 5 - 2) * 3.0f, 0.0f);
      glRotatef(turn + static_cast<float>(i) * 14.0f, 0.3f, 1.0f, 0.0f);
      gluSphere(quadric, 1.2, 24, 16);
      renderer.PushState(false);
    }
    renderer.ReapplyStates();
  };
  // One frame to check that the scene is really there: the middle sphere
  // covers the centre with a lit, textured colour.
  frame();
  unsigned char centre[4] = {};
  glReadPixels(512, 384, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
  renderer.Present(false);
  // These bytes are the clear colour 0.1, 0.2, 0.4 times 255 and rounded, so a centre pixel (512,
  // 384) left at that value means no sphere reached it.
  if (centre[0] == 26 && centre[1] == 51 && centre[2] == 102) {
    state.SkipWithError("the scene was not drawn");
  } else {
    for (auto _ : state) {
      frame();
      renderer.Present(false);
      // The spheres turn one degree per frame.
      turn += 1.0f;
    }
  }
  glFinish();
  // kIsRate divides the iteration count by the elapsed time, which gives frames per second.
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  gluDeleteQuadric(quadric);
  renderer.Close();
  window.DestroyNativeWindow();
}
// Wall time is used because the drawing is not all counted as this thread's CPU time.
BENCHMARK(BM_LitTexturedFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();

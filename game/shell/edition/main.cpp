// Program entry of both editions.
//
// The screens and the game scene are still being built. Until they are, the
// program opens the game's window with its renderer and shows the sea colour,
// so that the window, the display and the renderer can be tried on a
// machine; Esc or closing the window ends it.
#include <cstdio>

#include "foundation/olog.h"
#include "platform/sdl/osdlplatform.h"
#include "platform/sdl/osdltext.h"
#include "render/oglrenderer.h"
#include "render/owindow.h"
#include "scene/ocamera.h"

namespace {

constexpr int kVkEscape = 0x1B;

class PreviewWindow : public OWindow {
 public:
  PreviewWindow() : OWindow(nullptr, 0, 0, -1, -1) {}
  bool OnCreate() override {
    if (!renderer_.Create(native, nullptr)) return false;
    camera_.SetViewport(0, 0, width > 0 ? width : 1024, height > 0 ? height : 768);
    camera_.SetFrustum(2.0f, 2.0f, 0.5f, 10.0f, false);
    camera_.SetClearColor(0.05f, 0.32f, 0.45f, 1.0f);
    SetFrameInterval(16.0, false);
    return true;
  }
  void OnResize() override { camera_.SetViewport(0, 0, width, height); }
  void OnFrame(double) override {
    camera_.Enable();
    renderer_.Present(true);
  }
  void OnKeyDown(int vk, int) override {
    if (vk == kVkEscape) Close(0, false);
  }
  void OnClose() override { renderer_.Close(); }

 private:
  OGLRenderer renderer_;
  OCamera camera_;
};

}  // namespace

int main() {
#ifdef FRL_EDITION_RU
  platform::SetCodePage(platform::CodePage::Cp1251);
#endif
  if (!platform::InitVideo()) {
    std::fprintf(stderr, "Frelloon Voyage: no display could be opened.\n");
    return 1;
  }
  std::printf("Frelloon Voyage: the screens and the game scene are not built yet; "
              "showing the game window with its renderer (Esc quits).\n");
  int rc = 0;
  {
    PreviewWindow window;
    if (window.Create("Frelloon Voyage", "Frelloon Voyage", 1024, 768, 1))
      window.Run();
    else
      rc = 1;
    window.DestroyNativeWindow();
  }
  platform::ShutdownVideo();
  return rc;
}

// A 3D button drawn through the OpenGL renderer shows where its hit area is.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "gui/o3dbutton.h"
#include "gui_scene.h"
#include "render/display_support.h"
#include "render/oglrenderer.h"
#include "render/owindow.h"

namespace {

class PlainWindow : public OWindow {
 public:
  PlainWindow() : OWindow(nullptr, 0, 0, -1, -1) {}
  bool OnCreate() override { return true; }
};

bool IsBackground(int x, int y) {
  unsigned char p[4] = {};
  glReadBuffer(GL_BACK);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return p[0] == 0 && p[1] == 0 && p[2] == 255;
}

}  // namespace

TEST(GuiOnDisplay, ButtonIsDrawnWhereItsHitAreaIs) {
  FRL_REQUIRE_DISPLAY();
  PlainWindow window;
  OGLRenderer renderer;
  ASSERT_TRUE(window.Create("Frelloon Voyage", "Frelloon Voyage", 1024, 768, 1));
  ASSERT_TRUE(renderer.Create(window.native, nullptr));
  {
    SetUpGuiCamera(window.width, window.height);
    std::unique_ptr<OGroupModel> scene(new OGroupModel);
    AddButtonModels(scene.get(), "play", 300, 200, 100);
    O3DInterface root;
    window.SetInterface(&root);  // sizes the interface and the GUI camera's viewport
    auto* button = new O3DButton(scene.get(), "play_normal", "play_active", "play_pressed", nullptr);
    root.AddChild(button);
    root.Refresh();

    OCamera background;
    background.SetViewport(0, 0, window.width, window.height);
    background.SetClearColor(0, 0, 1, 1);
    background.Enable();
    gGuiCamera.Enable();
    scene->Render();

    const int left = static_cast<int>(button->x0), right = static_cast<int>(button->x1);
    const int bottom = static_cast<int>(button->y0), top = static_cast<int>(button->y1);
    EXPECT_EQ(right - left, 100);
    EXPECT_EQ(top - bottom, 100);
    const int cx = (left + right) / 2, cy = (bottom + top) / 2;
    // Inside the hit area the button covers the background; just outside it does not.
    for (auto [x, y] : std::vector<std::pair<int, int>>{
             {cx, cy}, {left + 1, bottom + 1}, {right - 2, top - 2}, {left + 1, top - 2}})
      EXPECT_FALSE(IsBackground(x, y)) << x << "," << y;
    for (auto [x, y] : std::vector<std::pair<int, int>>{
             {left - 2, cy}, {right + 1, cy}, {cx, bottom - 2}, {cx, top + 1}})
      EXPECT_TRUE(IsBackground(x, y)) << x << "," << y;

    // The same spot, as the window reports it (rows from the top), hovers it.
    platform::Event e;
    e.kind = platform::EventKind::MouseMove;
    e.x = cx;
    e.y = window.height - 1 - cy;
    window.HandleEvent(e);
    EXPECT_EQ(root.hovered, button);
    EXPECT_STREQ(button->shownModel->GetName(), "play_active");
    renderer.Present(false);
    window.SetInterface(nullptr);
  }
  renderer.Close();
  window.DestroyNativeWindow();
}

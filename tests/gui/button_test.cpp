#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gui/o3dbutton.h"
#include "gui/o3dcheckbox.h"
#include "gui/o3dedit.h"
#include "gui/o3dslider.h"
#include "gui_fixtures.h"
#include "gui_scene.h"
#include "render/owindow.h"

namespace {

constexpr unsigned kLooks = 0x70000;

// An interface that counts the clicks reaching it.
struct ClickRoot : O3DInterface {
  void OnChildClick(OControl* child, int key, bool* handled) override {
    clicks.push_back(std::string(child->GetName() ? child->GetName() : "") + " " +
                     std::to_string(key));
    O3DInterface::OnChildClick(child, key, handled);
  }
  std::vector<std::string> clicks;
};

// The scene: "menu" (moved 10 to the right) holds play_*; quit_* has no
// pressed model; box0_*, box1_* for a checkbox; name_* for a text field.
std::unique_ptr<OGroupModel> MenuScene() {
  OGroupModel scene;
  ORefPtr<OGroupModel> menu(new OGroupModel);
  menu->SetName("menu");
  menu->SetPosition(OVector3(10, 0, 0));
  AddButtonModels(menu.Get(), "play", 10, 30, 10, true, true);
  scene.AddChild(ORefPtr<OModel>(menu));
  AddButtonModels(&scene, "quit", 60, 30, 10, false);
  AddButtonModels(&scene, "box0", 100, 30, 10);
  AddButtonModels(&scene, "box1", 100, 30, 10);
  AddButtonModels(&scene, "name", 150, 30, 20);
  return SaveAndLoad(scene);
}

struct Gui {
  Gui() {
    SetUpGuiCamera(200, 100);
    root.SetSize(200, 100);
    scene = MenuScene();
  }
  void Run(const std::string& script) {
    std::istringstream in(script);
    std::string op;
    while (in >> op) {
      bool handled = true;
      int a = 0, b = 0;
      if (op == "move") {
        in >> a >> b;
        root.OnMouseMove(a, b, &handled);
      } else if (op == "down") {
        in >> a;
        root.OnDown(a, &handled);
      } else if (op == "up") {
        in >> a;
        root.OnUp(a, &handled);
      } else if (op == "char") {
        in >> a;
        root.OnChar(a, &handled);
      } else if (op == "click") {  // press and release the left button in place
        root.OnDown(1, &handled);
        handled = true;
        root.OnUp(1, &handled);
      }
    }
  }
  O3DButton* Play() {
    auto* b = new O3DButton(scene.get(), "play_normal", "play_active", "play_pressed", "play_overlay");
    b->SetName("play");
    root.AddChild(b);
    return b;
  }
  std::unique_ptr<OGroupModel> scene;
  ClickRoot root;
};

const char* Shown(O3DButton* b) { return b->shownModel ? b->shownModel->GetName() : ""; }

}  // namespace

TEST(Button3D, FindsItsModelsInTheWrittenScene) {
  Gui g;
  ASSERT_NE(g.scene, nullptr);
  O3DButton* b = g.Play();
  ASSERT_TRUE(b->normalModel && b->highlightModel && b->pressedModel && b->overlayModel);
  EXPECT_STREQ(b->normalModel->GetName(), "play_normal");
  EXPECT_EQ(b->camera, &gGuiCamera);
  EXPECT_EQ(b->GetState() & kLooks, 0x10000u);
  EXPECT_STREQ(Shown(b), "play_normal");
  ORefPtr<OModel> n, h, p, o;
  b->GetModels(&n, &h, &p, &o);
  EXPECT_EQ(n.Get(), b->normalModel.Get());
  EXPECT_EQ(o.Get(), b->overlayModel.Get());
}

TEST(Button3D, AppearanceTable) {
  struct Case {
    const char* what;
    const char* script;
    unsigned look;
    const char* shown;
  };
  // play: x 15..25, y 25..35.
  const Case cases[] = {
      {"idle", "", 0x10000, "play_normal"},
      {"hovered", "move 20 30", 0x20000, "play_active"},
      {"pressed", "move 20 30 down 1", 0x40000, "play_pressed"},
      {"released while hovered", "move 20 30 down 1 up 1", 0x20000, "play_active"},
      {"released after leaving", "move 20 30 down 1 move 80 80 up 1", 0x10000, "play_normal"},
      {"left", "move 20 30 move 80 80", 0x10000, "play_normal"},
      {"right button pressed", "move 20 30 down 2", 0x40000, "play_pressed"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Gui g;
    O3DButton* b = g.Play();
    g.Run(k.script);
    EXPECT_EQ(Hex(b->GetState() & kLooks), Hex(k.look));
    EXPECT_STREQ(Shown(b), k.shown);
    // Only the shown one of the three is visible; the overlay goes with the control.
    for (auto* m : {b->normalModel.Get(), b->highlightModel.Get(), b->pressedModel.Get()})
      EXPECT_EQ(m->visible, m == b->shownModel.Get() ? 1 : 0) << m->GetName();
    EXPECT_EQ(b->overlayModel->visible, 1);
  }
}

TEST(Button3D, ExactlyOneAppearanceBitThroughAnySequence) {
  Gui g;
  O3DButton* b = g.Play();
  const char* steps[] = {"move 20 30", "down 1", "move 90 90", "move 21 31", "up 1",
                         "down 13",    "down 32", "up 13",      "up 32",      "move 90 90",
                         "down 1",     "up 1",    "move 20 30", "down 2",     "up 2"};
  for (const char* s : steps) {
    g.Run(s);
    const unsigned looks = b->GetState() & kLooks;
    EXPECT_TRUE(looks == 0x10000 || looks == 0x20000 || looks == 0x40000) << s << " " << Hex(looks);
  }
}

TEST(Button3D, WithoutAPressedModelShowsTheHighlightWhenPressed) {
  Gui g;
  auto* b = new O3DButton(g.scene.get(), "quit_normal", "quit_active", "quit_pressed", nullptr);
  g.root.AddChild(b);
  EXPECT_FALSE(b->pressedModel);  // the miss is logged, the button works without it
  g.Run("move 60 30 down 1");
  EXPECT_EQ(b->GetState() & kLooks, 0x40000u);
  EXPECT_STREQ(Shown(b), "quit_active");
}

TEST(Button3D, HidingHidesAllFourModels) {
  Gui g;
  O3DButton* b = g.Play();
  g.Run("move 20 30");
  b->SetState(0x4, false);
  EXPECT_FALSE(b->shownModel);
  for (auto* m : {b->normalModel.Get(), b->highlightModel.Get(), b->pressedModel.Get(),
                  b->overlayModel.Get()})
    EXPECT_EQ(m->visible, 0) << m->GetName();
  EXPECT_EQ(g.root.hovered, nullptr);
  b->SetState(0x4, true);
  EXPECT_EQ(b->normalModel->visible + b->highlightModel->visible + b->pressedModel->visible, 1);
  EXPECT_EQ(b->overlayModel->visible, 1);
}

TEST(Button3D, HitAreaIsTheProjectedModel) {
  Gui g;
  O3DButton* b = g.Play();
  // Square of side 10 at (10, 30) in a group moved by 10: world x 15..25.
  EXPECT_NEAR(b->x0, 15.0f, 1e-3f);
  EXPECT_NEAR(b->x1, 25.0f, 1e-3f);
  EXPECT_NEAR(b->y0, 25.0f, 1e-3f);
  EXPECT_NEAR(b->y1, 35.0f, 1e-3f);
  EXPECT_EQ(b->HitTest(15, 25), b);
  EXPECT_EQ(b->HitTest(25, 30), nullptr);
  // Round: centre and radius (half the side) projected.
  b->shape = 0;
  b->Refresh();
  EXPECT_NEAR(b->x0, 20.0f, 1e-3f);
  EXPECT_NEAR(b->y0, 30.0f, 1e-3f);
  EXPECT_NEAR(b->x1, 5.0f, 1e-3f);
  EXPECT_EQ(b->HitTest(24, 33), b);
  EXPECT_EQ(b->HitTest(24, 34), nullptr);
}

TEST(Button3D, HitAreaThroughAPerspectiveCamera) {
  Gui g;
  // 2 x 1 at the near plane 1: at the distance 100 one unit is one pixel,
  // at the distance 50 two.
  gGuiCamera.SetFrustum(2.0f, 1.0f, 1.0f, 1000.0f, true);
  OGroupModel scene;
  AddButtonModels(&scene, "near", 120, 50, 10);
  scene.FindModel("near_normal")->SetPosition(OVector3(120, 50, 50));
  O3DButton b(&scene, "near_normal", nullptr, nullptr, nullptr);
  EXPECT_NEAR(b.x0, 130.0f, 1e-2f);
  EXPECT_NEAR(b.x1, 150.0f, 1e-2f);
  EXPECT_NEAR(b.y0, 40.0f, 1e-2f);
  EXPECT_NEAR(b.y1, 60.0f, 1e-2f);
  const float nearDepth = b.depth;
  scene.FindModel("near_normal")->SetPosition(OVector3(120, 50, 0));
  b.Refresh();
  EXPECT_NEAR(b.x0, 115.0f, 1e-2f);
  EXPECT_NEAR(b.x1, 125.0f, 1e-2f);
  EXPECT_GT(b.depth, nearDepth);  // farther away
}

TEST(Button3D, WindowPixelHitsThroughTheWholePath) {
  Gui g;
  O3DButton* b = g.Play();
  struct BareWindow : OWindow {
    BareWindow() : OWindow(nullptr, 0, 0, -1, -1) { hwnd = true; }
  } w;
  w.SizeChanged(200, 100);
  w.SetInterface(&g.root);
  platform::Event e;
  e.kind = platform::EventKind::MouseMove;
  e.x = 20;
  e.y = 100 - 1 - 30;  // window rows count from the top
  w.HandleEvent(e);
  EXPECT_EQ(g.root.hovered, b);
  e.kind = platform::EventKind::ButtonDown;
  e.button = 1;
  w.HandleEvent(e);
  e.kind = platform::EventKind::ButtonUp;
  w.HandleEvent(e);
  EXPECT_EQ(g.root.clicks, (std::vector<std::string>{"play 1"}));
  // The pixel just above the square (window row 64 = interface row 35) misses.
  e.kind = platform::EventKind::MouseMove;
  e.y = 100 - 1 - 35;
  w.HandleEvent(e);
  EXPECT_EQ(g.root.hovered, nullptr);
  w.SetInterface(nullptr);
}

TEST(Button3D, CaptionShowsItsTextAsGiven) {
  Gui g;
  O3DButton* b = g.Play();
  b->SetText("100% %s %n");
  EXPECT_STREQ(b->caption->GetText(), "100% %s %n");
  b->SetTextF("%d%%", 50);
  EXPECT_STREQ(b->caption->GetText(), "50%");
  // Laid into the shown model's group, once, on the model's box.
  OModel* menu = g.scene->FindModel("menu").Get();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(b->caption->parent, menu);
  const auto* group = static_cast<OGroupModel*>(menu);
  g.Run("move 20 30 move 90 90 move 20 30");
  int held = 0;
  for (auto& c : group->children) held += c.Get() == b->caption.Get() ? 1 : 0;
  EXPECT_EQ(held, 1);
  b->caption->alignment = 1;
  b->Refresh();
  EXPECT_NEAR(b->caption->GetPosition().x, 10.0f, 1e-4f);  // centred, in the group's frame
  EXPECT_EQ(b->caption->visible, 1);
  // The scene keeps the caption after the button is gone, but no longer shows it.
  ORefPtr<OText> caption = b->caption;
  delete b;
  EXPECT_EQ(caption->visible, 0);
  EXPECT_EQ(g.root.hovered, nullptr);
}

TEST(Button3D, GainingAnAppearanceRestartsTheShownModelsAnimations) {
  Gui g;
  OModel* lit = g.scene->FindModel("play_active").Get();
  ORefPtr<OAni> spin = MoveAnimation(lit, OVector3(10, 30, 0), OVector3(10, 40, 0));
  lit->AddAnimation(spin);
  O3DButton* b = g.Play();
  spin->Play(0.5f, 0.5f);
  EXPECT_NEAR(lit->GetPosition().y, 35.0f, 1e-3f);
  g.Run("move 20 30");
  EXPECT_STREQ(Shown(b), "play_active");
  EXPECT_NEAR(spin->position, 0.0f, 1e-6f);
  EXPECT_NEAR(lit->GetPosition().y, 30.0f, 1e-3f);
}

TEST(Button3D, RightAlignedCaptionEndsAtTheBoxesRightEdge) {
  Gui g;
  O3DButton* b = g.Play();
  b->caption->alignment = 2;
  b->caption->SetCharSize(2, 2, 0, 0);
  b->Refresh();
  // The caption takes the model's frame (scaled by 10): the box edge at 0.5
  // in the model's units.
  EXPECT_NEAR(b->caption->GetPosition().x, 10.0f + 0.5f * 10.0f, 1e-2f);
  // Left-aligned, it starts three quarters of a character inside the left edge.
  b->caption->alignment = 0;
  b->Refresh();
  EXPECT_NEAR(b->caption->GetPosition().x, 10.0f + (-0.5f + 0.75f * 2.0f) * 10.0f, 1e-2f);
  // Turned a quarter about its own X axis: its Y axis now points along -Z.
  EXPECT_NEAR(b->caption->GetAxis(1).z, -10.0f, 1e-3f);
}

TEST(Checkbox3D, ClicksAlternateBetweenItsItems) {
  Gui g;
  auto* c = new O3DCheckbox(g.scene.get(), "box0_normal", "box0_active", "box0_pressed",
                            "box1_normal", "box1_active", "box1_pressed");
  g.root.AddChild(c);
  ASSERT_EQ(c->GetItemCount(), 2);
  EXPECT_EQ(c->GetSelected(), 0);
  EXPECT_EQ(c->GetItem(1)->GetState() & 0x4, 0u);  // later items start hidden
  EXPECT_EQ(c->normalModel.Get(), c->GetItem(0)->normalModel.Get());
  const int expected[] = {1, 0, 1};
  for (int sel : expected) {
    g.Run("move 100 30 click move 190 90");
    EXPECT_EQ(c->GetSelected(), sel);
    O3DButton* item = c->GetItem(sel);
    EXPECT_EQ(c->normalModel.Get(), item->normalModel.Get());
    EXPECT_NE(item->GetState() & 0x4, 0u);
    EXPECT_EQ(c->GetItem(1 - sel)->GetState() & 0x4, 0u);
    // The checkbox shows the selected item's model; the other item's are hidden.
    EXPECT_EQ(c->shownModel.Get(), item->normalModel.Get());
    EXPECT_EQ(c->GetItem(1 - sel)->normalModel->visible, 0);
  }
  // Enter on the focused checkbox clicks it too.
  c->SetState(0x1, true);
  g.Run("down 13 up 13");
  EXPECT_EQ(c->GetSelected(), 0);
}

TEST(Checkbox3D, OneItemStaysAndBadSelectionsAreIgnored) {
  Gui g;
  auto* c = new OCheckbox<O3DButton>;
  g.root.AddChild(c);
  c->AddItem(nullptr);
  auto* item = new O3DButton(g.scene.get(), "box0_normal", "box0_active", nullptr, nullptr);
  c->AddItem(item);
  EXPECT_EQ(c->GetSelected(), 0);
  c->SetState(0x400, true);  // a click
  EXPECT_EQ(c->GetSelected(), 0);
  c->Select(5);
  c->Select(-1);
  EXPECT_EQ(c->GetSelected(), 0);
  EXPECT_NE(item->GetState() & 0x4, 0u);
}

namespace {

// A scene with a track (no highlight of its own: takes no focus) and a
// thumb whose animation carries it from x 20 to x 120 at y 70, nearer to
// the camera than the track.
std::unique_ptr<OGroupModel> SliderScene(bool moving) {
  std::unique_ptr<OGroupModel> scene(new OGroupModel);
  scene->AddChild(Square("track_normal", 70, 70, 100));
  AddButtonModels(scene.get(), "thumb", 20, 70, 10, false);
  for (const char* n : {"thumb_normal", "thumb_active"}) {
    OModel* t = scene->FindModel(n).Get();
    t->AddAnimation(MoveAnimation(t, OVector3(20, 70, 1), OVector3(moving ? 120.0f : 20.0f, 70, 1)));
  }
  return scene;
}

}  // namespace

TEST(Slider3D, MeasuresItsAxisAndPosesTheThumb) {
  Gui g;
  auto scene = SliderScene(true);
  auto* s = new O3DSlider(scene.get(), "track_normal", nullptr, nullptr, "thumb_normal",
                          "thumb_active", nullptr);
  g.root.AddChild(s);
  ASSERT_NE(s->thumb, nullptr);
  EXPECT_EQ(s->childList, (std::vector<OControl*>{s->track, s->thumb}));
  EXPECT_NEAR(s->axisStartX, 20.0f, 1e-3f);
  EXPECT_NEAR(s->axisEndX, 120.0f, 1e-3f);
  EXPECT_NEAR(s->axisStartY, 70.0f, 1e-3f);
  EXPECT_NEAR(s->axisLength2, 10000.0f, 1e-1f);
  EXPECT_EQ(s->GetValue(), 0.0f);
  EXPECT_EQ(s->track->locked & 0x1, 0x1u);  // no highlight: no focus
  EXPECT_EQ(s->thumb->locked & 0x1, 0u);
  s->SetValue(0.25f);
  EXPECT_NEAR((s->thumb->x0 + s->thumb->x1) / 2, 45.0f, 1e-3f);
  s->SetValue(7.0f);
  EXPECT_EQ(s->GetValue(), 1.0f);
  s->SetValue(-3.0f);
  EXPECT_EQ(s->GetValue(), 0.0f);
}

TEST(Slider3D, ArrowKeysMoveTheValueNotTheFocus) {
  Gui g;
  auto scene = SliderScene(true);
  auto* s = new O3DSlider(scene.get(), "track_normal", nullptr, nullptr, "thumb_normal",
                          "thumb_active", nullptr);
  g.root.AddChild(s);
  auto* other = new OControl;  // something else that would take the focus
  g.root.AddChild(other);
  s->thumb->SetState(0x1, true);
  s->SetValue(0.95f);
  g.Run("down 39 up 39");
  EXPECT_FLOAT_EQ(s->GetValue(), 1.0f);
  EXPECT_NEAR((s->thumb->x0 + s->thumb->x1) / 2, 120.0f, 1e-3f);  // the thumb followed
  EXPECT_EQ(g.root.active, s->thumb);
  EXPECT_EQ(s->thumb->GetState() & 0x200, 0u);
  g.Run("down 37 up 37 down 37 up 37");
  EXPECT_NEAR(s->GetValue(), 0.8f, 1e-5f);
  EXPECT_EQ(g.root.active, s->thumb);
  EXPECT_NEAR((s->thumb->x0 + s->thumb->x1) / 2, 100.0f, 1e-3f);
  // Tab still walks on.
  g.Run("down 9 up 9");
  EXPECT_EQ(g.root.active, other);
}

TEST(Slider3D, DragFollowsThePointerAndClampsPastTheEnds) {
  Gui g;
  auto scene = SliderScene(true);
  auto* s = new O3DSlider(scene.get(), "track_normal", nullptr, nullptr, "thumb_normal",
                          "thumb_active", nullptr);
  g.root.AddChild(s);
  struct Step {
    int x, y;
    float value;
  };
  g.root.SortChildren();
  EXPECT_LT(s->thumb->GetDepth(), s->track->GetDepth());
  g.Run("move 20 70 down 1");
  ASSERT_EQ(g.root.capture, s->thumb);
  const Step steps[] = {
      {24, 70, 0.04f},  // on the thumb, which follows
      {60, 72, 0.04f},  // leaving it: the thumb hears that it is no longer hovered
      {61, 72, 0.41f},  // from now on as the capture holder
      {95, 60, 0.75f},
      {250, 70, 1.0f},  // past the window's right edge
      {-40, 70, 0.0f},  // and its left edge
      {-5, 300, 0.0f},
      {70, 70, 0.5f},
  };
  for (const Step& st : steps) {
    g.Run("move " + std::to_string(st.x) + " " + std::to_string(st.y));
    EXPECT_NEAR(s->GetValue(), st.value, 1e-5f) << st.x;
  }
  g.Run("up 1");
  EXPECT_EQ(g.root.capture, nullptr);
  g.Run("move 100 70");
  EXPECT_NEAR(s->GetValue(), 0.5f, 1e-5f);  // without the capture nothing drags
}

TEST(Slider3D, AThumbThatDoesNotMoveStillEnds) {
  Gui g;
  auto scene = SliderScene(false);
  auto* s = new O3DSlider(scene.get(), "track_normal", nullptr, nullptr, "thumb_normal",
                          "thumb_active", nullptr);
  g.root.AddChild(s);
  EXPECT_LT(s->axisLength2, 0.00001f);
  s->SetValue(0.5f);
  s->Refresh();
  EXPECT_EQ(s->GetValue(), 0.5f);
  g.Run("move 20 70 down 1 move 90 70 move 100 70 up 1");
  EXPECT_EQ(s->GetValue(), 0.5f);
}

namespace {

ORefPtr<OFont> Font() {
  ORefPtr<OFont> f(new OFont);
  ORefPtr<OTexture> t(new OTexture);
  OText::SetFont(*f, t, 16, 16, " abcdefghijklmnopqrstuvwxyz\xE9?", OVector2(0, 0), OVector2(1, 1));
  return f;
}

std::string gClipboard;
bool FakeClipboard(std::string* utf8) {
  *utf8 = gClipboard;
  return !gClipboard.empty();
}

}  // namespace

TEST(Edit3D, TypingEditsTheCaptionWithoutClicksOrFocusMoves) {
  Gui g;
  auto* e = new O3DEdit(g.scene.get(), "name_normal", "name_active", nullptr, nullptr);
  e->SetName("name");
  g.root.AddChild(e);
  auto* other = new OControl;
  g.root.AddChild(other);
  EXPECT_NE(e->GetState() & 0x80000, 0u);
  e->caption->font = Font();
  e->SetText("ab");
  g.Run("move 150 30 click");
  g.root.clicks.clear();
  EXPECT_EQ(g.root.active, e);
  EXPECT_NE(e->GetState() & 0x100000, 0u);
  EXPECT_TRUE(e->caption->editable);
  EXPECT_EQ(e->caption->caret, 2);

  struct Case {
    const char* script;
    const char* text;
    int caret;
  };
  const Case cases[] = {
      {"down 32 char 32 up 32", "ab ", 3},      // Space: inserted, no click
      {"char 99", "ab c", 4},                    // typed
      {"down 37 up 37", "ab c", 3},              // Left: caret, no focus move
      {"down 8 up 8", "abc", 2},                 // Backspace deletes, no focus move
      {"down 8 down 8 up 8", "c", 0},            // auto-repeat deletes twice
      {"down 39 up 39 down 46 up 46", "c", 1},   // Right, Delete at the end
      {"down 37 up 37 down 46 up 46", "", 0},    // Delete
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.script);
    g.Run(k.script);
    EXPECT_STREQ(e->caption->GetText(), k.text);
    EXPECT_EQ(e->caption->caret, k.caret);
    EXPECT_EQ(g.root.active, e);
    EXPECT_TRUE(g.root.clicks.empty());
    EXPECT_EQ(e->GetState() & 0x200, 0u);
  }

  // A field three characters wide: the caret stays inside the visible part.
  e->caption->SetVisibleLength(3, 1);
  e->SetText("ab");
  e->caption->SetCaret(2);
  struct Visible {
    const char* script;
    const char* text;
    int caret, scroll;
  };
  const Visible visible[] = {
      {"char 99", "abc", 3, 0},
      {"char 100", "abcd", 4, 1},
      {"char 101", "abcde", 5, 2},
      {"down 37 up 37 down 37 up 37 down 37 up 37", "abcde", 2, 2},
      {"down 37 up 37", "abcde", 1, 1},
      {"down 8 up 8", "bcde", 0, 0},
  };
  for (const Visible& k : visible) {
    SCOPED_TRACE(k.script);
    g.Run(k.script);
    EXPECT_STREQ(e->caption->GetText(), k.text);
    EXPECT_EQ(e->caption->caret, k.caret);
    EXPECT_EQ(e->caption->scroll, k.scroll);
    EXPECT_LE(e->caption->caret - e->caption->scroll, 3);
  }
  e->caption->SetVisibleLength(0, 1);
  e->SetText(nullptr);

  // Ctrl+V pastes the clipboard, turned into the code page.
  OText::ClipboardSource saved = OText::clipboardSource;
  OText::clipboardSource = FakeClipboard;
  gClipboard = "x\xC3\xA9";
  SDL_SetModState(KMOD_LCTRL);
  g.Run("down 86 up 86");
  SDL_SetModState(KMOD_NONE);
  OText::clipboardSource = saved;
  EXPECT_STREQ(e->caption->GetText(), "x\xE9");

  // Losing the focus ends the editing.
  g.Run("down 9 up 9");
  EXPECT_EQ(g.root.active, other);
  EXPECT_EQ(e->GetState() & 0x100000, 0u);
  EXPECT_FALSE(e->caption->editable);
  // Enter on the field still clicks it (confirms).
  e->SetState(0x1, true);
  g.Run("down 13 up 13");
  EXPECT_EQ(g.root.clicks, (std::vector<std::string>{"name 13"}));
}

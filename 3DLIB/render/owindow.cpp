#include "render/owindow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/oplatform.h"
#include "platform/sdl/osdldisplay.h"
#include "platform/sdl/osdlwindow.h"
#include "render/orenderlog.h"
#include "render/oscreenmode.h"
#include "scene/obitmap.h"

namespace {
const OInterfaceCalls* gInterfaceCalls = nullptr;

// A swap that returns sooner than this share of the display period after
// the one before, with nothing slept between them, did not wait for the
// retrace. Some in a row (a driver may queue a frame or two without waiting)
// decide it; then every so many frames one runs without the sleep to see
// whether the swap holds it back after all.
constexpr double kQuickShare = 0.8;
constexpr int kQuickSwapsToDecide = 3;
constexpr int kFramesBetweenSamples = 30;
}

void SetInterfaceCalls(const OInterfaceCalls* calls) { gInterfaceCalls = calls; }

platform::GLRequest OWindow::glRequest;

OWindow::OWindow(OWindow* p, int px, int py, int w, int h) : timer(true) {
  idleWait = false;
  mouseX = mouseY = 0;
  interface_ = nullptr;
  style = 0;
  if (p) {
    idleWait = p->idleWait;
    hwnd = p->hwnd;
    native = p->native;
    paintDC = p->paintDC;
    frameInterval = p->frameInterval;
    flags = p->flags;
    parent = p;
    width = w > 0 ? w : p->width;
    height = h > 0 ? h : p->height;
    x = px;
    y = py;
  } else {
    frameInterval = 1.0;
    notPainting = true;
    parent = nullptr;
  }
}

OWindow::~OWindow() = default;

void OWindow::Show() {
  if (parent) return;
  platform::ShowNativeWindow(native);
}

bool OWindow::OnCreate() { return false; }
void OWindow::OnClose() {}
void OWindow::OnFrame(double) {}
void OWindow::Reserved() {}
void OWindow::OnPaint(int) {}
void OWindow::OnMouseMove(int, int) {}
void OWindow::OnLMouseDown(int, int) {}
void OWindow::OnRMouseDown(int, int) {}
void OWindow::OnLMouseUp(int, int) {}
void OWindow::OnRMouseUp(int, int) {}
void OWindow::OnMouseWheel(int, int, int) {}
void OWindow::OnLDblClk(int, int) {}
void OWindow::OnRDblClk(int, int) {}
void OWindow::OnKeyDown(int, int) {}
void OWindow::OnKeyUp(int, int) {}
void OWindow::OnChar(int, int) {}
void OWindow::OnResize() {}
void OWindow::OnActivate() {}
void OWindow::OnDeactivate() {}

bool OWindow::SetPosition(int px, int py, int w, int h) {
  if (!native || w <= 0 || h <= 0) return false;
  x = px;
  y = py;
  return platform::SetClientRect(native, px, py, w, h);
}

void OWindow::Minimize(bool restore) {
  if (restore)
    platform::RestoreNativeWindow(native);
  else
    platform::MinimizeNativeWindow(native);
}

bool OWindow::Create(const char* t, const char* className, int w, int h, int show) {
  (void)className;
  Close(0, false);
  showCommand = show;
  style = 0x06CA0000u;
  if (flags & 2) style &= ~0x00C80000u;
  if (flags & 4) style &= ~0x00040000u;
  platform::WindowDesc desc;
  desc.title = t ? t : "";
  desc.clientWidth = w;
  desc.clientHeight = h;
  desc.caption = (style & 0x00C00000u) != 0;
  desc.sizable = (style & 0x00040000u) != 0;
  desc.gl = glRequest;
  int attempt = 0;
  if (!native) native = platform::CreateNativeWindow(desc, &attempt);
  if (!native) {
    platform::ShowMessageBox("Can't create window", "Error");
    render_log::Error("Can't create window");
    return false;
  }
  hwnd = true;
  if (!iconFile.empty()) SetIcon(iconFile.c_str());
  title = desc.title;
  platform::GetClientSize(native, &width, &height);
  ReadDisplayPeriod();
  platform::SetSizeListener(native, [this](int cw, int ch) { SizeChanged(cw, ch); });
  platform::SetSwapListener(native, [this]() { SwapReturned(); });
  render_log::Write("OnCreate ");
  if (OnCreate()) {
    render_log::Write("Ok");
    render_log::CloseFile();
    return true;
  }
  OnClose();
  return false;
}

void OWindow::DestroyNativeWindow() {
  hwnd = false;
  if (native) {
    platform::SetSizeListener(native, nullptr);
    platform::SetSwapListener(native, nullptr);
    ForgetScreenModeWindow(native);
    platform::DestroyNativeWindow(native);
    native = nullptr;
  }
}

bool OWindow::SetIcon(const char* tgaPath) {
  OBitmap picture;
  int bits = 0;
  if (picture.LoadFromTgaFile(tgaPath)) bits = picture.BitsPerPixel();
  if (bits != 32 && bits != 24) {
    render_log::Write("OWindow::SetIcon: can't load %s", tgaPath);
    return false;
  }
  const int w = picture.Width(), h = picture.Height(), step = bits / 8;
  std::vector<unsigned char> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = picture.RowAt(y);
    unsigned char* out = &rgba[static_cast<size_t>(y) * static_cast<size_t>(w) * 4];
    for (int x = 0; x < w; ++x, row += step, out += 4) {
      out[0] = row[0];
      out[1] = row[1];
      out[2] = row[2];
      out[3] = step == 4 ? row[3] : 255;
    }
  }
  return platform::SetNativeWindowIcon(native, rgba.data(), w, h);
}

double OWindow::Now() { return timer.Now(); }

void OWindow::SetFrameInterval(double ms, bool wait) {
  frameInterval = ms;
  idleWait = wait;
}

void OWindow::ReadDisplayPeriod() {
  const int hz = platform::CurrentDisplay().Current().refreshHz;
  displayPeriod = 1000.0 / (hz >= 24 && hz <= 500 ? hz : 60);
}

void OWindow::Close(int, bool) { hwnd = false; }

void OWindow::SetInterface(OInterface* iface) {
  if (interface_ && gInterfaceCalls) gInterfaceCalls->releaseAll(interface_);
  interface_ = iface;
  if (interface_ && gInterfaceCalls) gInterfaceCalls->setSize(interface_, width, height);
}

int OWindow::Run() { return Run(platform::SystemEvents()); }

int OWindow::Run(platform::EventSource& source) {
  quitTaken_ = false;
  quitCode_ = 0;
  lastFrameTime = Now();
  for (;;) {
    platform::Event ev;
    if (source.Poll(&ev)) {
      HandleEvent(ev);
    } else {
      const bool swapPaced = SwapPacesNextFrame();
      const double interval = swapPaced ? frameInterval : std::max(frameInterval, displayPeriod);
      double now = Now();
      double elapsed = now - lastFrameTime;
      if (idleWait && elapsed > 8.0) {
        source.WaitForInput(static_cast<int>(elapsed) - 4);
        now = Now();
        elapsed = now - lastFrameTime;
      }
      if (elapsed >= interval) {
        lastFrameTime = now;
        // The time from the last frame's swap to this one's tells whether
        // the swap waits, when nothing was slept between them and the
        // frame interval lets frames come faster than the display.
        measuring_ = swapPaced && displayPeriod > 0.0 && frameInterval < kQuickShare * displayPeriod;
        framesSinceSample_ = measuring_ ? 0 : framesSinceSample_ + 1;
        previousSwapReturn_ = lastSwapReturn_;
        frameSwapped_ = swappedInFrame_ = false;
        if (interface_ && gInterfaceCalls) gInterfaceCalls->update(interface_, static_cast<float>(elapsed));
        OnFrame(elapsed);
        measuring_ = false;
      } else {
        // Nothing to do before the next frame is due: sleep until then, or
        // until input arrives (it is handled on the next pass, at once).
        source.WaitForInput(static_cast<int>(std::ceil(interval - elapsed)));
      }
    }
    if (!hwnd || quitTaken_) break;
  }
  render_log::Write("OnClose");
  OnClose();
  hwnd = false;
  render_log::Write("Close3D");
  return quitCode_;
}

bool OWindow::SwapPacesNextFrame() const {
  if (!frameSwapped_ || displayPeriod <= 0.0) return false;
  if (swapWaits_) return true;
  // A sample frame, where its swap can tell: frames may come faster than
  // the display.
  return framesSinceSample_ >= kFramesBetweenSamples && frameInterval < kQuickShare * displayPeriod;
}

void OWindow::SwapReturned() {
  const double now = Now();
  if (measuring_ && !swappedInFrame_) {
    const bool quick = now - previousSwapReturn_ < kQuickShare * displayPeriod;
    if (swapWaits_) {
      quickSwaps_ = quick ? quickSwaps_ + 1 : 0;
      if (quickSwaps_ >= kQuickSwapsToDecide) {
        swapWaits_ = false;
        quickSwaps_ = 0;
      }
    } else if (!quick) {
      swapWaits_ = true;  // the swap held the sample frame back to the retrace
    }
  }
  swappedInFrame_ = frameSwapped_ = true;
  lastSwapReturn_ = now;
}

void OWindow::SizeChanged(int w, int h) {
  if (w == width && h == height) return;
  if (native) ReadDisplayPeriod();  // a new screen mode may have another rate
  width = w;
  height = h;
  OnResize();
  if (interface_ && gInterfaceCalls) gInterfaceCalls->setSize(interface_, width, height);
}

void OWindow::HandleEvent(const platform::Event& ev) {
  using platform::EventKind;
  bool handled = true;
  // The window's own handler runs first; the interface is read afterwards,
  // since a handler may attach another one.
  auto iface = [this]() { return gInterfaceCalls ? interface_ : nullptr; };
  // A press acts where it happens: the tree learns the press point first,
  // since no move may have told it (a tree attached under a resting pointer
  // knows no position yet).
  auto pointAt = [&](OInterface* i) {
    gInterfaceCalls->mouseMove(i, ev.x, gInterfaceCalls->toInterfaceY(i, ev.y), &handled);
    handled = true;
  };
  switch (ev.kind) {
    case EventKind::MouseMove:
      mouseX = ev.x;
      mouseY = ev.y;
      OnMouseMove(ev.x, ev.y);
      if (OInterface* i = iface())
        gInterfaceCalls->mouseMove(i, ev.x, gInterfaceCalls->toInterfaceY(i, ev.y), &handled);
      break;
    case EventKind::ButtonDown:
      if (ev.button == 1) {
        OnLMouseDown(ev.x, ev.y);
        if (OInterface* i = iface()) {
          pointAt(i);
          gInterfaceCalls->down(i, 1, &handled);
        }
        platform::SetMouseCapture(true);
      } else if (ev.button == 2) {
        OnRMouseDown(ev.x, ev.y);
        if (OInterface* i = iface()) {
          pointAt(i);
          gInterfaceCalls->down(i, 2, &handled);
        }
      }
      break;
    case EventKind::ButtonUp:
      if (ev.button == 1) {
        OnLMouseUp(ev.x, ev.y);
        if (OInterface* i = iface()) gInterfaceCalls->up(i, 1, &handled);
        platform::SetMouseCapture(false);
      } else if (ev.button == 2) {
        OnRMouseUp(ev.x, ev.y);
        if (OInterface* i = iface()) gInterfaceCalls->up(i, 2, &handled);
      }
      break;
    case EventKind::Wheel:
      OnMouseWheel(ev.x, ev.y, ev.wheelNotches);
      break;
    case EventKind::KeyDown:
      OnKeyDown(ev.vk, ev.modifiers);
      if (OInterface* i = iface()) gInterfaceCalls->down(i, ev.vk, &handled);
      break;
    case EventKind::KeyUp:
      OnKeyUp(ev.vk, ev.modifiers);
      if (OInterface* i = iface()) gInterfaceCalls->up(i, ev.vk, &handled);
      break;
    case EventKind::Char:
      OnChar(static_cast<signed char>(ev.ch), ev.modifiers);
      if (OInterface* i = iface()) gInterfaceCalls->character(i, ev.ch, &handled);
      break;
    case EventKind::Exposed:
      notPainting = false;
      OnPaint(0);
      notPainting = true;
      break;
    case EventKind::Shown:
      OnPaint(0);
      break;
    case EventKind::Resized: {
      int w = ev.x, h = ev.y;
      if (native) platform::GetClientSize(native, &w, &h);
      SizeChanged(w, h);
      break;
    }
    case EventKind::FocusGained:
      OnActivate();
      break;
    case EventKind::FocusLost:
      OnDeactivate();
      if (OInterface* i = iface()) gInterfaceCalls->releaseAll(i);
      platform::SetMouseCapture(false);
      break;
    case EventKind::Quit:
      platform::SetMouseCapture(false);
      quitTaken_ = true;
      quitCode_ = 0;
      break;
  }
}

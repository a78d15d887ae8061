// The game's one top-level window: turns platform events into virtual
// handlers, forwards input to the attached control tree and runs the main
// loop with its frame timing.
#pragma once

#include <string>

#include "platform/sdl/osdlevents.h"
#include "platform/sdl/osdlwindow.h"
#include "render/otimer.h"

namespace platform {
class Window;
}

class OInterface;

// How the window reaches an attached control tree. The control library
// installs its table; until then the window forwards nothing.
struct OInterfaceCalls {
  void (*update)(OInterface*, float elapsedMs);
  void (*mouseMove)(OInterface*, int x, int y, bool* handled);
  void (*down)(OInterface*, int key, bool* handled);
  void (*up)(OInterface*, int key, bool* handled);
  void (*character)(OInterface*, int ch, bool* handled);
  void (*setSize)(OInterface*, int width, int height);
  void (*releaseAll)(OInterface*);
  // Window y (down from the top) -> the interface's y.
  int (*toInterfaceY)(OInterface*, int y);
};
void SetInterfaceCalls(const OInterfaceCalls* calls);

class OWindow {
 public:
  OWindow(OWindow* parent, int x, int y, int w, int h);
  virtual ~OWindow();
  OWindow(const OWindow&) = delete;
  OWindow& operator=(const OWindow&) = delete;

  virtual void Show();
  virtual bool OnCreate();
  virtual void OnClose();
  virtual void OnFrame(double elapsedMs);
  virtual void Reserved();
  virtual void OnPaint(int);
  virtual void OnMouseMove(int x, int y);
  virtual void OnLMouseDown(int x, int y);
  virtual void OnRMouseDown(int x, int y);
  virtual void OnLMouseUp(int x, int y);
  virtual void OnRMouseUp(int x, int y);
  virtual void OnMouseWheel(int x, int y, int notches);
  virtual void OnLDblClk(int x, int y);
  virtual void OnRDblClk(int x, int y);
  virtual void OnKeyDown(int vk, int modifiers);
  virtual void OnKeyUp(int vk, int modifiers);
  // ch is the code-page byte as a signed char; use it as unsigned char.
  virtual void OnChar(int ch, int modifiers);
  virtual void OnResize();
  virtual void OnActivate();
  virtual void OnDeactivate();
  virtual bool SetPosition(int x, int y, int w, int h);
  virtual void Minimize(bool restore);
  virtual void HandleEvent(const platform::Event& event);

  // Makes the (hidden) native window and calls OnCreate.
  bool Create(const char* title, const char* className, int w, int h, int showCommand);
  // The main loop on the system's events.
  int Run();
  // The main loop on any event source (tests drive it with their own).
  int Run(platform::EventSource& source);
  double Now();
  void SetFrameInterval(double ms, bool idleWait);
  // Reads the display's refresh rate into displayPeriod (60 Hz when the
  // display does not say).
  void ReadDisplayPeriod();
  // Ends the main loop at its next check; the window and its context stay.
  void Close(int ignored, bool sync);
  void SetInterface(OInterface* iface);
  OInterface* GetInterface() const { return interface_; }

  // The native window lives until this is called (by the program's entry
  // after Run, never from a destructor that runs after main).
  void DestroyNativeWindow();
  platform::Window* NativeWindow() const { return native; }
  bool IsOpen() const { return hwnd; }
  // Whether the window has the keyboard focus (is the foreground window).
  bool IsForeground() const { return native && platform::HasInputFocus(native); }
  // Takes a new client size: OnResize and the interface's SetSize when it
  // changed.
  void SizeChanged(int w, int h);
  // A buffer swap of the window has just returned (the native window calls
  // it after each of its swaps). Tells the loop whether the swap waits for
  // the vertical retrace.
  void SwapReturned();
  // Whether the buffer swap is taken to wait for the retrace, so that it,
  // not a sleep, paces the frames.
  bool SwapWaitsForRetrace() const { return swapWaits_; }
  // The window's icon from a TGA file; false (and a log line) when it
  // cannot be read.
  bool SetIcon(const char* tgaPath);

  int width = 0, height = 0;
  int x = 0, y = 0;
  unsigned flags = 0;
  OWindow* parent = nullptr;
  // Open while the main loop should run; Close clears it.
  bool hwnd = false;
  platform::Window* native = nullptr;
  // A TGA picture (32 or 24 bits) that Create gives the window as its icon;
  // none when empty.
  std::string iconFile;
  OTimer timer;
  void* paintDC = nullptr;
  int showCommand = 0;
  bool notPainting = true;
  std::string title;
  double frameInterval = 1.0;
  // The display's frame period in ms (0: none known, as without a native
  // window). Where the buffer swap waits for the vertical retrace, the swap
  // paces the loop: the next frame starts as soon as the swap returns, so
  // that a frame started a little late does not miss the next retrace and
  // halve the rate. Where it does not wait (a software renderer, a server
  // without retrace, a driver with the wait turned off) the loop sleeps so
  // that frames come no faster than this period: those past the display's
  // rate would only burn the CPU.
  double displayPeriod = 0.0;
  double lastFrameTime = 0.0;
  unsigned style = 0;
  bool idleWait = false;
  int mouseX = 0, mouseY = 0;

  // The frame-buffer wishes every window is made with (X11 fixes the
  // visual when the window is made). 16 colour, 16 depth, double buffered.
  static platform::GLRequest glRequest;

 protected:
  OInterface* interface_ = nullptr;

 private:
  // Whether the next frame may start without sleeping to the display period.
  bool SwapPacesNextFrame() const;

  bool quitTaken_ = false;
  int quitCode_ = 0;
  // Taken to wait until swaps come back sooner than the display can show
  // them; then a sample frame now and then checks it again.
  bool swapWaits_ = true;
  // The last frame ended with a swap, which returned at lastSwapReturn_.
  bool frameSwapped_ = false;
  double lastSwapReturn_ = 0.0;
  // Of the frame running: started right after the last frame's swap
  // without sleeping to the display period (so the time between the two
  // swaps says whether the swap waited), and whether it has swapped yet.
  bool measuring_ = false;
  bool swappedInFrame_ = false;
  double previousSwapReturn_ = 0.0;
  int quickSwaps_ = 0;        // swaps in a row back sooner than the display
  int framesSinceSample_ = 0;  // frames slept to the period since a sample
};

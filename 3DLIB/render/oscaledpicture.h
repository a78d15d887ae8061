// The game's picture drawn off screen at its own size and scaled into the
// window's frame buffer when it is shown: full screen on a display that
// lacks the game's resolution. Every drawing, read-back and copy of the
// frame then works in the picture's pixels as in a window of that size.
#pragma once

namespace platform {
class Window;
}

class OScaledPicture {
 public:
  // Whether the current context can draw a scaled picture.
  static bool Possible();

  // Makes the current (main) context draw into a picture of width x height,
  // or into the window again for 0 x 0. True when drawing goes where asked.
  bool Follow(int width, int height);
  // Whether drawing already goes to a picture of that size (0 x 0: the window).
  bool Matches(int width, int height) const { return width == width_ && height == height_; }
  bool Active() const { return fbo_ != 0; }
  // The picture into the window's frame buffer of outW x outH, aspect kept,
  // black bars; drawing then goes on into the picture.
  void Show(int outW, int outH);
  // The window's frame buffer black (a frame in which the picture changed:
  // the window may still be taking its new size).
  void ClearWindow(int outW, int outH);
  // Deletes the objects (the main context current).
  void Release();

 private:
  void ToWindow(int outW, int outH, bool picture);

  unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
};

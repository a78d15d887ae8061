/*
 * Builds and updates the two heads-up counters. Each makes its font with MakeHudFont, SetValue
 * rewrites its text, and AddToScene hands the text or the whole counter to the global scene, which
 * draws it. With no scene, adding and removing do nothing.
 */
#include "game/visuals/gvscore.h"

#include "game/rules/ggame.h"
#include "game/visuals/ghudfont.h"
#include "game/visuals/gvisualspace.h"

void GVScore::CreateFont() {
  font = MakeHudFont(kHudDigitsScore, gRussianTexts);
  ApplyHudFont(&text, font, 40.0f, 40.0f, -0.2f);
}

void GVScore::AddToScene() {
  if (gVisualSpace) gVisualSpace->AddOverlayText(&text);
}

void GVScore::SetPosition(double px, double py) {
  text.SetPosition(OVector3(static_cast<float>(px), static_cast<float>(py), 0.0f));
}

void GVScore::SetValue(int n) { text.SetTextF("%d", n); }

bool GVTryLeft::CreateFont(int n) {
  // n is kept as both the current and the maximum value; the text goes to the last position
  // SetPosition stored.
  value = maxValue = n;
  font = MakeHudFont(kHudDigitsScore, gRussianTexts);
  ApplyHudFont(&text, font, 35.0f, 35.0f, -0.4f);
  text.SetPosition(OVector3(static_cast<float>(x), static_cast<float>(y), 0.0f));
  return true;
}

void GVTryLeft::SetValue(int n) {
  // Only the last decimal digit is shown.
  value = n % 10;
  if (gRussianTexts) {
    text.SetTextF("\xCE\xF1\xF2\xE0\xE2\xF8\xE8\xE5\xF1\xFF \xE2\xFB\xF1\xF2\xF0\xE5\xEB\xFB: %d", value);
  } else {
    text.SetTextF("Shots Remaining: %d", value);
  }
  text.SetPosition(OVector3(static_cast<float>(x), static_cast<float>(y), 0.0f));
}

void GVTryLeft::SetPosition(double px, double py) {
  x = px;
  y = py;
  text.SetPosition(OVector3(static_cast<float>(px), static_cast<float>(py), 0.0f));
}

void GVTryLeft::Show() { visible = true; }

void GVTryLeft::Hide() {
  // -1 marks the counter as hidden.
  value = -1;
  visible = false;
}

void GVTryLeft::AddToScene() {
  if (gVisualSpace) gVisualSpace->SetTryLeft(this);
}

void GVTryLeft::RemoveFromScene() {
  if (gVisualSpace) gVisualSpace->ClearTryLeft(this);
}

/*
 * Keeps the tries counter and mirrors it into its owned visual; every count change ends in
 * Refresh, which copies value and maximum to the display. UseTry drops one try; when the cycle
 * runs out, the next cycle has one try fewer, and once the maximum would go below zero it returns
 * to OriginalMaxTryLeft. Save and Load keep the three counts under "<prefix>.TryLeft.<name>" keys
 * of a property set.
 */
#include "game/rules/gtryleft.h"

#include <climits>
#include <string>

#include "foundation/opropertyset.h"
#include "game/rules/gseams.h"

namespace {
// One less, without running below the smallest int (a damaged save may hold
// any count).
int OneLess(int v) { return v == INT_MIN ? v : v - 1; }

std::string TryKey(const char* prefix, const char* name) {
  std::string key = prefix ? prefix : "";
  key += ".TryLeft.";
  key += name;
  return key;
}
}  // namespace

GTryLeft::~GTryLeft() { delete visual; }

void GTryLeft::Update(double dt) {
  if (visual) visual->Update(dt);
}

// Init may run again: the existing visual is reused, but CreateFont and SetValue run with the new
// n each time.
bool GTryLeft::Init(int n) {
  TryLeft = MaxTryLeft = OriginalMaxTryLeft = n;
  if (!visual) visual = VisualFactory().NewTryLeftVisual();
  if (visual) {
    visual->CreateFont(n);
    visual->SetValue(n);
  }
  return true;
}

void GTryLeft::Refresh() {
  if (!visual) return;
  visual->value = TryLeft;
  visual->maxValue = MaxTryLeft;
  visual->SetValue(TryLeft);
}

// With MaxTryLeft 3, three misses bring TryLeft to 0. The fourth makes it -1, returns false and
// starts a cycle of 2. When a cycle of 0 runs out, the maximum would be -1, so it becomes
// OriginalMaxTryLeft again.
bool GTryLeft::UseTry() {
  TryLeft = OneLess(TryLeft);
  bool result = TryLeft >= 0;
  if (TryLeft < 0) {
    MaxTryLeft = OneLess(MaxTryLeft);
    if (MaxTryLeft < 0) MaxTryLeft = OriginalMaxTryLeft;
    TryLeft = MaxTryLeft;
  }
  Refresh();
  return result;
}

void GTryLeft::Reset() {
  TryLeft = MaxTryLeft;
  Refresh();
}

void GTryLeft::Show() {
  if (visual) visual->Show();
}

void GTryLeft::Hide() {
  if (visual) visual->Hide();
}

void GTryLeft::SetPosition(double x, double y) {
  if (visual) visual->SetPosition(x, y);
}

void GTryLeft::AddToScene() {
  if (visual) visual->AddToScene();
}

void GTryLeft::RemoveFromScene() {
  if (visual) visual->RemoveFromScene();
}

void GTryLeft::Save(OPropertySet& set, const char* prefix) {
  set.SetInt(TryKey(prefix, "TryLeft").c_str(), TryLeft, "", false);
  set.SetInt(TryKey(prefix, "MaxTryLeft").c_str(), MaxTryLeft, "", false);
  set.SetInt(TryKey(prefix, "OriginalMaxTryLeft").c_str(), OriginalMaxTryLeft, "", false);
}

// A count is replaced only after its own read succeeded. A failed read stops the load with the
// earlier counts already replaced and no Refresh.
bool GTryLeft::Load(OPropertySet& set, const char* prefix) {
  int v = set.GetInt(TryKey(prefix, "TryLeft").c_str(), 0);
  if (set.error) return false;
  TryLeft = v;
  v = set.GetInt(TryKey(prefix, "MaxTryLeft").c_str(), 0);
  if (set.error) return false;
  MaxTryLeft = v;
  v = set.GetInt(TryKey(prefix, "OriginalMaxTryLeft").c_str(), 0);
  if (set.error) return false;
  OriginalMaxTryLeft = v;
  // The display shows the restored count at once, not the one it was
  // created with.
  Refresh();
  return true;
}

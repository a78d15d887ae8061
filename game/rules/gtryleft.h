// The tries counter of the strategy game: the shots that may miss (remove
// nothing) before new rows are pushed into the field, with its on-screen
// display "Shots Remaining: %d". Each time a cycle runs out the next one has
// one try fewer, down to none, after which it starts again from the original
// number.
#pragma once

class OPropertySet;
class GTryLeftVisual;

class GTryLeft {
 public:
  GTryLeft() = default;
  virtual ~GTryLeft();
  virtual void Update(double dt);
  virtual void Save(OPropertySet& set, const char* prefix);
  virtual bool Load(OPropertySet& set, const char* prefix);

  // All three counts = n; creates the display when there is none.
  bool Init(int n);
  // One miss. False when the cycle ran out (the game then pushes rows in).
  bool UseTry();
  // Back to the full number of the current cycle.
  void Reset();
  void SetOriginalMaxTryLeft(int n) { OriginalMaxTryLeft = n; }
  void Show();
  void Hide();
  void SetPosition(double x, double y);
  void AddToScene();
  void RemoveFromScene();

  GTryLeftVisual* GetVisual() const { return visual; }

  GTryLeft(const GTryLeft&) = delete;
  GTryLeft& operator=(const GTryLeft&) = delete;

  GTryLeftVisual* visual = nullptr;  // owned
  int TryLeft = 0;
  int MaxTryLeft = 0;
  int OriginalMaxTryLeft = 0;

 private:
  // The display's value and maximum, then its text.
  void Refresh();
};

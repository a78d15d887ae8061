#include "game/rules/gseams.h"

// Defines the process-wide seam pointers, all null at start, and a headless set of visual twins
// that VisualFactory hands out while no factory is installed. The headless visuals keep only the
// state fields the rules read: a bubble visual marks an animated state ended at its next Update,
// the gun ends a throw on its first Update while visible, and the tries counter tracks its value.
// SceneTurtle forwards to the scene hooks or gives null.
GSceneHooks* gSceneHooks = nullptr;
GVisualFactory* gVisualFactory = nullptr;
GSoundOutput* gSoundOutput = nullptr;
GMusicOutput* gMusicOutput = nullptr;
GShellHooks* gShellHooks = nullptr;

namespace {

// A bubble visual without models: an animated state reports its end at the
// next update, so a game without a window moves on at once.
class HeadlessBubbleVisual : public GBubbleVisual {
 public:
  // Colour and scale source are ignored; the visual starts at rest.
  void Create(int colour, const OVector3* scaleSource) override { m_state = kRest; }
  void Update(double dt) override {
    if (animating_) {
      animating_ = false;
      m_state = kEnded;
    }
  }
  void AddToScene() override {}
  void RemoveFromScene() override {}
  void SetColour(int colour) override {}
  void SetState(int state) override {
    m_state = state;
    // Rest, finished and ended need no animation; any other state, such as kBurst or the repaint,
    // becomes kEnded at the next Update.
    animating_ = !(state == kRest || state == kFinished || state == kEnded);
  }
  void SetMotion(double dx, double dy) override {}
  void SetPosition(double x, double y) override {}
  void SetDepth(double z) override {}
  void SetVisible(bool visible) override {}
  void SetSoundEnabled(bool on) override {}
  void EnterRestoreState(int colour) override { SetState(kRestore); }
  void SetModelRadius(float radius) override {}

 private:
  bool animating_ = false;
};

class HeadlessGunVisual : public GGunVisual {
 public:
  void Create() override {
    current_.Create(-1, nullptr);
    next_.Create(-1, nullptr);
  }
  void SetCurrent(int colour, int bonus) override {}
  void SetNext(int colour, int bonus) override {}
  void StartReload(int colour, int bonus) override {
    state = 4;
    throwing_ = false;
  }
  void SetPendingCurrent(int colour, int bonus) override {}
  void SetPosition(const GPoint& p) override {}
  void Throw(int colour, int bonus) override {
    state = 2;
    pendingColour = colour;
    pendingBonus = bonus;
    // The throw ends at the next Update, but only once the gun is visible.
    throwing_ = true;
  }
  void HideCurrent() override {
    state = 1;
    throwing_ = false;
  }
  void BurstBubbles() override {}
  // Ends a throw at once, shown or not.
  void Advance() override {
    state = kThrowEnded;
    throwing_ = false;
  }
  void SetVisible(bool visible) override { visible_ = visible; }
  void Update(double dt) override {
    // A hidden gun does not animate, as with the real visual.
    if (visible_ && throwing_) {
      throwing_ = false;
      state = kThrowEnded;
    }
  }
  void AttachToScene() override {}
  GBubbleVisual* CurrentBubble() override { return &current_; }
  GBubbleVisual* NextBubble() override { return &next_; }

 private:
  HeadlessBubbleVisual current_;
  HeadlessBubbleVisual next_;
  bool throwing_ = false;
  // Starts hidden, so until SetVisible(true) only Advance ends a throw.
  bool visible_ = false;
};

class HeadlessTryLeftVisual : public GTryLeftVisual {
 public:
  bool CreateFont(int n) override {
    value = maxValue = n;
    return true;
  }
  // Keeps the last digit: 12 shows 2; a negative n keeps its sign, so -3 stays -3.
  void SetValue(int n) override { value = n % 10; }
  void Show() override {}
  void Hide() override { value = -1; }
  void SetPosition(double x, double y) override {}
  void AddToScene() override {}
  void RemoveFromScene() override {}
};

class HeadlessScoreVisual : public GScoreVisual {
 public:
  void CreateFont() override {}
  void SetValue(int value) override {}
  void SetPosition(double x, double y) override {}
  void AddToScene() override {}
};

class HeadlessPathPreview : public GPathPreviewVisual {
 public:
  void Create(GPhysicalSpace* physics, double x, double y) override {}
  void SetActive(bool firstLegOnly) override {}
  void SetOrigin(double x, double y) override {}
  void SetTarget(double x, double y) override {}
  void AttachToScene() override {}
};

class HeadlessFactory : public GVisualFactory {
 public:
  GBubbleVisual* NewBubbleVisual(int kind) override {
    // Only kinds 0 to 11 get a visual; any other kind is null.
    if (kind < 0 || kind > 11) return nullptr;
    return new HeadlessBubbleVisual;
  }
  GGunVisual* NewGunVisual() override { return new HeadlessGunVisual; }
  GTryLeftVisual* NewTryLeftVisual() override { return new HeadlessTryLeftVisual; }
  GScoreVisual* NewScoreVisual(bool sniper) override { return new HeadlessScoreVisual; }
  GPathPreviewVisual* NewPathPreview() override { return new HeadlessPathPreview; }
  GHint* NewHint() override { return new GHint; }
  // Reports success without loading anything.
  bool LoadHintModels(GHint* hint, const std::string& modelFile) override { return true; }
};

}  // namespace

GVisualFactory& HeadlessVisualFactory() {
  // Built on first use and shared by every caller for the rest of the process.
  static HeadlessFactory factory;
  return factory;
}

// The installed factory wins; clearing the pointer falls back to the headless one.
GVisualFactory& VisualFactory() { return gVisualFactory ? *gVisualFactory : HeadlessVisualFactory(); }

// Null without scene hooks, and whatever GetTurtle returns otherwise.
GTurtleHooks* SceneTurtle() { return gSceneHooks ? gSceneHooks->GetTurtle() : nullptr; }

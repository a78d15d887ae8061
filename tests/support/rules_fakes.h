// Recording fakes of what the rules call outside themselves: visual twins,
// scene, audio and shell. A RulesFakes object installs them all for the
// life of a test and resets the rules' process-wide values.
//
// Visual pace: kInstant ends every animation at the visual's next update;
// kReal ends it after the durations the real visuals take (appear 700 ms, a
// new rock 1800 ms, burst 300 ms (without the particles' after-life), fall
// 400 ms, bounce 1500 ms (the real one draws 500..2500), repaint one
// update; gun throw 500 ms). Rest states (0, 9) never end. As the real gun,
// the fake gun animates only while visible, and Advance ends a throw at once.
//
// Header only: every test program links the support library, and only the
// rules tests link the rules.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/orandom.h"
#include "game/rules/gbubble.h"
#include "game/rules/gpbubble.h"
#include "game/rules/gseams.h"
#include "game/rules/gsounds.h"

namespace rules_fakes {

enum class Pace { kInstant, kReal };

// Milliseconds a real visual takes to end a visual state; -1 never ends.
inline double RealDuration(int visualState, int kind) {
  switch (visualState) {
    case GBubbleVisual::kAppearNew: return kind == 11 ? 1800.0 : 700.0;
    case GBubbleVisual::kAppear: return 700.0;
    case GBubbleVisual::kBurst: return 300.0;
    case GBubbleVisual::kFall: return 400.0;
    case GBubbleVisual::kBounce: return 1500.0;
    case GBubbleVisual::kRestore: return 0.0;
    default: return -1.0;
  }
}

class FakeVisualFactory;

class FakeBubbleVisual : public GBubbleVisual {
 public:
  FakeBubbleVisual(FakeVisualFactory* factory, int visualClass);
  ~FakeBubbleVisual() override;

  void Create(int c, const OVector3* source) override {
    ++creates;
    colour = c;
    scaleSource = source;
    m_state = kRest;
  }
  void Update(double dt) override;
  void AddToScene() override { inScene = true; }
  void RemoveFromScene() override { inScene = false; }
  void SetColour(int c) override {
    colour = c;
    colours.push_back(c);
  }
  void SetState(int state) override {
    if (visualClass == 11 && state == kBurst) state = kFall;  // a rock never bursts: it falls away
    m_state = state;
    states.push_back(state);
    remaining_ = RealDuration(state, visualClass);
  }
  void SetMotion(double mx, double my) override {
    dx = mx;
    dy = my;
  }
  void SetPosition(double px, double py) override {
    x = px;
    y = py;
  }
  void SetDepth(double pz) override { z = pz; }
  void SetVisible(bool v) override { visible = v; }
  void SetSoundEnabled(bool on) override { soundEnabled = on; }
  void EnterRestoreState(int c) override {
    restoreColours.push_back(c);
    SetState(kRestore);
  }
  void SetModelRadius(float r) override { radius = r; }
  void StartTicking() override {
    ticking = true;
    ++tickStarts;
  }
  void StopTicking() override { ticking = false; }

  // Ends the running animation now, as if its time had passed.
  void Finish() {
    if (remaining_ >= 0.0) {
      remaining_ = -1.0;
      m_state = kEnded;
    }
  }

  FakeVisualFactory* factory;
  int visualClass;  // the class the factory made: 0..10 bubble/bonus, 11 rock
  int creates = 0;
  int colour = -100;
  const OVector3* scaleSource = nullptr;
  std::vector<int> states;
  std::vector<int> colours;
  std::vector<int> restoreColours;
  double x = 0.0, y = 0.0, z = 0.0;
  double dx = 0.0, dy = 0.0;
  bool visible = true;
  bool soundEnabled = true;
  bool inScene = false;
  bool ticking = false;
  int tickStarts = 0;
  float radius = 0.0f;
  int updates = 0;

 private:
  double remaining_ = -1.0;
};

class FakeGunVisual : public GGunVisual {
 public:
  explicit FakeGunVisual(FakeVisualFactory* f) : factory(f) {}
  void Create() override;
  void SetCurrent(int c, int b) override { Log("SetCurrent", c, b); }
  void SetNext(int c, int b) override { Log("SetNext", c, b); }
  void StartReload(int c, int b) override {
    Log("StartReload", c, b);
    state = 4;
    throwLeft_ = -1.0;
  }
  void SetPendingCurrent(int c, int b) override { Log("SetPendingCurrent", c, b); }
  void SetPosition(const GPoint& p) override {
    position = p;
    calls.push_back("SetPosition");
  }
  void Throw(int c, int b) override {
    Log("Throw", c, b);
    state = 2;
    pendingColour = c;
    pendingBonus = b;
    throwLeft_ = 500.0;
  }
  void HideCurrent() override {
    calls.push_back("HideCurrent");
    state = 1;
    throwLeft_ = -1.0;
  }
  void BurstBubbles() override { calls.push_back("BurstBubbles"); }
  // Moves the next bubble in at once: the throw has ended.
  void Advance() override {
    calls.push_back("Advance");
    state = kThrowEnded;
    throwLeft_ = -1.0;
  }
  void SetVisible(bool v) override {
    visible = v;
    calls.push_back(v ? "SetVisible 1" : "SetVisible 0");
  }
  void Update(double dt) override;
  void AttachToScene() override { calls.push_back("AttachToScene"); }
  GBubbleVisual* CurrentBubble() override { return current.get(); }
  GBubbleVisual* NextBubble() override { return next.get(); }

  void Log(const char* what, int c, int b) {
    calls.push_back(std::string(what) + " " + std::to_string(c) + " " + std::to_string(b));
  }

  FakeVisualFactory* factory;
  std::unique_ptr<FakeBubbleVisual> current;
  std::unique_ptr<FakeBubbleVisual> next;
  std::vector<std::string> calls;
  GPoint position;
  bool visible = false;

 private:
  double throwLeft_ = -1.0;
};

class FakeTryLeftVisual : public GTryLeftVisual {
 public:
  bool CreateFont(int n) override {
    value = maxValue = n;
    ++fontsMade;
    return true;
  }
  void SetValue(int n) override {
    value = n % 10;
    ++setValues;
  }
  void Show() override { visible = true; }
  void Hide() override {
    value = -1;
    visible = false;
  }
  void SetPosition(double px, double py) override {
    x = px;
    y = py;
  }
  void AddToScene() override { inScene = true; }
  void RemoveFromScene() override { inScene = false; }
  void Update(double dt) override { ++updates; }

  int fontsMade = 0;
  int setValues = 0;
  int updates = 0;
  bool visible = true;
  bool inScene = false;
  double x = 0.0, y = 0.0;
};

class FakeScoreVisual : public GScoreVisual {
 public:
  explicit FakeScoreVisual(bool s) : sniper(s) {}
  void CreateFont() override { ++fontsMade; }
  void SetValue(int v) override { values.push_back(v); }
  void SetPosition(double px, double py) override {
    x = px;
    y = py;
  }
  void AddToScene() override { inScene = true; }

  bool sniper;
  int fontsMade = 0;
  std::vector<int> values;
  double x = 0.0, y = 0.0;
  bool inScene = false;
};

class FakePathPreview : public GPathPreviewVisual {
 public:
  // Counts itself in *live while it exists (addresses of freed and new
  // previews may repeat, counts do not).
  FakePathPreview(int serial, int* live) : id(serial), liveCount(live) { ++*liveCount; }
  ~FakePathPreview() override { --*liveCount; }
  FakePathPreview(const FakePathPreview&) = delete;
  FakePathPreview& operator=(const FakePathPreview&) = delete;

  void Create(GPhysicalSpace* p, double px, double py) override {
    physics = p;
    originX = px;
    originY = py;
    ++creates;
  }
  void SetActive(bool on) override { firstLegOnly = on; }
  void SetOrigin(double px, double py) override {
    originX = px;
    originY = py;
  }
  void SetTarget(double px, double py) override {
    targetX = px;
    targetY = py;
  }
  void AttachToScene() override { attached = true; }

  const int id;  // 1 for the first made by its factory, 2 for the next...
  int* const liveCount;
  GPhysicalSpace* physics = nullptr;
  int creates = 0;
  bool firstLegOnly = false;
  bool attached = false;
  double originX = 0.0, originY = 0.0, targetX = 0.0, targetY = 0.0;
};

class FakeHint : public GHint {
 public:
  std::string modelFile;
  bool modelsLoaded = false;
};

class FakeVisualFactory : public GVisualFactory {
 public:
  GBubbleVisual* NewBubbleVisual(int kind) override {
    if (kind < 0 || kind > 11) return nullptr;
    ++bubblesMade[kind];
    return new FakeBubbleVisual(this, kind);
  }
  GGunVisual* NewGunVisual() override {
    lastGun = new FakeGunVisual(this);
    return lastGun;
  }
  GTryLeftVisual* NewTryLeftVisual() override {
    lastTryLeft = new FakeTryLeftVisual;
    return lastTryLeft;
  }
  GScoreVisual* NewScoreVisual(bool sniper) override {
    lastScore = new FakeScoreVisual(sniper);
    return lastScore;
  }
  GPathPreviewVisual* NewPathPreview() override {
    lastPreview = new FakePathPreview(++previewsMade, &previewsLive);
    return lastPreview;
  }
  GHint* NewHint() override { return new FakeHint; }
  bool LoadHintModels(GHint* hint, const std::string& file) override {
    auto* h = static_cast<FakeHint*>(hint);
    h->modelFile = file;
    h->modelsLoaded = !failHintModels;
    return !failHintModels;
  }

  // Ends every running bubble animation now.
  void FinishAll() {
    for (FakeBubbleVisual* v : live) v->Finish();
  }

  Pace pace = Pace::kInstant;
  bool failHintModels = false;
  int bubblesMade[12] = {};
  std::vector<FakeBubbleVisual*> live;  // bubble visuals not yet deleted
  // The last made of each (owned by whoever asked for them).
  FakeGunVisual* lastGun = nullptr;
  FakeTryLeftVisual* lastTryLeft = nullptr;
  FakeScoreVisual* lastScore = nullptr;
  FakePathPreview* lastPreview = nullptr;
  int previewsMade = 0;  // path previews made so far
  int previewsLive = 0;  // of those, not yet deleted
};

inline FakeBubbleVisual::FakeBubbleVisual(FakeVisualFactory* f, int vc) : factory(f), visualClass(vc) {
  if (factory) factory->live.push_back(this);
}

inline FakeBubbleVisual::~FakeBubbleVisual() {
  if (!factory) return;
  auto& l = factory->live;
  for (size_t i = 0; i < l.size(); ++i) {
    if (l[i] == this) {
      l.erase(l.begin() + static_cast<long>(i));
      break;
    }
  }
}

inline void FakeBubbleVisual::Update(double dt) {
  ++updates;
  if (remaining_ < 0.0) return;
  if (!factory || factory->pace == Pace::kInstant) {
    Finish();
    return;
  }
  remaining_ -= dt;
  if (remaining_ <= 0.0) Finish();
}

inline void FakeGunVisual::Create() {
  // The gun's own bubble visuals are not field visuals: keep them out of
  // the factory's live list.
  current.reset(new FakeBubbleVisual(nullptr, 0));
  next.reset(new FakeBubbleVisual(nullptr, 0));
  current->Create(-1, nullptr);
  next->Create(-1, nullptr);
  visible = false;
  calls.push_back("Create");
}

inline void FakeGunVisual::Update(double dt) {
  // Like the real gun, a hidden gun does not animate.
  if (!visible || throwLeft_ < 0.0) return;
  if (!factory || factory->pace == Pace::kInstant) {
    throwLeft_ = 0.0;
  } else {
    throwLeft_ -= dt;
  }
  if (throwLeft_ <= 0.0) {
    throwLeft_ = -1.0;
    state = kThrowEnded;
  }
}

class FakeLineIndicator : public GLineIndicatorHooks {
 public:
  void SetShown(bool s) override { shown = s; }
  void SetValue(double v) override {
    values.push_back(v);
    value = v;
  }
  bool shown = false;
  double value = -1.0;
  std::vector<double> values;
};

class FakeTurtle : public GTurtleHooks {
 public:
  void Leave() override { calls.push_back("Leave"); }
  void Dance() override { calls.push_back("Dance"); }
  void Regret() override { calls.push_back("Regret"); }
  void Say(int phrase) override { phrases.push_back(phrase); }
  bool SetState(int s) override {
    if (s == state) return false;
    state = s;
    return true;
  }
  bool IsLeaving() override { return leaving; }
  bool IsDancing() override { return dancing; }
  bool IsRegretting() override { return regretting; }
  void SetArcLayout(bool a) override { arcLayout = a; }

  std::vector<std::string> calls;
  std::vector<int> phrases;
  int state = 0;
  bool leaving = false, dancing = false, regretting = false, arcLayout = false;
};

class FakeScene : public GSceneHooks {
 public:
  void SetGame(GGame* g) override { game = g; }
  bool IsFogShown() override { return fogShown; }
  void StartLevel(GGame* g, int w, int h, bool arcade) override {
    calls.push_back("StartLevel " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(arcade));
  }
  void DetachAll() override {
    ++detachAlls;
    calls.push_back("DetachAll");
  }
  // Captions: by default a caption's time has run out at once (a caption
  // shown by ShowCaption is gone at the next question, a held one goes with
  // FadeCaption); with captionsStay set they stay until ExpireCaption.
  void ShowCaption(const char* text, int duration, int sizeMode) override {
    if (captionShown) return;
    captions.push_back(text);
    captionShown = captionsStay;
    captionHeld = false;
  }
  void ShowCaptionNow(const char* text, int sizeMode) override {
    captions.push_back(text);
    captionShown = true;
    captionHeld = true;
  }
  bool IsCaptionShown() override { return captionShown; }
  bool IsCaptionHeld() override { return captionHeld; }
  void FadeCaption() override {
    ++fades;
    if (!captionsStay) captionShown = false;
    captionHeld = false;
  }
  // The caption's time has run out and it has faded away.
  void ExpireCaption() {
    captionShown = false;
    captionHeld = false;
  }
  void ShowTime(bool show, int ms) override {
    timeShown = show;
    timeMs = ms;
  }
  void SetMaxLevelLines(int lines) override { maxLevelLines = lines; }
  void SetFishCount(int n) override { fishCount = n; }
  void AddBonusIcon(int kind, int colour) override { icons.emplace_back(kind, colour); }
  void RemoveBonusIcon(int kind) override { removedIcons.push_back(kind); }
  void ClearBonusIcons() override { ++iconClears; }
  void DeleteBonusIcons() override { ++iconDeletes; }
  void DisturbWater(double x, double y, double strength) override {
    water.push_back({x, y, strength});
  }
  GLineIndicatorHooks* GetLineIndicator() override { return hasLineIndicator ? &lineIndicator : nullptr; }
  GTurtleHooks* GetTurtle() override { return hasTurtle ? &turtle : nullptr; }

  struct Ripple {
    double x, y, strength;
  };
  GGame* game = nullptr;
  bool fogShown = false;
  bool captionsStay = false;
  bool captionShown = false;
  bool captionHeld = false;
  int fades = 0;
  bool timeShown = false;
  int timeMs = 0;
  int maxLevelLines = 0;
  int fishCount = 0;
  int detachAlls = 0;
  int iconClears = 0;
  int iconDeletes = 0;
  std::vector<std::string> calls;
  std::vector<std::string> captions;
  std::vector<std::pair<int, int>> icons;  // (kind, colour)
  std::vector<int> removedIcons;
  std::vector<Ripple> water;
  bool hasLineIndicator = true;
  bool hasTurtle = true;
  FakeLineIndicator lineIndicator;
  FakeTurtle turtle;
};

class FakeSound : public GSoundOutput {
 public:
  void Play(int id, bool loop) override {
    played.push_back(id);
    if (loop) ++loops;
  }
  std::vector<int> played;
  int loops = 0;
};

class FakeMusic : public GMusicOutput {
 public:
  void Play(int piece) override {
    calls.push_back("Play " + std::to_string(piece));
    playing = true;
    current = piece;
  }
  void Stop() override {
    calls.push_back("Stop");
    playing = false;
  }
  bool IsPlaying() override { return playing; }
  std::vector<std::string> calls;
  bool playing = false;
  int current = -1;
};

class FakeShell : public GShellHooks {
 public:
  FakeShell() { options["iMusic"] = 1; }
  void ShowScreen(int id) override {
    screens.push_back(id);
    log.push_back("screen " + std::to_string(id));
  }
  bool IsScreenOpen() override { return screenOpen; }
  void SetFrameInterval(double ms, bool idleWait) override { frameIntervals.emplace_back(ms, idleWait); }
  int GetOption(const char* name) override {
    auto it = options.find(name);
    return it == options.end() ? 0 : it->second;
  }
  void SetOption(const char* name, int value) override {
    options[name] = value;
    log.push_back(std::string(name) + "=" + std::to_string(value));
  }
  void SetBonusInfo(const std::string& list, int index) override {
    bonusInfo = list;
    bonusInfoIndex = index;
  }
  std::vector<int> screens;
  std::vector<std::string> log;  // screens asked for and options set, in order
  bool screenOpen = false;
  std::vector<std::pair<double, bool>> frameIntervals;
  std::map<std::string, int> options;
  std::string bonusInfo;
  int bonusInfoIndex = 0;
};

// The grid's bonus effects, recorded. ExplodeTimerBomb answers `accept`.
class FakeGridEffects : public GGridEffects {
 public:
  void SetNumLinesToRemove(int n) override { calls.push_back("SetNumLinesToRemove " + std::to_string(n)); }
  void DestroyColor(GBubble* bonus) override {
    calls.push_back("DestroyColor");
    last = bonus;
  }
  void ExplodeBombs(GBubble* bonus) override {
    calls.push_back("ExplodeBombs");
    last = bonus;
  }
  bool ExplodeTimerBomb(GBubble* bomb) override {
    calls.push_back(accept ? "ExplodeTimerBomb accepted" : "ExplodeTimerBomb refused");
    last = bomb;
    return accept;
  }
  bool accept = true;
  GBubble* last = nullptr;
  std::vector<std::string> calls;
};

// The game as the field objects see it, recorded.
class FakeFieldOwner : public GFieldOwner {
 public:
  GGrid* GetGrid() override { return grid; }
  GGridEffects* GetGridEffects() override { return effects; }
  GLevelConfig* GetLevelConfig() override { return config; }
  int GetIState() override { return iState; }
  int GetMaxLevelLines() override { return maxLevelLines; }
  void SetMultiplyScore(int coeff, int turns) override {
    calls.push_back("SetMultiplyScore " + std::to_string(coeff) + " " + std::to_string(turns));
  }
  void SetShowPath(int turns) override { calls.push_back("SetShowPath " + std::to_string(turns)); }
  void SetFinishLevel() override { calls.push_back("SetFinishLevel"); }
  void ActivateTurtle(int colour) override { calls.push_back("ActivateTurtle " + std::to_string(colour)); }
  bool RefreshColorList() override {
    calls.push_back("RefreshColorList");
    return refreshAnswer;
  }
  void AddScoreForBanged(GBubble* b) override {
    ++banged;
    calls.push_back("AddScoreForBanged");
  }
  void AddScoreForFallen(GBubble* b) override {
    ++fallen;
    calls.push_back("AddScoreForFallen");
  }

  GGrid* grid = nullptr;
  GGridEffects* effects = nullptr;
  GLevelConfig* config = nullptr;
  int iState = 0;
  int maxLevelLines = -1;
  bool refreshAnswer = true;
  int banged = 0;
  int fallen = 0;
  std::vector<std::string> calls;
};

// Installs every fake for the life of the object and resets the rules'
// process-wide values (demo flag, music track, drop count, physics
// factors, game random stream).
class RulesFakes {
 public:
  explicit RulesFakes(Pace pace = Pace::kInstant, uint32_t seed = 1) {
    factory.pace = pace;
    gSceneHooks = &scene;
    gVisualFactory = &factory;
    gSoundOutput = &sound;
    gMusicOutput = &music;
    gShellHooks = &shell;
    gDemoActive = false;
    gCurrentMusic = 0;
    SetFallingBubbleCount(0);
    ResetPhysicalFactors();
    GameRandom().Seed(seed);
  }
  ~RulesFakes() {
    gSceneHooks = nullptr;
    gVisualFactory = nullptr;
    gSoundOutput = nullptr;
    gMusicOutput = nullptr;
    gShellHooks = nullptr;
    gDemoActive = false;
    gCurrentMusic = 0;
  }
  RulesFakes(const RulesFakes&) = delete;
  RulesFakes& operator=(const RulesFakes&) = delete;

  FakeVisualFactory factory;
  FakeScene scene;
  FakeSound sound;
  FakeMusic music;
  FakeShell shell;
};

}  // namespace rules_fakes

// soak: the whole game (English edition) with a player of its own: the menu
// over the demo, then games of both kinds through the real shell, the demo
// player aiming every shot of the player's games, the screens clicked as a
// player would click them. A test tool; scripts/soak.sh runs it for a time
// and watches its memory.
//
//   soak [SEED]
//
// Runs until the system asks it to quit (SIGTERM), then closes as the game
// does. Prints a line for every screen opened, every level ended and every
// name typed into the hi-score table:
//   t=SECONDS screen NAME | level won|lost KIND LEVEL SCORE | hiscore NAME
//   | alive FRAMES
// and at the end one line of totals:
//   soak screens S levels won W lost L games G saves V continued C
//   hiscores H topten T options O
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>
#include <typeinfo>

#include "foundation/orandom.h"
#include "game/rules/ggame.h"
#include "game/rules/ggrid.h"
#include "game/rules/ggun.h"
#include "game/shell/gglobals.h"
#include "game/shell/gscreens.h"
#include "game/shell/omainwindow.h"
#include "gui/o3dedit.h"
#include "gui/o3dslider.h"
#include "platform/oplatform.h"
#include "platform/sdl/osdlevents.h"

namespace {

constexpr int kKeyEsc = 0x1B;
constexpr int kKeyEnter = 0x0D;
// The share of levels (in percent) played badly, so that levels are lost and
// games end in the hi-score entry.
constexpr int kPoorShare = 45;

// Its own random stream, apart from the game's.
class Dice {
 public:
  explicit Dice(uint32_t seed) : s_(seed ? seed : 1) {}
  uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  uint32_t s_;
};

struct Totals {
  int screens = 0, won = 0, lost = 0, games = 0, saves = 0, continued = 0, hiscores = 0, topTen = 0, options = 0;
};

class SoakPlayer : public platform::EventSource {
 public:
  SoakPlayer(platform::EventSource& system, uint32_t seed) : system_(system), dice_(seed) {}

  bool Poll(platform::Event* out) override {
    if (system_.Poll(out)) return true;
    const double now = platform::HighResMilliseconds();
    if (start_ < 0.0) start_ = lastBeat_ = now;
    ++polls_;
    if (now - lastBeat_ >= 5000.0) {
      lastBeat_ = now;
      Say("alive " + std::to_string(polls_));
    }
    Watch();
    if (now < nextStep_) return false;
    nextStep_ = now + 120.0 + dice_.Below(200);
    return Step(out);
  }
  bool WaitForInput(int timeoutMs) override { return system_.WaitForInput(timeoutMs); }

  void PrintTotals() const {
    std::printf(
        "soak screens %d levels won %d lost %d games %d saves %d continued %d hiscores %d topten %d options %d\n",
        totals_.screens, totals_.won, totals_.lost, totals_.games, totals_.saves, totals_.continued, totals_.hiscores,
        totals_.topTen, totals_.options);
    std::fflush(stdout);
  }

 private:
  void Say(const std::string& what) {
    std::printf("t=%.0f %s\n", (platform::HighResMilliseconds() - start_) / 1000.0, what.c_str());
    std::fflush(stdout);
  }

  // Notes screens and level ends as they happen.
  void Watch() {
    if (gCurrentScreen != lastScreen_) {
      lastScreen_ = gCurrentScreen;
      screenDone_ = false;
      if (gCurrentScreen) {
        ++totals_.screens;
        const char* name = typeid(*gCurrentScreen).name();
        while (*name >= '0' && *name <= '9') ++name;
        Say(std::string("screen ") + name);
      }
    }
    GGame* game = gMainWindow.m_game;
    if (game != lastGame_) {
      lastGame_ = game;
      if (game && game->GetIState() != GGame::kDemo) ++totals_.games;
      NewLevelPlayer();
    }
    const int state = game ? game->GameState : -1;
    if (game && game->GetIState() != GGame::kDemo && state != lastState_ &&
        (state == GGame::kWon || state == GGame::kLost)) {
      (state == GGame::kWon ? totals_.won : totals_.lost)++;
      Say(std::string("level ") + (state == GGame::kWon ? "won " : "lost ") + std::to_string(game->GetKind()) +
          " " + std::to_string(game->LevelNumber) + " " + std::to_string(game->GetScore()));
      NewLevelPlayer();
    }
    lastState_ = state;
  }

  void NewLevelPlayer() { poorPlayer_ = dice_.Chance(kPoorShare); }

  // A point ten cells from the gun in the direction of the demo player's
  // angle i.
  static GPoint Aim(GGame* game, int i) {
    const double a = GGame::DemoAngles()[static_cast<size_t>(i)];
    const GPoint g = game->gun->position;
    return GPoint(g.x - std::cos(a) * 10.0 * GridDistance, g.y - std::sin(a) * 10.0 * GridDistance);
  }

  // The demo player's trial flights, the angle whose landing cell joins the
  // smallest group taken.
  static GPoint PoorTarget(GGame* game) {
    GPoint worst = Aim(game, 0);
    size_t worstSize = SIZE_MAX;
    game->TryDemoAngles(GGame::DemoAngles(), [&](const GPoint& p, size_t size) {
      if (size < worstSize) {
        worstSize = size;
        worst = p;
      }
    });
    return worst;
  }

  // A key pressed and let go: its events wait in the queue.
  void Press(int vk, int ch = 0) {
    platform::Event e;
    e.kind = platform::EventKind::KeyDown;
    e.vk = vk;
    queued_.push_back(e);
    if (ch) {
      platform::Event c;
      c.kind = platform::EventKind::Char;
      c.ch = ch;
      queued_.push_back(c);
    }
    e.kind = platform::EventKind::KeyUp;
    queued_.push_back(e);
  }

  // A name typed key by key into the hi-score entry, then Enter.
  void TypeName() {
    static const char* const kNames[] = {"Soak", "Ann", "Bob Lee", "Zed", "Mia 2"};
    const std::string name = dice_.Chance(15) ? "" : kNames[dice_.Below(5)];
    for (char c : name) {
      const int vk = c == ' ' ? 0x20 : (c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      Press(vk, c);
    }
    Press(kKeyEnter);
    Say("hiscore " + (name.empty() ? std::string("(none)") : name));
  }

  void Click(GInterface* screen, OControl* control) {
    if (!control) return;
    bool handled = true;
    screen->OnChildClick(control, 1, &handled);
  }

  // One step of the player: a click on the open screen, or a move in play.
  bool Step(platform::Event* out) {
    if (!queued_.empty()) {
      *out = queued_.front();
      queued_.pop_front();
      return true;
    }
    if (GInterface* screen = gCurrentScreen) {
      if (screen->GetScreenState() != 2) return false;
      return OnScreen(screen, out);
    }
    GGame* game = gMainWindow.m_game;
    if (!game || !gAssetsLoaded) return false;
    // A demo without a menu over it (the top ten closed into it): a click
    // ends it, as a player's would.
    if (game->GetIState() == GGame::kDemo || game->GetIState() == GGame::kPaused || game->GameState == GGame::kGameOver ||
        game->GameState == GGame::kLevelEnd) {
      out->kind = platform::EventKind::ButtonUp;
      out->button = 1;
      out->x = 512;
      out->y = 400;
      return true;
    }
    // Now and then the menu (which saves the game) or a pause.
    if (dice_.Below(1000) < 3) {
      ++totals_.saves;
      Press(kKeyEsc);
      return false;
    }
    if (dice_.Below(1000) < 3 && game->GetKind() == 1) {
      Press(19);  // pause
      return false;
    }
    if (game->GameState == GGame::kAim && game->gun->IsReady()) {
      // The demo player's aim, a few wild shots from the good player, and
      // from the poor one most shots where they join the fewest bubbles of
      // their colour, so that the level is lost.
      const GPoint t = poorPlayer_ && dice_.Chance(85) ? PoorTarget(game)
                       : dice_.Chance(10)              ? Aim(game, dice_.Below(static_cast<int>(GGame::DemoAngles().size())))
                                                       : game->ChooseDemoTarget();
      game->Shoot(t.x, t.y, true);
    }
    return false;
  }

  bool OnScreen(GInterface* screen, platform::Event* out) {
    if (auto* s = dynamic_cast<GMenuWnd*>(screen)) {
      const int r = dice_.Below(100);
      if (s->continueButton && r < 35) return ++totals_.continued, Click(s, s->continueButton), false;
      if (r < 75) return Click(s, s->playButton), false;
      if (r < 85) return Click(s, s->optionsButton), false;
      if (r < 93) return Click(s, s->topTenButton), false;
      return Click(s, s->helpButton), false;
    }
    if (auto* s = dynamic_cast<GQuitTheGameWnd*>(screen)) return Click(s, s->noButton), false;
    if (auto* s = dynamic_cast<GContinueWnd*>(screen)) {
      const bool yes = dice_.Chance(60);
      if (yes) ++totals_.continued;
      return Click(s, yes ? s->yesButton : s->noButton), false;
    }
    if (auto* s = dynamic_cast<GPickGameWnd*>(screen)) {
      kind_ = 1 - kind_;
      return Click(s, kind_ == 0 ? s->strategyButton : s->arcadeButton), false;
    }
    if (auto* s = dynamic_cast<GTutorialWnd*>(screen)) return Click(s, s->okButton), false;
    if (auto* s = dynamic_cast<GHelpWnd*>(screen)) {
      if (helpPages_++ % 3 == 2) return Click(s, s->okButton), false;
      return Click(s, dice_.Chance(50) ? s->bonusesButton : s->helpButton), false;
    }
    if (auto* s = dynamic_cast<GHistoryWnd*>(screen))
      return Click(s, s->nextButton && dice_.Chance(50) ? s->nextButton : s->skipButton), false;
    if (auto* s = dynamic_cast<GFinalOkWnd*>(screen))
      return Click(s, dice_.Chance(25) && s->tryAgainButton ? s->tryAgainButton : s->menuButton), false;
    if (auto* s = dynamic_cast<GBonusInfoWnd*>(screen)) {
      if (s->checkbox && dice_.Chance(10)) Click(s, s->checkbox);
      return Click(s, s->okButton), false;
    }
    if (dynamic_cast<GHiScoreWnd*>(screen)) {
      if (!screenDone_) {
        screenDone_ = true;
        ++totals_.hiscores;
        TypeName();
      }
      return false;
    }
    if (auto* s = dynamic_cast<GTop10Wnd*>(screen)) {
      // The table is read for a moment before it is closed.
      if (!screenDone_) {
        screenDone_ = true;
        ++totals_.topTen;
        lookUntil_ = platform::HighResMilliseconds() + 1500.0;
      }
      if (platform::HighResMilliseconds() < lookUntil_) return false;
      return Click(s, s->okButton), false;
    }
    if (auto* s = dynamic_cast<GMapWnd*>(screen)) return Click(s, s->startButton), false;
    if (auto* s = dynamic_cast<GOptionsWnd*>(screen)) {
      if (optionSteps_ < 3) {
        ++optionSteps_;
        switch (dice_.Below(5)) {
          case 0: Click(s, s->musicBox); break;
          case 1: Click(s, s->soundBox); break;
          case 2: Click(s, s->hintsBox); break;
          case 3: if (s->musicSlider) s->musicSlider->SetValue(dice_.Below(101) / 100.0f); break;
          default: if (s->soundSlider) s->soundSlider->SetValue(dice_.Below(101) / 100.0f); break;
        }
        return false;
      }
      optionSteps_ = 0;
      ++totals_.options;
      return Click(s, dice_.Chance(70) ? s->okButton : s->backButton), false;
    }
    if (auto* s = dynamic_cast<GIntroWnd*>(screen)) {
      if (gAssetsLoaded && s->startButton) Click(s, s->startButton);
      return false;
    }
    if (dynamic_cast<GLogoWnd*>(screen)) return false;
    // A screen without a plan of its own: Enter.
    Press(kKeyEnter);
    return false;
  }

  platform::EventSource& system_;
  Dice dice_;
  Totals totals_;
  double start_ = -1.0, lastBeat_ = 0.0, nextStep_ = 0.0, lookUntil_ = 0.0;
  long polls_ = 0;
  GInterface* lastScreen_ = nullptr;
  GGame* lastGame_ = nullptr;
  int lastState_ = -1;
  int kind_ = 1;
  int helpPages_ = 0;
  int optionSteps_ = 0;
  bool poorPlayer_ = false;
  std::deque<platform::Event> queued_;
  // The open screen has been typed into or counted (it stays open for
  // several steps).
  bool screenDone_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const uint32_t seed = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1;
  SoakPlayer player(platform::SystemEvents(), seed);
  const int status = RunGame(player);
  player.PrintTotals();
  return status;
}

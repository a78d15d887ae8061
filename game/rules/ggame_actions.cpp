// GGame: choosing bubbles, shooting, the demo player, the score, input,
// pausing, and starting games, levels and demo games.
#include <algorithm>
#include <cmath>

#include "foundation/olog.h"
#include "foundation/orandom.h"
#include "game/rules/gbubble.h"
#include "game/rules/ggame.h"
#include "game/rules/ggrid.h"
#include "game/rules/ggun.h"
#include "game/rules/glevelconfig.h"
#include "game/rules/gsounds.h"
#include "game/rules/gtryleft.h"

// ---- choices -------------------------------------------------------------------------

int GGame::ChooseBubbleKind() {
  const std::vector<int>& order = grid->shootOrderBonuses;
  const int at = shoot_order_bonus_index++;
  if (at >= 0 && at < static_cast<int>(order.size())) return order[static_cast<size_t>(at)];
  const int c = ColourIndex();
  // The prescribed bonuses above are served first, one per call by a rising index. After that, a
  // draw in 0..1000 at or above the level's ".bonus_coeff" gives a plain bubble (kind 0).
  if (RandomInRange(0, 1000) >= levelLink.LevelInt(".bonus_coeff", 0)) return 0;
  // Negative weights (sniper mode's double score) take no part.
  const int weights[9] = {EntryAt(remove_lines_coeffs, c), DoubleScoreBonusCoeff, EntryAt(finish_level_coeffs, c),
                          ShowPathBonusCoeff, timer_bomb_coeff, destroy_color_coeff, turtle_coeff,
                          repaint_coeff, superman_coeff};
  // Bonus kinds matched to the weights above, position by position; note that the turtle (9) comes
  // before repaint (8).
  static const int kKinds[9] = {1, 2, 3, 4, 5, 6, 9, 8, 10};
  long sum = 0;
  for (int w : weights) sum += std::max(w, 0);
  // Roulette draw over the cumulative weights. With weights 10, 0, 5 and the rest 0, a draw of 12
  // passes the bounds 10 and 10 and stops at 15, giving kKinds[2] = 3. When every weight is zero
  // or negative, no bound exceeds a non-negative draw, so the result is 0.
  const int r = RandomInRange(0, static_cast<int>(std::min<long>(sum, 0x7FFFFFFE)));
  long bound = 0;
  for (int k = 0; k < 9; ++k) {
    bound += std::max(weights[k], 0);
    if (bound > r) return kKinds[k];
  }
  return 0;
}

int GGame::ChooseBubbleColor(int bonusKind, const std::deque<int>* list) {
  // Prescribed colours come first, like ChooseBubbleKind's bonuses. The index keeps rising past
  // the end of the order.
  const std::vector<int>& order = grid->shootOrderColors;
  const int at = shoot_order_color_index++;
  if (at >= 0 && at < static_cast<int>(order.size())) return order[static_cast<size_t>(at)];
  // A superman bonus always carries the any-colour bubble, whatever the lists hold.
  if (bonusKind == kBonusSuperman) return kColorAny;
  const std::deque<int>& from = (list && !list->empty()) ? *list : color_list;
  if (from.empty()) return kColorAny;
  const int n = static_cast<int>(from.size());
  // Black and white weights are indexed by the size of the list actually drawn from, which may be
  // the field's colours rather than color_list.
  const int black = EntryAt(black_coeffs, n - 1);
  const int white = EntryAt(white_coeffs, n - 1);
  // Only a plain bubble can turn black or any-colour; a bonus bubble always gets a real colour.
  if (bonusKind == 0 && RandomInRange(0, 1000) < levelLink.LevelInt(".black_white_coeff", 0)) {
    // Weights from the level file may be huge: their sum must not overflow.
    const long long weights = static_cast<long long>(black) + white;
    const int r = RandomInRange(0, static_cast<int>(std::min<long long>(std::max<long long>(weights, 0), 0x7FFFFFFE)));
    // A draw up to `black` gives black, and a higher one gives any-colour. For example, black 30
    // and white 70 draw in 0..100, so 0..30 is black.
    return r > black ? kColorAny : kColorBlack;
  }
  // Otherwise each colour of the chosen list is equally likely.
  return from[static_cast<size_t>(ORand() % n)];
}

void GGame::ChoosePair(int* colour, int* bonus, const std::deque<int>* list) {
  *bonus = ChooseBubbleKind();
  *colour = ChooseBubbleColor(*bonus, list);
}

bool GGame::ColourInPlay(int colour) const {
  // Special colours never run out, so they never force a replacement in RefreshColorList.
  if (colour == kColorAny || colour == kColorBlack) return true;
  return std::find(new_color_list.begin(), new_color_list.end(), colour) != new_color_list.end();
}

void GGame::CollectNewColours() {
  new_color_list.clear();
  grid->CollectColors(&new_color_list);
  // The bubble in flight is not yet in the grid, but its colour is still in play.
  if (flyBubble) {
    const int c = flyBubble->GetColor();
    if (c != kColorAny && c != kColorBlack &&
        std::find(new_color_list.begin(), new_color_list.end(), c) == new_color_list.end())
      new_color_list.push_back(c);
  }
  // Only the counts are compared, so one colour traded for another leaves the flag as it was.
  if (new_color_list.size() != color_list.size()) is_color_removed = true;
}

// ---- shooting ---------------------------------------------------------------------------

void GGame::Shoot(double x, double y, bool fromClick) {
  // Shots are refused during the intro, outside play and demo, and while the grid's rows are still
  // appearing.
  if (GameState == kIntro || (i_state != kPlay && i_state != kDemo) || grid->GetState() == GGrid::kAppear)
    return;
  if (grid->HasShootOrder()) {
    // A prescribed shot: only while aiming (a click in flight must not
    // take the flying bubble away), and only inside the hint's rectangle.
    if (GameState != kAim) return;
    GHint* hint = grid->GetShootOrder();
    if (!hint) return;
    const bool inside = x > hint->m_pos_x - hint->m_width / 2 && x < hint->m_pos_x + hint->m_width / 2 &&
                        y > hint->m_pos_y - hint->m_height / 2 && y < hint->m_pos_y + hint->m_height / 2;
    if (!inside) return;
    // The hint is used up once the click falls inside it, even when it names no target below.
    ++grid->hintIndex;
    // A hint with a negative target coordinate advances the order but fires nothing.
    if (hint->m_target_pos[0] < 0.0f || hint->m_target_pos[1] < 0.0f) return;
  } else if (GameState != kAim || !gun->IsReady() || input_latch >= 0) {
    return;
  }
  // In a demo only the demo player's own calls, which pass fromClick false, may shoot.
  if (fromClick && i_state == kDemo) return;
  DropFlyingBubble();
  // A gun still recharging is stepped on, so the loaded bubble exists before it is taken.
  if (gun->IsRecharging()) {
    gun->AdvanceVisual();
    gun->Update(10.0);
  }
  flyBubble = gun->CreateLoadedBubble();
  physics->SetShot(flyBubble);
  physics->Shoot(x, y, 1.0);
  gun->HideLoaded();
  if (GBubbleVisual* v = flyBubble->GetVisual()) v->m_rolling = true;
  SetPathShown(false);
  SetGameState(kFlight);
  // In sniper mode the score counts shots instead of points.
  if (is_sniper_mode) score.SetValue(score.GetValue() + 1);
}

void GGame::TickAim() {
  if (i_state == kDemo) {
    if (!gun->IsReady()) return;
    // Counting, with the gun ready: a target is picked at 0, 10, 20, 30 and 40, each pick adding
    // an extra step. The frame reaching 40 picks once more, moves to 41 and shoots that same
    // frame, then starts over at 0.
    if (demo_counter % 10 == 0) {
      demo_target = ChooseDemoTarget();
      path->SetTarget(demo_target.x, demo_target.y);
      ++demo_counter;
      SetPathShown(true);
    }
    if (demo_counter < 40) {
      ++demo_counter;
    } else if (demo_counter > 40) {
      Shoot(demo_target.x, demo_target.y, false);
      demo_counter = 0;
    }
    return;
  }
  // Outside demos the path is kept active only while a superman bonus is loaded.
  path->SetActive(gun->current_bonus == kBonusSuperman);
}

const std::vector<double>& GGame::DemoAngles() {
  static const std::vector<double> angles = [] {
    // 36 to 141 degrees in steps of 3, each from its index (adding the step
    // up in floats reaches a 37th just below 144).
    std::vector<double> list;
    for (int i = 0; i < 36; ++i) list.push_back(0.6283185482025146 + i * 0.05235987901687622);
    return list;
  }();
  return angles;
}

GPoint GGame::ChooseDemoTarget() {
  std::vector<double> order = DemoAngles();
  // The angles are shuffled, and the strict comparison keeps the first of equally good ones, so
  // ties go to a random angle. When no angle lands, the default-constructed point is returned.
  for (int i = static_cast<int>(order.size()) - 1; i > 0; --i) std::swap(order[i], order[ORand() % (i + 1)]);
  GPoint best;
  size_t bestSize = 0;
  TryDemoAngles(order, [&](const GPoint& p, size_t size) {
    if (size > bestSize) {
      bestSize = size;
      best = p;
    }
  });
  return best;
}

void GGame::TryDemoAngles(const std::vector<double>& angles,
                          const std::function<void(const GPoint&, size_t)>& visit) {
  // The real shot and the physics' path state are stashed, because every trial flight overwrites
  // them; they are restored at the end.
  GBubble* held = physics->TakeShot();
  const std::vector<OVector3> savedPath = physics->path;
  const int savedNext = physics->nextPoint, savedTarget = physics->target, savedPassed = physics->passedPoints;

  GBubble* trial = gun->CreateLoadedBubble();
  physics->SetShot(trial);
  const double D = GridDistance;
  const GPoint g = gun->position;
  std::vector<int> group;
  for (double a : angles) {
    // A point ten grid distances from the gun along angle a, used as the aim.
    const GPoint p(g.x - std::cos(a) * 10.0 * D, g.y - std::sin(a) * 10.0 * D);
    // Each trial starts again from the gun.
    trial->SetPosition(g.x, g.y);
    const int cell = physics->Shoot(p.x, p.y, 1.0);
    // Landings outside the field or on an occupied cell are not candidates.
    if (!grid->IsInField(cell) || grid->cells[static_cast<size_t>(cell)]) continue;
    // The trial bubble sits in the cell only while its group is measured, so the grid is left as
    // found.
    grid->cells[static_cast<size_t>(cell)] = trial;
    group.clear();
    grid->FindGroup(cell, &group, false);
    grid->cells[static_cast<size_t>(cell)] = nullptr;
    visit(p, group.size());
  }
  trial->RemoveFromScene();
  // The trial is detached from the physics before it is deleted and the held shot is put back.
  physics->TakeShot();
  delete trial;
  physics->SetShot(held);
  physics->path = savedPath;
  physics->nextPoint = savedNext;
  physics->target = savedTarget;
  physics->passedPoints = savedPassed;
}

// ---- score ------------------------------------------------------------------------------

void GGame::AddScoreForBanged(GBubble* bubble) {
  if (!is_sniper_mode) {
    const int n = grid->GetNumDiedBubbles();
    // Points grow with the bubbles removed. For example, 6 removed at a ×2 multiplier give (6/3 +
    // 1) × 2 = 6.
    score.SetValue(static_cast<int>((n / 3.0 + 1.0) * multiply_score_coeff) + score.GetValue());
    KeepLastGameScore();
  }
  // The colour list is refreshed in sniper mode too, though no points are given.
  RefreshColorList();
}

void GGame::AddScoreForFallen(GBubble* bubble) {
  // Falling bubbles score only while a shot is being resolved.
  if (is_sniper_mode || GameState != kResolveShot) return;
  const int n = grid->GetNumBangedBubbles();
  // This pays twice the rate for popped ones: 3 at ×1 give (3/3 + 1) × 2 = 4.
  score.SetValue(static_cast<int>((n / 3.0 + 1.0) * 2 * multiply_score_coeff) + score.GetValue());
  KeepLastGameScore();
}

bool GGame::RefreshColorList() {
  CollectNewColours();
  const bool removing = grid->GetState() == GGrid::kRemove;
  // Loaded colours are swapped only while the grid is removing and some colours remain on the
  // field.
  if (!new_color_list.empty() && removing) {
    if (!ColourInPlay(gun->current_color)) {
      int colour = 0, bonus = 0;
      ChoosePair(&colour, &bonus, &new_color_list);
      gun->ReplaceCurrent(colour, bonus);
      is_color_removed = true;
    }
    // The next bubble is left alone while a shot flies.
    if (!flyBubble && !ColourInPlay(gun->next_color)) {
      int colour = 0, bonus = 0;
      ChoosePair(&colour, &bonus, &new_color_list);
      gun->ReplaceNext(colour, bonus);
      is_color_removed = true;
    }
  }
  if (is_color_removed) grid->CheckToCreate_m_colors_add_vec();
  return true;
}

// ---- bonus setters --------------------------------------------------------------------------

void GGame::SetMultiplyScore(int coeff, int turns) {
  multiply_score_coeff = coeff;
  multiply_score_turns = turns;
}

void GGame::SetShowPath(int turns) {
  show_path_bonus_turns = turns;
  SetPathShown(true);
}

void GGame::SetFinishLevel() { finish_level_bonus_activated = true; }

void GGame::ActivateTurtle(int colour) {
  // The colour is not used. The tries counter restarts, and turtle_time starts at 1.0.
  if (!tries) return;
  tries->Reset();
  turtle_time = 1.0;
}

// ---- input ---------------------------------------------------------------------------------

void GGame::OnKeyDown(int key, int flags) {
  // A caption that is shown but not held swallows the key.
  if (gSceneHooks && gSceneHooks->IsCaptionShown() && !gSceneHooks->IsCaptionHeld()) return;
  // Any key ends a demo or resumes a paused game before it is handled.
  if (i_state == kDemo)
    EndDemo();
  else if (i_state == kPaused)
    Resume();
  if (GTurtleHooks* t = SceneTurtle()) {
    switch (key) {
      case kKeyS: t->Leave(); break;
      case kKeyD: t->Dance(); break;
      case kKeyR: t->Regret(); break;
      case kKeyT: t->Say(43); break;
      default: break;
    }
  }
  // An armed latch (anything but -1) records the input as 1.
  if (input_latch != -1) input_latch = 1;
}

void GGame::OnKeyUp(int key, int flags) {
  // On release a held caption fades, while one that is not held swallows the key.
  if (gSceneHooks && gSceneHooks->IsCaptionShown()) {
    if (!gSceneHooks->IsCaptionHeld()) return;
    gSceneHooks->FadeCaption();
  }
  if (i_state == kDemo)
    EndDemo();
  else if (i_state == kPaused)
    Resume();
  if (input_latch != -1) input_latch = 1;
  if (key == kKeyPause) {
    if (i_state != kPaused) Pause();
  } else {
    SetGunVisible(true);
  }
}

void GGame::OnMouseDown(double x, double y) {
  if (gSceneHooks && gSceneHooks->IsCaptionShown() && !gSceneHooks->IsCaptionHeld()) return;
  // A click cuts the turtle's leaving short and moves straight on to the next level or the final
  // screen.
  if (GameState == kTurtleLeaves) {
    if (GTurtleHooks* t = SceneTurtle()) t->SetState(1);
    FinishTurtle();
  }
}

void GGame::OnMouseUp(double x, double y) {
  if (gSceneHooks && gSceneHooks->IsCaptionShown()) gSceneHooks->FadeCaption();
  if (i_state == kDemo)
    EndDemo();
  else if (i_state == kPaused)
    Resume();
  else if (input_latch != -1)
    input_latch = 1;
}

void GGame::Pause() {
  // Only the arcade kind (non-zero) pauses. The frame interval is slowed while paused and set back
  // in Resume.
  if (i_state == kPaused || i_state == kDemo || kind == 0) return;
  SetIState(kPaused);
  grid->SetPaused(true);
  SetGunVisible(true);
  if (gShellHooks) gShellHooks->SetFrameInterval(30.0, true);
}

void GGame::Resume() {
  if (i_state != kPaused) return;
  SetIState(kPlay);
  grid->SetPaused(false);
  if (gShellHooks) gShellHooks->SetFrameInterval(5.0, false);
}

// ---- games and levels -------------------------------------------------------------------------

int GGame::MapLevel(int n, int levels) {
  const int m = std::max(n, 0);
  if (m < levels) return m;
  // Past the end, levels cycle through h, h+1, …, 2h−1 with h = (levels−1)/2. For 10 levels, 10 →
  // 6, 12 → 4 and 15 → 7. With no levels at all the result is -1.
  const int h = (levels - 1) / 2;
  const int s = h == 0 ? 1 : h;
  const int mapped = h + m % s;
  return mapped < levels - 1 ? mapped : levels - 1;
}

void GGame::NewGame(int level, bool sniper) {
  gDemoActive = false;
  SetIState(kPlay);
  is_sniper_mode = sniper;
  score.SetSniperLook(sniper);
  score.SetValue(0);
  KeepLastGameScore();
  // The level is selected and the field size read before the grid is sized; StartLevel then fills
  // it.
  playedLevel = LevelNumber;
  Level();
  ReadFieldSize();
  grid->Init(this, &color_list, fieldW, fieldH, 9);
  if (gSceneHooks) gSceneHooks->StartLevel(this, fieldW, fieldH, kind != 0);
  StartLevel(level);
  SetGunVisible(false);
}

void GGame::StartLevel(int n) {
  // Prescribed shot orders belong to one level, so they and their indices restart here.
  grid->shootOrderColors.clear();
  grid->shootOrderBonuses.clear();
  shoot_order_color_index = shoot_order_bonus_index = 0;
  SetGameState(kStart);
  grid->ClearTurtleSpeed();
  grid->ClearBubbles();

  const int levels = config ? config->NumLevelsOf(kind) : 0;
  const int m = MapLevel(n, levels);
  // LevelNumber is set to the mapped level while ReadLevelSettings reads its keys. It is set back
  // to the requested n further down.
  LevelNumber = m;
  playedLevel = m;
  if (i_state != kDemo) {
    const char* best = kind == 0 ? "iMaxLevelStrategy" : "iMaxLevelArcade";
    // The best level reached (mapped) is kept per game kind, but not for demos.
    SetOption(best, std::max(GetOption(best), m));
  }
  if (gSceneHooks) gSceneHooks->DetachAll();
  AttachToScene();
  ReadLevelSettings();
  // A negative weight keeps the double-score bonus out of ChooseBubbleKind's draws.
  if (is_sniper_mode) DoubleScoreBonusCoeff = -1;
  SetCoefficientsForColours();
  if (tries) {
    tries->RemoveFromScene();
    // The number of tries depends on how many colours the level uses.
    tries->Init(EntryAt(try_left, ColourIndex()));
    tries->AddToScene();
  }
  DropFlyingBubble();
  FlyBubblePos = -1;
  game_over = false;
  is_ok_game = false;
  multiply_score_coeff = 1;
  multiply_score_turns = -1;
  finish_level_bonus_activated = false;
  if (gSceneHooks) gSceneHooks->DeleteBonusIcons();
  show_path_bonus_turns = -1;
  SetPathShown(false);
  path->SetActive(false);
  SetGunVisible(false);
  grid->SetArcadeMode(false, 0.0, 0.0);
  // The requested level is stored, so progression and saves count on from n while playedLevel
  // keeps the mapped one.
  LevelNumber = n;
  if (i_state != kDemo) SetOption("iLevel", n);
  is_color_removed = false;
  if (gSceneHooks) {
    if (GLineIndicatorHooks* li = gSceneHooks->GetLineIndicator()) li->SetShown(false);
  }
}

void GGame::ReadLevelSettings() {
  playedLevel = LevelNumber;
  GLevelConfig* c = Level();
  if (!c) return;
  ReadFieldSize();
  const double D = GridDistance;
  // The gun sits a quarter cell left of centre and 0.46 field heights down; a field 20 high puts
  // it 9.2 grid distances below.
  const GPoint gunAt(-D / 4.0, 0.46 * fieldH * D);
  gun->SetPosition(gunAt);
  path->SetOrigin(gunAt.x, gunAt.y);
  color_list.clear();
  new_color_list.clear();
  std::vector<int> colours;
  c->LevelIntList(".color_list", &colours);
  for (int colour : colours) {
    // The scene has no picture for other colours.
    if (colour < 0 || colour > kColorBlack) {
      gLog.Error("Level %d: colour %d is not a colour", playedLevel, colour);
      continue;
    }
    color_list.push_back(colour);
  }
  c->LevelIntList(".black_coeffs", &black_coeffs);
  c->LevelIntList(".white_coeffs", &white_coeffs);
  c->LevelIntList(".remove_lines_bonus_coeffs", &remove_lines_coeffs);
  timer_bomb_coeff = c->LevelInt(".timer_bomb_coeff", 0);
  destroy_color_coeff = c->LevelInt(".destroy_color_bonus_coeff", 0);
  explode_bombs_coeff = c->LevelInt(".explode_bombs_bonus_coeff", 0);
  turtle_coeff = c->LevelInt(".turtle_coeff", 0);
  repaint_coeff = c->LevelInt(".repaint_coeff", 0);
  superman_coeff = c->LevelInt(".superman_coeff", 0);
  if (gSceneHooks) gSceneHooks->SetFishCount(kLevelFishCount);
  lines_to_appear = c->LevelInt(".lines_to_appear", 0);
  c->LevelIntList(".finish_level_bonus_coeffs", &finish_level_coeffs);
  DoubleScoreBonusCoeff = c->LevelInt(".double_score_bonus_coeff", 0);
  ShowPathBonusCoeff = c->LevelInt(".show_path_bonus_coeff", 0);
  c->LevelIntList(".try_left", &try_left);
  c->LevelIntList(".num_add_lines", &num_add_lines);
  is_bonus_level = c->IsBonusLevel();
  // Seconds to ms, kept within an int whatever the file says.
  const int seconds = c->LevelInt(".max_level_time", 0);
  // The clamp keeps the product within an int: 2,000,000 s is 2×10⁹ ms. For example, 90 s gives
  // 90000 ms.
  level_time = std::min(std::max(seconds, -2000000), 2000000) * 1000;
  max_level_lines = c->LevelInt(".max_level_lines", -1);
  if (gSceneHooks) gSceneHooks->SetMaxLevelLines(max_level_lines);
}

void GGame::StartDemo() {
  if (i_state == kPaused) Resume();
  // Only the first demo after play saves the real game to the temporary file, so chained demos
  // cannot overwrite it.
  if (i_state != kDemo) {
    if (gSceneHooks) gSceneHooks->StartLevel(this, fieldW, fieldH, kind != 0);
    Save(TempPath().c_str());
  }
  if (gSceneHooks) gSceneHooks->DetachAll();
  score.SetValue(0);
  SetIState(kDemo);
  path->SetAimLocked(true);
  const int levels = config ? config->NumLevelsOf(kind) : 0;
  // A demo plays a random level of this game kind.
  StartLevel(levels > 0 ? ORand() % levels : 0);
  AttachToScene();
  gDemoActive = true;
}

void GGame::EndDemo() {
  SetIState(kPlay);
  if (gSceneHooks) gSceneHooks->StartLevel(this, fieldW, fieldH, kind != 0);
  path->SetAimLocked(false);
  if (gSceneHooks) gSceneHooks->DetachAll();
  // The game interrupted by the demo is restored from the temporary save.
  Load(TempPath().c_str());
  AttachToScene();
  SetGunVisible(true);
  KeepLastGameScore();
  gDemoActive = false;
}

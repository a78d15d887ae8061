// The turtle mascot beside the playfield: it idles, throws, turns aside to
// make a remark (with a sound) and turns back, dances when a level is won,
// shows regret when it is lost, and at the end of a level jumps into the
// water and swims away, leaving a wake of ripples. A small state machine
// over eight animated clips, one per state:
//
//   0 none (no clip; the next update goes to 1)   5 jump (first 80 %)
//   1 waiting (idles 3 s, then 2 or 3)            6 swimming (loops, 10 s)
//   2 waiting 2                                    7 turn-say-turn (remark at 1.3 s)
//   3 throwing                                     8 regret
//   4 dance
//
// States 2, 3, 4, 7 and 8 go back to 1 when their clip has played; the jump
// goes on to the swim, the swim ends in 0. The rules drive it through
// GTurtleHooks; its idle choices come from the cosmetic random stream, so
// they change nothing in play.
#pragma once

#include <map>

#include "game/rules/gseams.h"
#include "scene/maths/omath.h"

class OGroupModel;

class CPokkoTurtle : public GTurtleHooks {
 public:
  // The scene is poked with the wake while the turtle swims (may be null).
  explicit CPokkoTurtle(GSceneHooks* scene);
  ~CPokkoTurtle() override;
  CPokkoTurtle(const CPokkoTurtle&) = delete;
  CPokkoTurtle& operator=(const CPokkoTurtle&) = delete;

  void Update(float dtMs);
  void Draw();

  // False when s is already the state; otherwise the state starts afresh.
  bool SetState(int s) override;
  // Turns aside and makes the remark (a sound id) 1.3 s into the turn; a
  // second remark during the turn replaces the pending one.
  void Say(int soundId) override;
  void Leave() override { SetState(5); }
  void Dance() override { SetState(4); }
  void Regret() override { SetState(8); }
  bool IsLeaving() override { return state == 5 || state == 6; }
  bool IsDancing() override { return state == 4; }
  bool IsRegretting() override { return state == 8; }
  // The turtle's place beside the arcade (true) or the strategy field.
  void SetArcLayout(bool arc) override;

  int GetState() const { return state; }
  OGroupModel* GetCurrentModel() const { return current; }
  OGroupModel* GetModel(int s) const;
  const OVector3& GetPosition() const { return position; }
  const OVector3& GetOffset() const { return offset; }
  float GetTimer() const { return timer; }
  int GetRemarkSound() const { return remarkSound; }

  // The resource model of each state's clip (0 for state 0).
  static int ClipModelIndex(int s);

 private:
  void BuildModels();
  OGroupModel* CloneModel(int modelIndex);
  void PlayState(int s);
  void Swim(float dt);
  bool ClipFinished() const;

  int state;
  std::map<int, OGroupModel*> models;
  OGroupModel* current;
  OVector3 position;
  OVector3 offset;
  OVector3 swimStart;
  OVector3 swimTarget;
  float swimElapsed;
  float swimDuration;
  GSceneHooks* scene;
  float timer;
  bool arcLayout;
  int remarkSound;
  bool remarkPlayed;
};

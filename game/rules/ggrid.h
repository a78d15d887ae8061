// The playfield: a hexagonal grid of Field_W x Field_H cells, each empty or
// holding one bubble. Cell i = row * Field_W + col, row 0 at the top.
//
// The grid places arriving shots, finds groups and the bubbles that no longer
// hang, applies the bonus effects, and shows every change as a state that
// handles its work list batch by batch (GridState). Data members bear the
// names of their save keys.
#pragma once

#include <deque>
#include <vector>

#include "game/rules/gpoint.h"
#include "game/rules/gseams.h"

class GBubble;
class GHint;
class GGridLevel;
class GFieldOwner;
class OPropertySet;

// The cell pitch D of the whole system (2.1 length units unless the level
// configuration says otherwise).
extern float GridDistance;
// The global length unit.
constexpr int kLengthUnit = 1;

// Process-wide counters of the grid: frames to wait after the last row of
// new bubbles, and the lowest row last warned about.
extern int gAddLineWait;
extern int gLastLowestRow;
void ResetGridCounters();

class GGrid : public GGridEffects {
 public:
  enum State {
    kAppear = 0,
    kAddLine = 1,
    kClearOut = 2,
    kIdle = 3,
    kMove = 4,
    kRemove = 5,
    kRepaint = 6,
    kFall = 7,
    kFinished = 8,
    kRemoveTopRow = 9,
  };
  GGrid();
  virtual ~GGrid() override;
  GGrid(const GGrid&) = delete;
  GGrid& operator=(const GGrid&) = delete;

  // ---- state ticks (one per GridState) --------------------------------
  virtual void TickAppear();
  virtual void TickAddLine();
  virtual void TickClearOut();
  virtual void TickIdle();
  virtual void TickMove();
  virtual void TickRemove();
  virtual void TickRepaint();
  virtual void TickFall();
  virtual void TickFinished() {}
  // Runs the tick of the current state and, when its work is done, the
  // transition to the next. Always false.
  virtual bool Animate();

  // ---- geometry -------------------------------------------------------
  virtual GPoint GetCellPosition(int cell) const;
  // The cell (occupied or not) nearest to the point.
  virtual int CellFromPosition(double x, double y) const;
  virtual int CellCoordinate(int cell, int axis) const;
  // The neighbour of the cell along axis 0..2 by a signed step; -1 outside.
  virtual int Neighbour(int cell, int axis, int step) const;
  virtual GPoint NeighbourOffset(int axis) const;
  // Empties out, then appends each colour on the field once (13, 14 skipped).
  virtual void CollectColors(std::deque<int>* out) const;
  virtual void Save(OPropertySet& store, const char* prefix) const;
  // False (and the field untouched) when the saved size does not match the
  // size the grid was initialised with.
  virtual bool Load(OPropertySet& store, const char* prefix);
  // Calls visit(name, member) for each field saved and loaded as it is
  // (a bool, an int or a double), so that both sides list them once.
  template <class Self, class Visit>
  static void VisitPlainFields(Self& grid, Visit&& visit);
  // The superman shot meets the bubble of the cell: true lets it fly on.
  virtual bool KnockOut(int cell, GBubble* shot);

  // ---- set-up ---------------------------------------------------------
  void Init(GFieldOwner* owner, std::deque<int>* colors, int w, int h, int h0);
  void SetLevel(GGridLevel* source) { level = source; }
  void ClearBubbles();
  void AddToScene();

  // ---- cells ----------------------------------------------------------
  int GetCellCount() const { return Field_W * Field_H; }
  int GetState() const { return GridState; }
  bool IsInField(int cell) const { return cell >= 0 && cell < GetCellCount(); }
  // The bubble of a cell; outside the field a shared cell that is always empty.
  GBubble* const& CellAt(int cell) const;
  int IndexOf(const GBubble* bubble) const;
  int NearestEmptyCell(double x, double y) const;
  bool IsNeighbour(int a, int b) const;
  // The velocity of the moving field in field units per ms in arcade mode,
  // else 0: (0, arcade_speed * sqrt(3) / 2), a row's height in the time
  // arcade_speed takes for a cell pitch.
  GPoint FieldVelocity() const;

  // ---- counters -------------------------------------------------------
  int CountBubbles() const;
  bool IsEmpty() const { return CountBubbles() == 0; }
  int LowestRow() const;
  int FreeRowsBelow() const;
  bool HasFreeRows(int n) const;
  bool IsFieldClear(bool countBlack) const;

  // ---- groups, falling, bonus effects ---------------------------------
  void FloodFill(int cell, std::vector<int>* out, bool anyColor);
  void FindGroup(int cell, std::vector<int>* out, bool anyColor);
  void BackupCells();
  void RestoreCells();
  void FindFalling(std::vector<int>* out);
  bool PlaceBubble(GBubble* bubble, int cell);
  void RemoveGroup(int cell);
  void RemoveSingleBubble(int cell);
  void RepaintGroup(int cell, int color, bool keepList);
  bool ExplodeTimerBomb(GBubble* bomb) override;
  void ExplodeBombs(GBubble* bonus) override;
  void DestroyColor(GBubble* bonus) override;

  // ---- state entries ----------------------------------------------------
  void FillLevel(int lines);
  void EnterAddLine();
  void EnterClearOut();
  void EnterIdle();
  void EnterMoveDown();
  void EnterMoveUp();
  void EnterFall();
  void EnterFinished() { GridState = kFinished; }
  void EnterRemoveTopRow();
  void SetState(int s) { GridState = s; }
  bool StartAddLines(int n, std::deque<int>* colors);
  void StartRemoveLines(int n);
  void SetCoefficients(int white, int black, int remove_lines, int finish_level, int double_score,
                       int show_path, int timer_bomb, int destroy_color, int explode_bombs,
                       int turtle);

  // ---- per frame --------------------------------------------------------
  void Update(double dt);

  // ---- new bubbles ------------------------------------------------------
  GBubble* CreateBubbleForCell(int cell, int state, bool fromColorSet);
  int ChooseColor(int kind, bool fromColorSet);
  // A new bubble of a kind (0 plain .. 11 rock) with its owner; null for an
  // unknown kind.
  GBubble* MakeBubbleOfKind(int kind, int color);

  // ---- arcade -----------------------------------------------------------
  void SetArcadeMode(bool isArcade, double minSpeed, double maxSpeed);
  void AddSpeed(double delta);
  bool CanPlaceAt(int cell, int from);
  int RandomPlaceableCell(int from);
  void CheckToCreate_m_colors_add_vec();
  void UpdateLineIndicator();

  // ---- hints and shoot order --------------------------------------------
  void LoadHints();
  void DeleteHints();
  bool HasShootOrder() const;
  GHint* GetShootOrder() const;

  // ---- small accessors --------------------------------------------------
  int GetNumDiedBubbles() const { return NumDiedBubbles; }
  int GetNumBangedBubbles() const { return NumBangedBubbles; }
  void SetPaused(bool p) { paused = p; }
  void SetNumLinesToRemove(int n) override { NumLinesToRemove = n; }
  void SetTurtleSpeed() { turtle_speed = 1.0; }
  void ClearTurtleSpeed() { turtle_speed = 0.0; }

  // ---- data (names as the save keys) ------------------------------------
  bool quickAdd = false;
  std::vector<GBubble*> cells;
  double arcade_speed = 0.0;
  std::vector<GHint*> hints;
  int hintIndex = 0;
  std::vector<int> shootOrderColors;
  std::vector<int> shootOrderBonuses;
  bool paused = false;
  GFieldOwner* game = nullptr;
  GGridLevel* level = nullptr;  // the level being played (not owned)
  int axesNumber = 3;
  bool odd_flag = false;
  bool is_arcade_mode = false;
  double arcade_pos_y = 0.0;
  double arcade_dtime = 0.0;
  double min_speed = 0.0, max_speed = 0.0;
  double turtle_speed = 0.0;
  int Field_W = 0, Field_H = 0;
  int Field_H0 = 0;
  int NumLinesToRemove = -1;
  int coeff_black = 0, coeff_white = 0;
  int coeff_remove_lines = 0, coeff_double_score = 0, coeff_finish_level = 0, coeff_show_path = 0,
      coeff_timer_bomb = 0, coeff_destroy_color = 0, coeff_explode_bombs = 0, coeff_turtle = 0;
  int GridState = kIdle;
  int AppearTime = 0;
  int Born_Number = 0;
  int Move_Down_Number = 0;
  int NumDiedBubbles = 0;
  int NumBangedBubbles = 0;
  int RepaintColor = 0;
  bool MoveDown = true;
  bool EndAnimeState = false;
  std::deque<int> vBornBubbles;
  std::deque<GBubble*> removedBubbles;
  std::deque<int>* colorList = nullptr;
  std::vector<GBubble*> cellsBackup;
  int m_line_count = 0;
  int m_line_limit = -1;
  float m_color_set_coef = -1.0f;
  int m_lines_to_change_color_set = -1;
  int m_color_set_lines = 0;
  std::vector<int> m_colors_add_vec;

 private:
  // Takes a bubble off the field into removedBubbles in the given state.
  void Retire(int cell, int state);
  // Whether a cell holds a bubble that is not a rock.
  bool HoldsMovable(int cell) const;
  // Deletes the field's bubbles (not removedBubbles), cells emptied.
  void DeleteFieldBubbles();
  void Shuffle(std::deque<int>* list);
  // Takes the next batch of the work list (pacing shared by the ticks).
  bool TakeBatch(std::vector<int>* batch);
  void BurstCell(int cell);
  void RelocateOrBurst(GBubble* b, int from, bool* fallDue);
  void PlaceNewBubble(GBubble* b, int cell, int state);
  // Recomputes arcade_speed from the emptiness of the field.
  void ComputeArcadeSpeed();
};

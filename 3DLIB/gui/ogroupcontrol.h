// A control that holds children: it owns, draws, updates, refreshes and
// hit-tests them and passes their notifications up to its own parent.
#pragma once

#include <vector>

#include "gui/ocontrol.h"

class OGroupControl : public OControl {
 public:
  // Never takes the focus: bit 0x1 is cleared and locked.
  OGroupControl();
  // Holds a copy of each child once.
  OGroupControl(const OGroupControl& other);
  // Leaves its parent, then destroys its children.
  ~OGroupControl() override;
  OControl* Clone() const override;

  void Render() override;
  void Refresh() override;
  void Update(float dt) override;
  // The cached control first; else the children nearest first.
  OControl* HitTest(int x, int y) override;

  // Null, a child already held, or the group itself or a group above it is
  // ignored. A control held by another group leaves that group first.
  virtual void AddChild(OControl* child);
  // Takes the child out of both lists; the child is not destroyed, its
  // parent link is cleared, and no hit cache up the tree keeps pointing
  // into it.
  virtual void RemoveChild(OControl* child);
  // Groups among the children sort first; then nearest first, equal depths
  // in creation order.
  virtual void SortChildren();
  virtual float GetMinDepth();
  virtual void OnChildStateChanging(OControl* child, unsigned* set, unsigned* clear);
  virtual void OnChildStateChanged(OControl* child, unsigned set, unsigned clear);
  virtual void OnChildMouseMove(OControl* child, int x, int y, bool* handled);
  virtual void OnChildDown(OControl* child, int key, bool* handled);
  virtual void OnChildUp(OControl* child, int key, bool* handled);
  virtual void OnChildChar(OControl* child, int ch, bool* handled);
  virtual void OnChildClick(OControl* child, int key, bool* handled);

  bool Holds(const OControl* child) const;
  const std::vector<OControl*>& Children() const { return childList; }
  const std::vector<OControl*>& DrawOrder() const { return drawList; }
  OControl* GetHitCache() const { return hitCache; }

  std::vector<OControl*> drawList;
  std::vector<OControl*> childList;
  OControl* hitCache;

 protected:
  // A control left the tree below this group: forget every pointer into
  // it. Climbs to the root; the interface also drops its holders.
  virtual void ForgetRemoved(OControl* removed);
};

// True when c is `root` or lies in the subtree under it.
bool IsInSubtree(const OControl* c, const OControl* root);

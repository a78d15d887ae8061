/*
 * The group node of the control tree: each group keeps its children in childList in adding order
 * (for updates and cloning) and in drawList in depth order (for drawing, refreshing and hit
 * testing), plus a hitCache of the last control hit below it. Adding, removing and destruction
 * keep both lists and the parent pointers in step and clear the caches of every group up the tree.
 * Child events and state changes are forwarded unchanged to the parent group.
 */
#include "gui/ogroupcontrol.h"

#include <algorithm>

// True when root is c or one of its ancestors.
bool IsInSubtree(const OControl* c, const OControl* root) {
  for (; c; c = c->parent)
    if (c == root) return true;
  return false;
}

// A group never takes the focus: the bit is cleared, then locked.
OGroupControl::OGroupControl() : hitCache(nullptr) {
  SetState(kStateActive, false);
  LockState(kStateActive, true);
}

OGroupControl::OGroupControl(const OGroupControl& other) : OControl(other), hitCache(nullptr) {
  LockState(kStateActive, true);
  // Each child once, in adding order; the draw order follows the depths.
  for (OControl* c : other.childList)
    if (c) AddChild(c->Clone());
  drawList = childList;
  std::stable_sort(drawList.begin(), drawList.end(), [](OControl* a, OControl* b) {
    return a->GetDepth() < b->GetDepth();
  });
}

OGroupControl::~OGroupControl() {
  // Out of the tree first, while the children still exist, so that nothing
  // above keeps pointing into them.
  if (parent) parent->RemoveChild(this);
  hitCache = nullptr;
  std::vector<OControl*> children;
  children.swap(drawList);
  childList.clear();
  for (OControl* c : children) {
    // Without a parent the child's destructor does not call back into this group, whose lists are
    // already empty.
    c->parent = nullptr;
    delete c;
  }
}

OControl* OGroupControl::Clone() const { return new OGroupControl(*this); }

bool OGroupControl::Holds(const OControl* child) const {
  return std::find(drawList.begin(), drawList.end(), child) != drawList.end();
}

void OGroupControl::AddChild(OControl* child) {
  // Null, a child already held, or this group or one above it (a loop).
  if (!child || Holds(child) || IsInSubtree(this, child)) return;
  // A control lives in one group at a time.
  if (child->parent) child->parent->RemoveChild(child);
  // Both lists take the child at the end; drawList stays unsorted until SortChildren.
  drawList.push_back(child);
  childList.push_back(child);
  child->parent = this;
}

void OGroupControl::RemoveChild(OControl* child) {
  if (!child) return;
  auto d = std::find(drawList.begin(), drawList.end(), child);
  auto c = std::find(childList.begin(), childList.end(), child);
  if (d == drawList.end() && c == childList.end()) return;
  if (d != drawList.end()) drawList.erase(d);
  if (c != childList.end()) childList.erase(c);
  if (child->parent == this) child->parent = nullptr;
  ForgetRemoved(child);
}

void OGroupControl::ForgetRemoved(OControl* removed) {
  // The cache may hold a control anywhere below: a group up the tree may
  // have cached a control of the removed subtree.
  hitCache = nullptr;
  // Walks to the root, clearing every cache on the way.
  if (parent) parent->ForgetRemoved(removed);
}

void OGroupControl::Render() {
  OControl::Render();
  // After sorting, drawList runs nearest first, so reverse order draws the farthest first and the
  // nearest on top; children with drawn false are skipped.
  for (auto it = drawList.rbegin(); it != drawList.rend(); ++it)
    if ((*it)->drawn) (*it)->Render();
}

void OGroupControl::Refresh() {
  OControl::Refresh();
  for (auto it = drawList.rbegin(); it != drawList.rend(); ++it) (*it)->Refresh();
}

void OGroupControl::Update(float dt) {
  OControl::Update(dt);
  // By index: an update may add children.
  for (size_t i = 0; i < childList.size(); ++i) childList[i]->Update(dt);
}

void OGroupControl::SortChildren() {
  for (OControl* c : drawList)
    if (auto* g = dynamic_cast<OGroupControl*>(c)) g->SortChildren();
  // Ascending depth, nearest first; the id breaks ties so the order does not rest on the unstable
  // sort.
  std::sort(drawList.begin(), drawList.end(), [](OControl* a, OControl* b) {
    const float da = a->GetDepth(), db = b->GetDepth();
    if (da != db) return da < db;
    return a->id < b->id;
  });
}

float OGroupControl::GetMinDepth() {
  const float own = GetDepth();
  // With no children 1e10 stands in, so the group's own depth wins; the front child is the nearest
  // only when drawList is sorted.
  const float first = drawList.empty() ? 1e10f : drawList.front()->GetDepth();
  return std::min(own, first);
}

OControl* OGroupControl::HitTest(int x, int y) {
  // The last hit is tried first; otherwise the children in draw order, first hit wins, and the
  // result, null too, is cached.
  if (hitCache) {
    if (OControl* hit = hitCache->HitTest(x, y)) return hit;
  }
  OControl* hit = nullptr;
  for (OControl* c : drawList)
    if ((hit = c->HitTest(x, y))) break;
  hitCache = hit;
  // With no child hit, the group's own hit area.
  return hit ? hit : OControl::HitTest(x, y);
}

// Descendants' changes and events climb unchanged; child stays the control they began at, so a
// group higher up can tell which it was.
void OGroupControl::OnChildStateChanging(OControl* child, unsigned* set, unsigned* clear) {
  if (parent) parent->OnChildStateChanging(child, set, clear);
}

void OGroupControl::OnChildStateChanged(OControl* child, unsigned set, unsigned clear) {
  if (parent) parent->OnChildStateChanged(child, set, clear);
}

void OGroupControl::OnChildMouseMove(OControl* child, int x, int y, bool* handled) {
  if (parent) parent->OnChildMouseMove(child, x, y, handled);
}

void OGroupControl::OnChildDown(OControl* child, int key, bool* handled) {
  if (parent) parent->OnChildDown(child, key, handled);
}

void OGroupControl::OnChildUp(OControl* child, int key, bool* handled) {
  if (parent) parent->OnChildUp(child, key, handled);
}

void OGroupControl::OnChildChar(OControl* child, int ch, bool* handled) {
  if (parent) parent->OnChildChar(child, ch, handled);
}

void OGroupControl::OnChildClick(OControl* child, int key, bool* handled) {
  if (parent) parent->OnChildClick(child, key, handled);
}

/*
 * Unit tests for the control tree: a single OControl's defaults, naming, cloning, state bits and
 * hit-testing, then OGroupControl's membership, hit cache, depth sorting, drawing order, ownership
 * and notifications that climb to the root. The table tests build each case on a fresh RecGroup
 * holding one RecControl, both writing to one shared Log. The expected strings therefore show the
 * control's own change notice followed by what its group saw. Children created with new belong to
 * their group and are destroyed with it, unless a test deletes one itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui_fixtures.h"

using Log = std::vector<std::string>;

// Each new OControl takes the next id, and its default name is "Control" followed by that id. An
// empty name makes GetName return null, a name containing % is stored as given, and only SetNameF
// formats.
TEST(Control, DefaultsAndNameCounter) {
  OControl a;
  OControl b;
  EXPECT_EQ(b.id, a.id + 1);
  EXPECT_EQ(std::string(a.GetName()), "Control" + std::to_string(a.id));
  EXPECT_EQ(std::string(b.GetName()), "Control" + std::to_string(a.id + 1));
  EXPECT_EQ(a.shape, 1);
  // 0x3C is 0x4|0x8|0x10|0x20, the four bits the hit-test table shows are each needed for a hit.
  EXPECT_EQ(a.GetState(), 0x3Cu);
  EXPECT_EQ(a.locked, 0u);
  EXPECT_TRUE(a.drawn);
  EXPECT_EQ(a.parent, nullptr);
  a.SetName("");
  EXPECT_EQ(a.GetName(), nullptr);
  // A name that looks like a format is taken as it is.
  a.SetName("50%s");
  EXPECT_STREQ(a.GetName(), "50%s");
  a.SetNameF("%s-%d", "Item", 7);
  EXPECT_STREQ(a.GetName(), "Item-7");
}

// Clone copies the shape, x0, y0, x1 and depth, but resets the state to 0x3C and clears the lock
// and parent. It also takes a fresh id and default name, so the set bits 0x1, 0x80 and 0x10000 and
// the 0x4 lock are not carried over.
TEST(Control, CopyTakesShapeAndDefaultBitsOnly) {
  OControl a;
  a.shape = 0;
  a.x0 = 1, a.y0 = 2, a.x1 = 3, a.depth = 4;
  a.SetState(0x1 | 0x80 | 0x10000, true);
  a.LockState(0x4, true);
  std::unique_ptr<OControl> c(a.Clone());
  EXPECT_NE(c->id, a.id);
  EXPECT_EQ(std::string(c->GetName()), "Control" + std::to_string(c->id));
  EXPECT_EQ(c->shape, 0);
  EXPECT_EQ(c->x0, 1);
  EXPECT_EQ(c->y0, 2);
  EXPECT_EQ(c->x1, 3);
  EXPECT_EQ(c->depth, 4);
  EXPECT_EQ(c->GetState(), 0x3Cu);
  EXPECT_EQ(c->locked, 0u);
  EXPECT_EQ(c->parent, nullptr);
}

// The parent may add bits through OnChildStateChanging, and the lock is applied after that
// addition. A request that changes nothing calls no handler, while a real change logs the
// control's notice and then the group's.
TEST(Control, SetStateTable) {
  struct Case {
    const char* what;
    unsigned start, locked, bits;
    bool on;
    unsigned parentAdds;
    unsigned after;
    std::vector<std::string> log;
  };
  // Worked cases: setting 0x81 gives 0x3C|0x81 = 0xBD, and clearing 0x84 gives 0xBD&~0x84 = 0x39.
  // When the parent adds 0x200 the change becomes +0x280 and the state 0x2BC, unless 0x200 is
  // locked, which leaves +0x80 and 0xBC. The bit 0x400 reaches both handlers but is not kept in
  // the state.
  const std::vector<Case> cases = {
      {"locked bit: no change, no handler", 0x3C, 0x1, 0x1, true, 0, 0x3C, {}},
      {"no-op: already set", 0x3C, 0, 0x4, true, 0, 0x3C, {}},
      {"no-op: already clear", 0x3C, 0, 0x80, false, 0, 0x3C, {}},
      {"click bit on an idle control is seen once, then gone", 0x3C, 0, 0x400, true, 0, 0x3C,
       {"c changed +400 -0", "group saw c +400 -0"}},
      {"set", 0x3C, 0, 0x81, true, 0, 0xBD, {"c changed +81 -0", "group saw c +81 -0"}},
      {"clear", 0xBD, 0, 0x84, false, 0, 0x39, {"c changed +0 -84", "group saw c +0 -84"}},
      {"parent adds bits", 0x3C, 0, 0x80, true, 0x200, 0x2BC,
       {"c changed +280 -0", "group saw c +280 -0"}},
      {"parent's addition is filtered by the lock", 0x3C, 0x200, 0x80, true, 0x200, 0xBC,
       {"c changed +80 -0", "group saw c +80 -0"}},
      {"partly locked", 0x3C, 0x1, 0x81, true, 0, 0xBC, {"c changed +80 -0", "group saw c +80 -0"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Log log;
    RecGroup g(&log);
    g.addOnChanging = k.parentAdds;
    auto* c = new RecControl(&log, "c");
    g.AddChild(c);
    // These fields are written directly rather than through SetState, so only the call under test
    // appears in the log.
    c->state = k.start;
    c->locked = k.locked;
    c->SetState(k.bits, k.on);
    EXPECT_EQ(c->GetState(), k.after);
    EXPECT_EQ(log, k.log);
  }
}

// Rectangles are half-open, with x0 and y0 inclusive and x1 and y1 exclusive. For shape 0, (x0,
// y0) is the centre and x1 the radius, and the boundary counts as a hit. (103,104) lies 3-4-5
// away, exactly on the radius, so it hits, while (104,104) lies about 5.66 away and misses.
TEST(Control, HitTestTable) {
  struct Case {
    const char* what;
    unsigned char shape;
    unsigned clearBits;
    int x, y;
    bool hit;
  };
  // Rectangle 10..20 x 30..40; circle at (100, 100) radius 5.
  const Case cases[] = {
      {"left edge", 1, 0, 10, 35, true},   {"right edge", 1, 0, 20, 35, false},
      {"bottom edge", 1, 0, 15, 30, true}, {"top edge", 1, 0, 15, 40, false},
      {"inside", 1, 0, 19, 39, true},      {"left of it", 1, 0, 9, 35, false},
      {"circle on the radius", 0, 0, 105, 100, true},
      {"circle on the diagonal radius", 0, 0, 103, 104, true},
      {"circle outside", 0, 0, 104, 104, false},
      {"not visible", 1, 0x4, 15, 35, false}, {"no 0x8", 1, 0x8, 15, 35, false},
      {"no 0x10", 1, 0x10, 15, 35, false},    {"no 0x20", 1, 0x20, 15, 35, false},
      {"circle not visible", 0, 0x4, 100, 100, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    OControl c;
    c.shape = k.shape;
    if (k.shape == 1)
      c.x0 = 10, c.y0 = 30, c.x1 = 20, c.y1 = 40;
    else
      c.x0 = 100, c.y0 = 100, c.x1 = 5;
    c.state &= ~k.clearBits;
    // HitTest returns the control itself on a hit and null on a miss.
    EXPECT_EQ(c.HitTest(k.x, k.y) == &c, k.hit);
    if (!k.hit) {
      EXPECT_EQ(c.HitTest(k.x, k.y), nullptr);
    }
  }
}

// A group has 0x1 locked from construction, so asking to set it has no effect. GetMinDepth gives
// the smallest depth among the group and its children.
TEST(GroupControl, FocusBitLockedAndMinDepth) {
  OGroupControl g;
  EXPECT_EQ(g.locked & 0x1, 0x1u);
  g.SetState(0x1, true);
  EXPECT_EQ(g.GetState() & 0x1, 0u);
  g.depth = 7;
  EXPECT_EQ(g.GetMinDepth(), 7.0f);  // no children: 1e10 loses
  auto* c = new OControl;
  c->depth = 3;
  g.AddChild(c);
  EXPECT_EQ(g.GetMinDepth(), 3.0f);
}

// AddChild ignores null, a child already present, the group itself and any group above it. Only
// inner is accepted, which makes two children.
TEST(GroupControl, AddChildIgnoresNullAndDuplicates) {
  OGroupControl g;
  auto* c = new OControl;
  g.AddChild(nullptr);
  g.AddChild(c);
  g.AddChild(c);
  EXPECT_EQ(g.drawList.size(), 1u);
  EXPECT_EQ(g.childList.size(), 1u);
  EXPECT_EQ(c->parent, &g);
  // A group cannot hold itself or a group above it.
  auto* inner = new OGroupControl;
  g.AddChild(inner);
  g.AddChild(&g);
  inner->AddChild(&g);
  inner->AddChild(inner);
  EXPECT_EQ(g.childList.size(), 2u);
  EXPECT_TRUE(inner->childList.empty());
  EXPECT_EQ(g.parent, nullptr);
}

// Adding c to b first takes it out of a, so a child belongs to at most one group.
TEST(GroupControl, MovingAChildTakesItOutOfItsOldGroup) {
  OGroupControl a, b;
  auto* c = new OControl;
  a.AddChild(c);
  b.AddChild(c);
  EXPECT_TRUE(a.childList.empty());
  EXPECT_EQ(b.childList.size(), 1u);
  EXPECT_EQ(c->parent, &b);
}

// near spans 0..10 at depth 1 and far spans 0..20 at depth 2. (15,15) hits only far, which is then
// cached. (5,5) is answered by the cache, and the miss at (-1,-1) clears it, so the next search at
// (5,5) finds near first.
TEST(GroupControl, HitCacheIsAskedFirstAndClearedOnRemoval) {
  OGroupControl g;
  auto* near = new OControl;
  auto* far = new OControl;
  near->x0 = 0, near->y0 = 0, near->x1 = 10, near->y1 = 10, near->depth = 1;
  far->x0 = 0, far->y0 = 0, far->x1 = 20, far->y1 = 20, far->depth = 2;
  g.AddChild(near);
  g.AddChild(far);
  g.SortChildren();
  EXPECT_EQ(g.HitTest(15, 15), far);
  EXPECT_EQ(g.GetHitCache(), far);
  // The cache answers first, although the nearer control lies there too.
  EXPECT_EQ(g.HitTest(5, 5), far);
  // A miss of the cache searches again, nearest first.
  EXPECT_EQ(g.HitTest(-1, -1), nullptr);
  EXPECT_EQ(g.GetHitCache(), nullptr);
  EXPECT_EQ(g.HitTest(5, 5), near);
  g.RemoveChild(near);
  EXPECT_EQ(g.GetHitCache(), nullptr);
  EXPECT_EQ(near->parent, nullptr);  // the removed child no longer climbs here
  EXPECT_EQ(g.HitTest(5, 5), far);
  // RemoveChild already cleared near's parent, so deleting it leaves g with one child.
  delete near;  // detached: deleting it touches no group
  EXPECT_EQ(g.childList.size(), 1u);
}

// The root's cache holds the grandchild. Deleting leaf removes it from inner, and both caches are
// cleared so neither still points at the freed leaf.
TEST(GroupControl, RemovingAGrandchildClearsEveryCacheAbove) {
  OGroupControl root;
  auto* inner = new OGroupControl;
  auto* leaf = new OControl;
  leaf->x0 = 0, leaf->y0 = 0, leaf->x1 = 10, leaf->y1 = 10;
  root.AddChild(inner);
  inner->AddChild(leaf);
  EXPECT_EQ(root.HitTest(1, 1), leaf);
  EXPECT_EQ(root.GetHitCache(), leaf);  // the root caches the grandchild
  delete leaf;                           // leaves its group, which tells the root
  EXPECT_EQ(root.GetHitCache(), nullptr);
  EXPECT_EQ(inner->GetHitCache(), nullptr);
  EXPECT_EQ(root.HitTest(1, 1), nullptr);
}

// drawList sorts by ascending depth, with equal depths in creation order, and each group sorts its
// own children. childList stays in adding order.
TEST(GroupControl, SortChildrenByDepthThenCreation) {
  OGroupControl root;
  auto* a = new OControl;
  auto* b = new OControl;
  auto* c = new OControl;
  auto* sub = new OGroupControl;
  auto* s1 = new OControl;
  auto* s2 = new OControl;
  a->depth = 5, b->depth = 1, c->depth = 5, sub->depth = 3;
  s1->depth = 9, s2->depth = -1;
  root.AddChild(c);
  root.AddChild(sub);
  root.AddChild(a);
  root.AddChild(b);
  sub->AddChild(s1);
  sub->AddChild(s2);
  root.SortChildren();
  // a was made before c: equal depths go in creation order.
  EXPECT_EQ(root.drawList, (std::vector<OControl*>{b, sub, a, c}));
  EXPECT_EQ(root.childList, (std::vector<OControl*>{c, sub, a, b}));
  EXPECT_EQ(sub->drawList, (std::vector<OControl*>{s2, s1}));
}

namespace {
// Each call pushes a code: tag for Render, 100+tag for Refresh, 200+tag for Update, 300+tag for
// destruction, so one vector records the order.
struct OrderControl : OControl {
  explicit OrderControl(std::vector<int>* out, int tag) : out_(out), tag_(tag) {}
  void Render() override { out_->push_back(tag_); }
  void Refresh() override { out_->push_back(100 + tag_); }
  void Update(float) override { out_->push_back(200 + tag_); }
  ~OrderControl() override { out_->push_back(300 + tag_); }
  std::vector<int>* out_;
  int tag_;
};
}  // namespace

// Render walks drawList from its end back to the start and skips c because it is undrawn. Refresh
// walks the same reverse order but includes c, and Update follows childList.
TEST(GroupControl, RenderRefreshUpdateOrderAndOwnership) {
  std::vector<int> seen;
  {
    OGroupControl g;
    auto* a = new OrderControl(&seen, 1);
    auto* b = new OrderControl(&seen, 2);
    auto* c = new OrderControl(&seen, 3);
    a->depth = 2, b->depth = 1, c->depth = 3;
    g.AddChild(a);
    g.AddChild(b);
    g.AddChild(c);
    g.SortChildren();  // draw order b, a, c (nearest first)
    c->drawn = false;
    g.Render();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));  // back to front, undrawn skipped
    seen.clear();
    g.Refresh();
    EXPECT_EQ(seen, (std::vector<int>{103, 101, 102}));
    seen.clear();
    g.Update(5);
    EXPECT_EQ(seen, (std::vector<int>{201, 202, 203}));  // adding order
    seen.clear();
  }
  EXPECT_EQ(seen.size(), 3u);  // the group destroyed its children
}

// The clone holds new children. Its childList keeps adding order (a, depth 2), while its drawList
// starts with depth 1, even though g was never sorted.
TEST(GroupControl, CloneCopiesEachChildOnce) {
  OGroupControl g;
  auto* a = new OControl;
  auto* b = new OControl;
  a->depth = 2, b->depth = 1;
  g.AddChild(a);
  g.AddChild(b);
  std::unique_ptr<OControl> copy(g.Clone());
  auto* cg = dynamic_cast<OGroupControl*>(copy.get());
  ASSERT_NE(cg, nullptr);
  ASSERT_EQ(cg->childList.size(), 2u);
  EXPECT_EQ(cg->drawList.size(), 2u);
  EXPECT_NE(cg->childList[0], a);
  EXPECT_EQ(cg->childList[0]->depth, 2.0f);
  EXPECT_EQ(cg->drawList[0]->depth, 1.0f);
  EXPECT_EQ(cg->childList[0]->parent, cg);
  EXPECT_EQ(cg->locked & 0x1, 0x1u);
}

// mid forwards the same leaf rather than itself, and the root's override writes false into
// handled. With no parent, handled stays as it was passed.
TEST(GroupControl, NotificationsClimbToTheRoot) {
  struct Root : OGroupControl {
    void OnChildDown(OControl* child, int key, bool* handled) override {
      seen = child;
      lastKey = key;
      *handled = false;
    }
    OControl* seen = nullptr;
    int lastKey = 0;
  } root;
  auto* mid = new OGroupControl;
  auto* leaf = new OControl;
  root.AddChild(mid);
  mid->AddChild(leaf);
  bool handled = true;
  leaf->OnDown(0x41, &handled);
  EXPECT_EQ(root.seen, leaf);  // the same child all the way up
  EXPECT_EQ(root.lastKey, 0x41);
  EXPECT_FALSE(handled);
  // Without a parent nothing happens.
  OControl lone;
  handled = true;
  lone.OnDown(1, &handled);
  EXPECT_TRUE(handled);
}

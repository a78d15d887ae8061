/*
 * Tests the shared-count handle ORefPtr: counts after copy, move, assignment, Reset and Release,
 * deletion exactly once at the last release, conversion from a derived type to a virtual base, and
 * buffers freed as arrays. Counted raises gAlive when built and lowers it while raising gDeleted
 * when destroyed, so each case can see live objects and deletions. The runner resets both counters
 * before each case's lambda and checks that nothing is alive once the lambda's handles have gone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/orefptr.h"

namespace {

int gAlive = 0;
int gDeleted = 0;

// The destructor is virtual so that deleting through a Counted pointer also runs the derived
// destructors and both counters move once.
struct Counted {
  Counted() { ++gAlive; }
  virtual ~Counted() {
    --gAlive;
    ++gDeleted;
  }
  int value = 7;
};

// A diamond over a virtual base, the shape of the textures and cameras.
struct StateBase : Counted {};
// The pad puts the StateBase subobject of a Diamond at a non-zero offset, so a converted pointer
// differs from the Diamond's own address.
struct NodeBase {
  virtual ~NodeBase() = default;
  int pad[3] = {1, 2, 3};
};
struct Diamond : NodeBase, virtual StateBase {
  int own = 5;
};

void ResetCounts() {
  gAlive = 0;
  gDeleted = 0;
}

// A named case; its name is shown through SCOPED_TRACE when a check inside fails.
struct Step {
  const char* name;
  std::function<void()> run;  // each case checks itself
};

}  // namespace

TEST(RefPtr, CountsSharesAndDeletesOnce) {
  const std::vector<Step> cases = {
      {"copy, copy, release both: deleted once at the last",
       [] {
         // The handles live on the heap so the test can destroy them in a chosen order.
         auto* a = new ORefPtr<Counted>(new Counted);
         auto* b = new ORefPtr<Counted>(*a);
         EXPECT_EQ(2, a->UseCount());
         delete a;
         EXPECT_EQ(1, b->UseCount());
         EXPECT_EQ(1, gAlive);
         EXPECT_EQ(7, (*b)->value);
         delete b;
         EXPECT_EQ(0, gAlive);
         EXPECT_EQ(1, gDeleted);
       }},
      {"self-assign and same-object assign keep the count",
       [] {
         ORefPtr<Counted> a(new Counted);
         ORefPtr<Counted> b(a);
         ORefPtr<Counted>& self = a;
         // Assignment through a reference to itself must leave the count at 2, not drop or double
         // it.
         a = self;
         EXPECT_EQ(2, a.UseCount());
         a.Assign(b);
         b = a;
         EXPECT_EQ(2, a.UseCount());
         EXPECT_EQ(0, gDeleted);
       }},
      {"Reset with the held pointer changes nothing",
       [] {
         ORefPtr<Counted> a(new Counted);
         Counted* raw = a.Get();
         // Resetting to the pointer already held must neither delete it nor recount it.
         a.Reset(raw);
         EXPECT_EQ(1, a.UseCount());
         EXPECT_EQ(raw, a.Get());
         EXPECT_EQ(0, gDeleted);
       }},
      {"Reset(null) on the last handle deletes and empties",
       [] {
         ORefPtr<Counted> a(new Counted);
         a.Reset(nullptr);
         EXPECT_EQ(1, gDeleted);
         EXPECT_FALSE(a);
         EXPECT_EQ(0, a.UseCount());
       }},
      {"Reset to another object releases the first",
       [] {
         ORefPtr<Counted> a(new Counted);
         ORefPtr<Counted> b(a);
         a.Reset(new Counted);
         EXPECT_EQ(1, a.UseCount());
         EXPECT_EQ(1, b.UseCount());
         EXPECT_EQ(2, gAlive);
       }},
      {"assigning an empty handle empties",
       [] {
         ORefPtr<Counted> a(new Counted);
         ORefPtr<Counted> empty;
         a = empty;
         EXPECT_FALSE(a);
         EXPECT_EQ(1, gDeleted);
         ORefPtr<Counted> c(empty);
         EXPECT_EQ(0, c.UseCount());
       }},
      {"Release leaves the handle empty and safe to reuse",
       [] {
         ORefPtr<Counted> a(new Counted);
         a.Release();
         a.Release();
         EXPECT_EQ(nullptr, a.Get());
         EXPECT_EQ(1, gDeleted);
       }},
      {"move takes the share without counting",
       [] {
         ORefPtr<Counted> a(new Counted);
         ORefPtr<Counted> b(std::move(a));
         EXPECT_EQ(1, b.UseCount());
         ORefPtr<Counted> c(b);
         c = std::move(b);  // same object: one share goes away
         EXPECT_EQ(1, c.UseCount());
         std::vector<ORefPtr<Counted>> v;
         // Pushing copies gives 21 shares, and vector growth moving handles must not change that;
         // clearing the vector returns to 1.
         for (int i = 0; i < 20; ++i) v.push_back(c);
         EXPECT_EQ(21, c.UseCount());
         v.clear();
         EXPECT_EQ(1, c.UseCount());
         EXPECT_EQ(0, gDeleted);
       }},
      {"derived to virtual base shares the count and deletes once",
       [] {
         ORefPtr<Diamond> d(new Diamond);
         ORefPtr<StateBase> s(d);
         ORefPtr<Counted> c;
         c = d;
         // Three handles of three types share one count.
         EXPECT_EQ(3, d.UseCount());
         EXPECT_EQ(3, s.UseCount());
         // The StateBase handle holds the pointer adjusted to the virtual base, which differs from
         // the Diamond address.
         EXPECT_EQ(static_cast<StateBase*>(d.Get()), s.Get());
         EXPECT_TRUE(s == d);
         d.Reset();
         c.Reset();
         EXPECT_EQ(0, gDeleted);
         s.Reset();
         // Deletion happens only when the last of the three handles lets go, through the virtual
         // destructor.
         EXPECT_EQ(1, gDeleted);
         EXPECT_EQ(0, gAlive);
       }},
      {"MakeRef starts at one",
       [] {
         auto a = MakeRef<Counted>();
         EXPECT_EQ(1, a.UseCount());
         EXPECT_EQ(1, gAlive);
       }},
  };
  // Each lambda's handles are destroyed when it returns, so the check after it catches any object
  // left alive.
  for (const Step& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCounts();
    c.run();
    EXPECT_EQ(0, gAlive) << "leaked";
  }
}

TEST(RefPtr, ByteBufferIsFreedAsArray) {
  // Under the address sanitizer a mismatched delete would be reported here.
  ORefPtr<unsigned char> pixels(new unsigned char[64 * 64 * 3]);
  pixels[0] = 9;
  ORefPtr<unsigned char> other(pixels);
  pixels.Reset();
  // The copy keeps the buffer alive after the first handle is reset, and indexing still reads the
  // stored byte.
  EXPECT_EQ(9, other[0]);
  // The float[] form takes an array type directly and counts it like any other handle.
  ORefPtr<float[]> floats(new float[16]);
  floats[15] = 1.0f;
  EXPECT_EQ(1, floats.UseCount());
}

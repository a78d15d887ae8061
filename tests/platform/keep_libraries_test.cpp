// Under the sanitizers a closed library stays loaded, so that the leak check
// at exit can still name it (a closed one leaves nameless frames that no
// suppression matches, and the run fails by chance).
#include <dlfcn.h>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define FRL_UNDER_SANITIZERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FRL_UNDER_SANITIZERS 1
#endif
#endif

TEST(SanitizerBuild, ALibraryClosedStaysLoadedForTheLeakCheck) {
#ifndef FRL_UNDER_SANITIZERS
  GTEST_SKIP() << "only sanitizer builds keep closed libraries";
#else
  // A library of the system that nothing in this program has loaded yet.
  const char* name = nullptr;
  for (const char* candidate : {"libbz2.so.1.0", "libexpat.so.1", "libz.so.1", "libXss.so.1"}) {
    if (dlopen(candidate, RTLD_NOW | RTLD_NOLOAD)) continue;
    name = candidate;
    break;
  }
  // What a library opened at run time calls: the program's own definition.
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "dlclose"), reinterpret_cast<void*>(&dlclose));
  if (!name) GTEST_SKIP() << "every candidate library is loaded already";
  void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!library) GTEST_SKIP() << name << " is not installed";
  EXPECT_EQ(dlclose(library), 0);
  EXPECT_NE(dlopen(name, RTLD_NOW | RTLD_NOLOAD), nullptr) << name << " was unloaded";
#endif
}

// Helpers for the tests that need an X display.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#define FRL_REQUIRE_DISPLAY()                                         \
  do {                                                                \
    const char* d = std::getenv("DISPLAY");                           \
    if (!d || !*d) GTEST_SKIP() << "no DISPLAY: test needs an X server"; \
  } while (0)

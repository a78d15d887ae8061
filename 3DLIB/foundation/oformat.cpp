/*
 * Formats printf-style text into a std::string, measuring the length with one vsnprintf call
 * before writing with a second.
 */
#include "foundation/oformat.h"

#include <cstdio>

std::string OFormatV(const char* format, va_list args) {
  std::string out;
  if (!format) return out;
  va_list copy;
  // The measuring call consumes its va_list, so it gets a copy.
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n > 0) {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(&out[0], out.size(), format, args);
    out.resize(static_cast<size_t>(n));
  }
  return out;
}

std::string OFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = OFormatV(format, args);
  va_end(args);
  return out;
}

/*
 * Formats each line once into a fixed buffer and passes it to the game log, as an error or a plain
 * line. It then passes the same text to the listener, if one is set.
 */
#include "render/orenderlog.h"

#include <cstdarg>
#include <cstdio>

#include "foundation/olog.h"

namespace render_log {
namespace {
Listener gListener = nullptr;

void Emit(bool error, const char* format, va_list args) {
  char line[4096];
  // Lines longer than 4095 characters are cut short; vsnprintf still ends the buffer.
  std::vsnprintf(line, sizeof line, format, args);
  if (error)
    gLog.Error("%s", line);
  else
    gLog.Write("%s", line);
  if (gListener) gListener(error, line);
}
}  // namespace

void Write(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Emit(false, format, args);
  va_end(args);
}

void Error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Emit(true, format, args);
  va_end(args);
}

void CloseFile() { gLog.Close(); }

void SetListener(Listener listener) { gListener = listener; }

}  // namespace render_log

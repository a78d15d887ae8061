// The window and renderer write their lines to the game's log (gLog) through
// these; tests may listen to them as well.
#pragma once

namespace render_log {

void Write(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Lets the log close its file (it reopens at its next line).
void CloseFile();

// A listener sees every line (error lines with error = true).
using Listener = void (*)(bool error, const char* text);
void SetListener(Listener listener);

}  // namespace render_log

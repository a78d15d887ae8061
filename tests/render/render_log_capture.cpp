/*
 * Routes renderer log lines into one shared list, with error lines prefixed "ERROR ". Constructing
 * a capture clears the list and installs the listener, and destruction removes it. Has and
 * HasPrefix search for an exact line or a starting text.
 */
#include "render/render_log_capture.h"

#include <algorithm>

#include "render/orenderlog.h"

namespace {
void Listen(bool error, const char* text) { LogCapture::Lines().push_back(std::string(error ? "ERROR " : "") + text); }
}  // namespace

std::vector<std::string>& LogCapture::Lines() {
  static std::vector<std::string> lines;
  return lines;
}
LogCapture::LogCapture() {
  Lines().clear();
  render_log::SetListener(Listen);
}
LogCapture::~LogCapture() { render_log::SetListener(nullptr); }
bool LogCapture::Has(const std::string& line) const {
  return std::find(Lines().begin(), Lines().end(), line) != Lines().end();
}
bool LogCapture::HasPrefix(const std::string& prefix) const {
  for (const auto& l : Lines())
    if (l.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

// Collects the window and renderer log lines for the scope.
#pragma once

#include <string>
#include <vector>

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  static std::vector<std::string>& Lines();  // error lines start with "ERROR "
  bool Has(const std::string& line) const;
  bool HasPrefix(const std::string& prefix) const;
};

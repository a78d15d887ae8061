// Watches the program's log from the moment it is made: NewText() is what
// was written since.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "foundation/olog.h"

class LogWatch {
 public:
  LogWatch() : start_(Read().size()) {}
  std::string NewText() const {
    std::string all = Read();
    return all.size() > start_ ? all.substr(start_) : std::string();
  }
  bool Saw(const std::string& text) const { return NewText().find(text) != std::string::npos; }
  bool SawError(const std::string& text) const {
    return Saw("<B><FONT color= 'ff0000'>Error:</FONT></B> " + text);
  }

 private:
  static std::string Read() {
    std::ifstream in(gLog->FileName(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  size_t start_;
};

// Replaces the renderer's OpenGL table with one that records every call as
// text ("glEnable(GL_FOG)") and answers queries from a few settable values.
#pragma once

#include <string>
#include <vector>

class RecordingGL {
 public:
  RecordingGL();   // installs the recorder
  ~RecordingGL();  // puts the real table back
  static std::vector<std::string>& Calls();
  // The calls whose text starts with prefix.
  static std::vector<std::string> Matching(const std::string& prefix);
  static void Clear() { Calls().clear(); }
  static int nextTextureName;
};

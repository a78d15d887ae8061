// The generated data set for the scene tests: make-data runs once into a
// folder under the test's working folder. DataFolderScope makes it the
// working folder for the time of a test, as the game's own folder is.
#pragma once

#include <string>

// Absolute folder holding DATA/ after make-data ran; empty when it failed.
const std::string& VisualsDataFolder();

class DataFolderScope {
 public:
  explicit DataFolderScope(const std::string& folder);
  ~DataFolderScope();
  DataFolderScope(const DataFolderScope&) = delete;
  DataFolderScope& operator=(const DataFolderScope&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string previous_;
  bool ok_ = false;
};

/*
 * Builds the test data set once per process by running the make-data tool into visuals-data under
 * the working folder, and lets a scope switch the working folder there and back.
 */
#include "visuals_data.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

const std::string& VisualsDataFolder() {
  static const std::string folder = [] {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return std::string();
    std::string dir = std::string(cwd) + "/visuals-data";
    std::string bin = std::string(FRL_BINARY_DIR) + "/tools/make-data";
    std::string cmd = "rm -rf '" + dir + "' && '" + bin + "' '" + dir + "' > visuals-make-data.log 2>&1";
    // Any failure, make-data's included, yields an empty folder, cached just like success.
    return std::system(cmd.c_str()) == 0 ? dir : std::string();
  }();
  return folder;
}

DataFolderScope::DataFolderScope(const std::string& folder) {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return;
  previous_ = cwd;
  ok_ = !folder.empty() && chdir(folder.c_str()) == 0;
}

DataFolderScope::~DataFolderScope() {
  if (ok_) (void)!chdir(previous_.c_str());
}

// A working folder of its own for a test, with the data set's DATA folder
// linked in; the previous folder comes back at the end.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "game/shell/gglobals.h"
#include "platform/oplatform.h"

class ShellFolder {
 public:
  explicit ShellFolder(const char* name) {
    if (!getcwd(previous_, sizeof previous_)) previous_[0] = '\0';
    folder_ = std::string(previous_) + "/" + name + "-" + std::to_string(getpid());
    mkdir(folder_.c_str(), 0755);
    const std::string data = std::string(FRL_BINARY_DIR) + "/game/DATA";
    if (symlink(data.c_str(), (folder_ + "/DATA").c_str()) != 0) {
      // Left from an earlier run: the link is there already.
    }
    ok_ = chdir(folder_.c_str()) == 0;
  }
  ~ShellFolder() {
    if (chdir(previous_) != 0) return;
    // Everything the test or the game left there (the saves, the options,
    // the hi-scores, a log), and the link to the data.
    if (DIR* d = opendir(folder_.c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") unlink((folder_ + "/" + name).c_str());
      }
      closedir(d);
    }
    rmdir(folder_.c_str());
  }
  bool ok() const { return ok_; }

 private:
  char previous_[4096] = {};
  std::string folder_;
  bool ok_ = false;
};

// Saves options for a game in a window at 1024 x 768 in the working folder
// (a test display has no full-screen mode of that size) and puts the
// options record back to its defaults, for the game to read at start.
inline void SaveWindowedOptions() {
  GOptions windowed;
  windowed.iFullscreen = false;
  windowed.iResolution = 1;
  windowed.Save();
  gOptions.SetDefaults();
}

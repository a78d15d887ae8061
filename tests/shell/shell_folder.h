// A working folder of its own for a test, with the data set's DATA folder
// linked in; the previous folder comes back at the end. With `ownDataFile`
// DATA is a folder of links to the data set's files except that one, which
// the test writes itself (a level set of its own, say).
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "game/shell/gglobals.h"
#include "platform/oplatform.h"

class ShellFolder {
 public:
  explicit ShellFolder(const char* name, const std::string& ownDataFile = "") {
    if (!getcwd(previous_, sizeof previous_)) previous_[0] = '\0';
    folder_ = std::string(previous_) + "/" + name + "-" + std::to_string(getpid());
    mkdir(folder_.c_str(), 0755);
    const std::string data = std::string(FRL_BINARY_DIR) + "/game/DATA";
    if (ownDataFile.empty()) {
      if (symlink(data.c_str(), (folder_ + "/DATA").c_str()) != 0) {
        // Left from an earlier run: the link is there already.
      }
    } else {
      mkdir((folder_ + "/DATA").c_str(), 0755);
      for (const std::string& file : Entries(data))
        if (file != ownDataFile && symlink((data + "/" + file).c_str(), (folder_ + "/DATA/" + file).c_str()) != 0)
          return;
    }
    ok_ = chdir(folder_.c_str()) == 0;
  }
  ~ShellFolder() {
    if (chdir(previous_) != 0) return;
    // A folder of links to the data goes first (never the data the link
    // points to); then everything the test or the game left there (the
    // saves, the options, the hi-scores, a log, the link to the data).
    const std::string data = folder_ + "/DATA";
    struct stat st;
    if (lstat(data.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      for (const std::string& name : Entries(data)) unlink((data + "/" + name).c_str());
      rmdir(data.c_str());
    }
    for (const std::string& name : Entries(folder_)) unlink((folder_ + "/" + name).c_str());
    rmdir(folder_.c_str());
  }
  bool ok() const { return ok_; }

 private:
  static std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") out.push_back(name);
      }
      closedir(d);
    }
    return out;
  }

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

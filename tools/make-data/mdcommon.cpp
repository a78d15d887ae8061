#include "mdcommon.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>


namespace md {

Stats& GetStats() {
  static Stats stats;
  return stats;
}

bool MakeFolders(const std::string& path) {
  std::string part;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!part.empty() && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    if (i < path.size()) part += path[i];
  }
  return true;
}

bool WriteFile(const std::string& outDir, const std::string& relative, const std::vector<unsigned char>& bytes) {
  std::string full = outDir + "/" + relative;
  size_t slash = full.rfind('/');
  if (slash != std::string::npos && !MakeFolders(full.substr(0, slash))) {
    std::fprintf(stderr, "make-data: cannot create the folder of %s\n", full.c_str());
    ++GetStats().failures;
    return false;
  }
  // A build output, rebuilt whole on every run: written plainly, without the
  // flush of the game's own atomic saves (hundreds of files, seconds count).
  FILE* f = bytes.empty() ? nullptr : std::fopen(full.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "make-data: cannot write %s\n", full.c_str());
    ++GetStats().failures;
    return false;
  }
  ++GetStats().files;
  GetStats().bytes += bytes.size();
  return true;
}

}  // namespace md

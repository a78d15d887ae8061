// The rules stand on the foundation and the maths only: no file of the rules
// includes the scene, the renderer, the visuals, the audio, the shell, SDL
// or OpenGL.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

bool Allowed(const std::string& include) {
  if (include.empty()) return false;
  if (include[0] == '<') {
    // Only the standard library and the C library: no SDL, GL or others.
    return include.find("SDL") == std::string::npos && include.find("GL") == std::string::npos &&
           include.find('/') == std::string::npos;
  }
  const char* prefixes[] = {"\"foundation/", "\"scene/maths/", "\"game/rules/", "\"platform/oplatform.h\""};
  for (const char* p : prefixes) {
    if (include.compare(0, std::string(p).size(), p) == 0) return true;
  }
  return false;
}

}  // namespace

TEST(RulesLayer, IncludesOnlyFoundationAndMaths) {
  std::string dir = std::string(FRL_SOURCE_DIR) + "/game/rules";
  DIR* d = opendir(dir.c_str());
  ASSERT_NE(d, nullptr) << dir;
  int files = 0;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.size() < 3) continue;
    bool source = name.compare(name.size() - 2, 2, ".h") == 0 ||
                  (name.size() > 4 && name.compare(name.size() - 4, 4, ".cpp") == 0);
    if (!source) continue;
    ++files;
    std::ifstream in(dir + "/" + name);
    std::string line;
    while (std::getline(in, line)) {
      size_t p = line.find_first_not_of(" \t");
      if (p == std::string::npos || line.compare(p, 8, "#include") != 0) continue;
      std::string inc = line.substr(line.find_first_not_of(" \t", p + 8));
      EXPECT_TRUE(Allowed(inc)) << name << ": " << line;
    }
  }
  closedir(d);
  EXPECT_GT(files, 0);
}

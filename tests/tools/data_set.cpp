/*
 * Builds test data with the make-data generator and reads it back. DataSetFolder writes a small
 * level configuration, runs the generator into one folder once per process and caches the result.
 * An empty name marks a failed write or run, and ReadDataFile then returns no bytes.
 * ArcadeLevelCount reads the level count from the game's source configuration.
 */
#include "data_set.h"

#include <cstdlib>
#include <string>

#include "foundation/opropertyset.h"
#include "platform/oplatform.h"

const std::string& LevelConfigText() {
  static const std::string text = "mode0 = {\n  GridDistance = 2.1\n  level0 = {\n    FieldW = 10\n  }\n}\n";
  return text;
}

const std::string& DataSetFolder() {
  // The lambda runs only on the first call; later calls return the same folder, or the same empty
  // string after a failure.
  static const std::string folder = [] {
    std::string dir = "make-data-out";
    std::string bin = std::string(FRL_BINARY_DIR) + "/tools/make-data";
    // A small level configuration for the generator to encipher.
    const std::string config = LevelConfigText();
    if (!platform::WriteFileAtomically("make-data-levels.txt", config.data(), config.size())) return std::string();
    // The old folder is removed first so no stale files survive; the generator's output goes to
    // make-data.log.
    std::string cmd = "rm -rf " + dir + " && '" + bin + "' " + dir + " --config make-data-levels.txt > make-data.log 2>&1";
    return std::system(cmd.c_str()) == 0 ? dir : std::string();
  }();
  return folder;
}

int ArcadeLevelCount() {
  std::vector<unsigned char> text;
  if (!platform::ReadWholeFile(std::string(FRL_SOURCE_DIR) + "/game/rules/data/bubbles.cfg.txt", &text)) return 0;
  // The appended zero byte ends the text handed to Parse as a C string.
  text.push_back(0);
  OPropertySet set;
  set.Parse(reinterpret_cast<const char*>(text.data()));
  // Gives 0 when the key is missing.
  return set.GetInt("mode1.num_levels", 0);
}

std::vector<unsigned char> ReadDataFile(const std::string& relative) {
  std::vector<unsigned char> bytes;
  if (DataSetFolder().empty()) return bytes;
  platform::ReadWholeFile(DataSetFolder() + "/" + relative, &bytes);
  return bytes;
}

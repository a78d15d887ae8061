#include "data_set.h"

#include <cstdlib>
#include <string>

#include "platform/oplatform.h"

const std::string& DataSetFolder() {
  static const std::string folder = [] {
    std::string dir = "make-data-out";
    std::string bin = std::string(FRL_BINARY_DIR) + "/tools/make-data";
    std::string cmd = "rm -rf " + dir + " && '" + bin + "' " + dir + " > make-data.log 2>&1";
    return std::system(cmd.c_str()) == 0 ? dir : std::string();
  }();
  return folder;
}

std::vector<unsigned char> ReadDataFile(const std::string& relative) {
  std::vector<unsigned char> bytes;
  if (DataSetFolder().empty()) return bytes;
  platform::ReadWholeFile(DataSetFolder() + "/" + relative, &bytes);
  return bytes;
}

// A progress bar model that cannot be read ends the game as every other
// data file that cannot be loaded does: its message, then exit code 255, so
// that whoever started the game sees the failure.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "game/visuals/clineindicator.h"

namespace {

TEST(LineIndicatorDeathTest, UnreadableModelEndsTheGameWithItsMessageAndCode255) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  const std::string folder = std::string(here) + "/no-progress-bar-" + std::to_string(getpid());
  mkdir(folder.c_str(), 0755);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  setenv("FRL_HEADLESS", "1", 1);  // the message box goes to stderr
  EXPECT_EXIT(CLineIndicator bar, ::testing::ExitedWithCode(255),
              "Some files are corrupted! Please reinstall the game!");
  ASSERT_EQ(chdir(here), 0);
  rmdir(folder.c_str());
}

}  // namespace

#include <gtest/gtest.h>
#include <utime.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/oplatform.h"

namespace {

std::string MakeTree() {
  std::string root = "path_tree";
  std::string cmd = "rm -rf " + root;
  EXPECT_EQ(0, std::system(cmd.c_str()));
  mkdir(root.c_str(), 0755);
  mkdir((root + "/Data").c_str(), 0755);
  mkdir((root + "/Data/Sounds").c_str(), 0755);
  std::ofstream(root + "/Data/Sounds/1.WAV") << "x";
  return root;
}

TEST(PlatformPaths, ResolvesBackslashesAndCaseOfEachComponent) {
  std::string root = MakeTree();
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"path_tree/Data/Sounds/1.WAV", "path_tree/Data/Sounds/1.WAV"},
      {"path_tree\\DATA\\sounds\\1.wav", "path_tree/Data/Sounds/1.WAV"},
      {"PATH_TREE/data/SOUNDS/1.wav", "path_tree/Data/Sounds/1.WAV"},
      // the missing tail is kept as written (for files about to be made)
      {"path_tree/data/new/file.txt", "path_tree/Data/new/file.txt"},
      {"path_tree\\DATA\\x.sav", "path_tree/Data/x.sav"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.out, platform::ResolvePath(c.in)) << c.in;
  FILE* f = platform::OpenFile("PATH_TREE\\DATA\\SOUNDS\\1.wav", "rb");
  ASSERT_NE(nullptr, f);
  std::fclose(f);
}

TEST(PlatformPaths, AtomicWriteReplacesWholeFileOrLeavesOldOne) {
  MakeTree();
  ASSERT_TRUE(platform::WriteFileAtomically("path_tree/data/save.dat", "first", 5));
  ASSERT_TRUE(platform::WriteFileAtomically("path_tree/DATA/save.dat", "second!", 7));
  std::vector<unsigned char> got;
  ASSERT_TRUE(platform::ReadWholeFile("path_tree/Data/save.dat", &got));
  EXPECT_EQ("second!", std::string(got.begin(), got.end()));
  // A bound on the size: a file just at it reads, one byte over does not.
  EXPECT_TRUE(platform::ReadWholeFile("path_tree/data/save.dat", &got, 7));
  EXPECT_FALSE(platform::ReadWholeFile("path_tree/data/save.dat", &got, 6));
  // A folder that does not exist cannot take the file; nothing is harmed.
  EXPECT_FALSE(platform::WriteFileAtomically("path_tree/nowhere/save.dat", "x", 1));
}

// A writer killed in the middle of a save leaves its partial file behind;
// the next save in the folder removes those that are plainly abandoned and
// leaves alone one that a writer may still be filling.
TEST(PlatformPaths, AtomicWriteRemovesPartialFilesOfKilledWriters) {
  MakeTree();
  const std::string stale = "path_tree/Data/.frl-save-Old123", fresh = "path_tree/Data/.frl-save-New456";
  for (const std::string& name : {stale, fresh}) ASSERT_TRUE(platform::WriteFileAtomically(name, "half", 4));
  struct utimbuf old = {time(nullptr) - 3600, time(nullptr) - 3600};
  ASSERT_EQ(utime(stale.c_str(), &old), 0);
  ASSERT_TRUE(platform::WriteFileAtomically("path_tree/data/save.dat", "whole", 5));
  EXPECT_FALSE(platform::FileExists(stale));
  EXPECT_TRUE(platform::FileExists(fresh));
  EXPECT_TRUE(platform::FileExists("path_tree/Data/save.dat"));
  platform::RemoveFile(fresh);
}

// Only a file that opens for reading can be read: not a folder, not a
// name that is missing, and a pipe (no writer at its other end) is
// answered at once, not waited on.
TEST(PlatformPaths, CanReadOnlyAFileThatOpensForReading) {
  MakeTree();
  ASSERT_EQ(mkfifo("path_tree/Data/pipe.sav", 0644), 0);
  struct Case {
    const char* path;
    bool readable;
  } cases[] = {
      {"path_tree/Data/Sounds/1.WAV", true},
      {"path_tree/data/sounds/1.wav", true},  // components matched as for every data path
      {"path_tree/Data/Sounds", false},
      {"path_tree/Data/none.sav", false},
      {"path_tree/Data/pipe.sav", false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::CanReadFile(c.path), c.readable) << c.path;
}

TEST(PlatformShell, OpensOnlyWebAddresses) {
  EXPECT_FALSE(platform::OpenAddress("file:///etc/passwd"));
  EXPECT_FALSE(platform::OpenAddress("; rm -rf /"));
  EXPECT_FALSE(platform::OpenAddress("https://example.invalid/\nx"));
  // Headless: reported, not started.
  EXPECT_TRUE(platform::OpenAddress("https://example.invalid/score?x=1"));
}

TEST(PlatformProcess, ExitHandlerSeesTheCode) {
  static int seen = -1;
  platform::SetExitHandler([](int code) {
    seen = code;
    throw code;
  });
  EXPECT_THROW(platform::ExitProcess(255), int);
  EXPECT_EQ(255, seen);
  platform::SetExitHandler(nullptr);
}

TEST(PlatformFacts, ReadsThisMachine) {
  platform::SystemFacts f = platform::ReadSystemFacts();
  EXPECT_EQ("Linux", f.systemName);
  EXPECT_GT(f.processorCount, 0);
  EXPECT_GT(f.memTotal, 0u);
  EXPECT_FALSE(f.currentFolder.empty());
  uint32_t a = platform::MillisecondsSinceStart();
  uint32_t b = platform::MillisecondsSinceStart();
  EXPECT_LE(a, b);
  platform::LocalTime t = platform::GetLocalTime();
  EXPECT_GE(t.year, 2024);
}

}  // namespace

namespace {

// Where the game reads and writes, by where the program lies.
TEST(PlatformFolders, InstalledProgramWritesIntoTheUsersFolder) {
  ASSERT_EQ(0, std::system("rm -rf folders && mkdir -p folders/usr/bin folders/usr/share/frelloons/DATA "
                           "folders/usr/share/frelloons-ru folders/game/DATA folders/loose"));
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string root = std::string(cwd) + "/folders";
  struct Case {
    std::string exe;
    const char* xdg;
    const char* home;
    std::string data, user;
  } cases[] = {
      // installed: the share folder of the program's name, the user's folder by XDG or HOME
      {root + "/usr/bin/frelloons", nullptr, "/home/ann", root + "/usr/share/frelloons",
       "/home/ann/.local/share/frelloons"},
      {root + "/usr/bin/frelloons", "/data/ann/", "/home/ann", root + "/usr/share/frelloons", "/data/ann/frelloons"},
      {root + "/usr/bin/frelloons", "relative", "/home/ann", root + "/usr/share/frelloons",
       "/home/ann/.local/share/frelloons"},
      // a share folder without DATA, no user folder at all, a game folder of its own, nothing
      {root + "/usr/bin/frelloons-ru", nullptr, "/home/ann", "", ""},
      {root + "/usr/bin/frelloons", nullptr, nullptr, "", ""},
      {root + "/game/frelloons", nullptr, "/home/ann", "", ""},
      {root + "/loose/frelloons", nullptr, "/home/ann", "", ""},
      {"frelloons", nullptr, "/home/ann", "", ""},
  };
  for (const Case& c : cases) {
    platform::GameFolders f = platform::DecideGameFolders(c.exe, c.xdg, c.home);
    EXPECT_EQ(f.data, c.data) << c.exe << " " << (c.xdg ? c.xdg : "-");
    EXPECT_EQ(f.user, c.user) << c.exe << " " << (c.xdg ? c.xdg : "-");
  }
  // This test program is not installed: the current folder stays.
  platform::SetUpGameFolders();
  EXPECT_EQ(platform::InstalledDataFolder(), "");
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(after, cwd);
  EXPECT_EQ(0, std::system("rm -rf folders"));
}

}  // namespace

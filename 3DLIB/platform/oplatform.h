// Platform base: the few operating-system services the library needs,
// POSIX-backed. Nothing here draws or plays; the SDL side lives in sdl/.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// ---- time ---------------------------------------------------------------
// Monotonic milliseconds since the process started (first call counts as 0
// if nothing earlier asked).
uint32_t MillisecondsSinceStart();
// The same at high resolution, as a double.
double HighResMilliseconds();

struct LocalTime {
  int year, month, day, hour, minute, second, milliseconds;
};
LocalTime GetLocalTime();

// ---- process ------------------------------------------------------------
// The command line as one text, arguments separated by blanks.
std::string CommandLine();

// Ends the process with the code. Tests can install a handler that throws
// (or records) instead; the handler must not return normally to production code.
using ExitHandler = void (*)(int code);
void SetExitHandler(ExitHandler handler);
[[noreturn]] void ExitProcess(int code);

// True when the environment variable FRL_HEADLESS is set to a non-empty value
// other than "0": no modal boxes, message boxes go to stderr.
bool IsHeadless();

// ---- message box --------------------------------------------------------
// The buttons, optionally with kMessageError added for the error icon.
enum MessageBoxKind { kMessageOk = 0, kMessageYesNo = 4, kMessageError = 0x10 };
enum MessageBoxAnswer { kAnswerOk = 1, kAnswerYes = 6, kAnswerNo = 7 };
// Shows a modal box (through the installed handler; stderr by default and
// always in headless mode). Returns the answer.
int ShowMessageBox(const char* text, const char* caption, int kind = kMessageOk);
using MessageBoxHandler = int (*)(const char* text, const char* caption, int kind);
void SetMessageBoxHandler(MessageBoxHandler handler);

// ---- data paths -----------------------------------------------------------
// '\' becomes '/', then each component is matched case-insensitively
// against what exists. Components that do not exist are kept as written
// (so a new file can be created under a resolved folder).
std::string ResolvePath(const std::string& path);
// An installed game reads the files under DATA and SOUNDS from its data
// folder (see SetUpGameFolders): a relative path whose first component is
// one of those two is looked up there.
// fopen through ResolvePath.
FILE* OpenFile(const std::string& path, const char* mode);
bool FileExists(const std::string& path);
// True when path is a file that can be opened for reading (a folder, a file
// without read permission or a special file such as a pipe is not; the check
// never waits on one).
bool CanReadFile(const std::string& path);
bool RemoveFile(const std::string& path);
// Reads a whole file; false when it cannot be opened or read, or when it holds
// more than maxSize bytes (nothing beyond the bound is read).
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>* out, size_t maxSize = SIZE_MAX);
// Writes data to a temporary file in the same folder, flushes it to disk and
// renames it over path. On any failure the old file is left as it was.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size);

// ---- the game's folders -------------------------------------------------------
// Where the game reads its data and writes its files. Run from its own game
// folder (the program beside DATA, as the build lays it out) the game uses the
// current folder for both. Installed, the program lives in <prefix>/bin and
// its read-only data in <prefix>/share/<program name>/; it then writes
// (options, saved games, hi-scores, the log) into the user's folder
// $XDG_DATA_HOME/<program name>/, by default ~/.local/share/<program name>/.
struct GameFolders {
  std::string data;  // the installed data folder, "" when not installed
  std::string user;  // the user's folder, "" when not installed
};
// The decision for a program at exePath (pure; XDG_DATA_HOME is used only
// when absolute; either environment value may be null).
GameFolders DecideGameFolders(const std::string& exePath, const char* xdgDataHome, const char* home);
// Decides once per process (later calls do nothing) and, for an installed
// game, creates the user's folder and makes it the current folder, so that
// everything the game writes lands there. The first path resolved (or the
// log, before it creates its file) calls this.
void SetUpGameFolders();
// The installed data folder in force, "" when the game is not installed.
const std::string& InstalledDataFolder();
// The absolute path of the running program, and its folder.
std::string ExecutablePath();
std::string ExecutableFolder();

// ---- shell, libraries -----------------------------------------------------
// Opens an http:// or https:// address with the desktop's handler, without a
// shell; anything else is refused. Returns whether a handler was started.
bool OpenAddress(const std::string& address);

// A bare name (no '/') is looked for in the program's own folder first, then
// where the system's loader looks.
void* LoadSharedLibrary(const char* name);
void* FindLibrarySymbol(void* library, const char* symbol);
void FreeSharedLibrary(void* library);

// ---- facts for the hardware report ---------------------------------------
struct SystemFacts {
  std::string systemName;     // uname: sysname
  std::string release;        // uname: release
  std::string version;        // uname: version
  std::string machine;        // uname: machine
  int processorCount = 0;
  struct Processor {
    std::string name, vendor, id;
    int mhz = 0;
    unsigned features = 0;
  };
  std::vector<Processor> processors;
  uint64_t memTotal = 0, memAvailable = 0;    // bytes
  uint64_t swapTotal = 0, swapFree = 0;       // bytes
  uint64_t virtTotal = 0, virtFree = 0;       // bytes (address space / commit)
  std::string currentFolder;
  std::string homeFolder;
  std::string executableFolder;
};
SystemFacts ReadSystemFacts();

// The display and OpenGL facts come from the SDL side once it exists.
struct DisplayFacts {
  bool known = false;
  int width = 0, height = 0, bitsPerPixel = 0;
  std::string videoDriver;
  std::string glVendor, glRenderer, glVersion;
};
using DisplayFactsProvider = DisplayFacts (*)();
void SetDisplayFactsProvider(DisplayFactsProvider provider);
DisplayFacts ReadDisplayFacts();

}  // namespace platform

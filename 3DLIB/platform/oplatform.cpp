/*
 * Linux implementations of the platform layer: clocks measured from process start, local wall
 * time, process exit and message boxes routed through optional handlers, file access through a
 * resolver that matches names without regard to case, atomic file writes, the game's data and user
 * folders, opening web addresses, shared libraries, and system facts read from uname and /proc.
 * Every file function passes its path through ResolvePath, which first calls SetUpGameFolders, so
 * the data root is settled before any path is mapped onto it. The handlers and the display facts
 * provider are plain function pointers held at file level and stay null until set.
 */
#include "platform/oplatform.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

// posix_spawnp is given this environment to pass on to the child.
extern char** environ;

namespace platform {

// ---- time ---------------------------------------------------------------
namespace {
using Clock = std::chrono::steady_clock;
const Clock::time_point& StartTime() {
  // Initialised once on first call; local static initialisation is thread-safe by the language
  // rules.
  static const Clock::time_point start = Clock::now();
  return start;
}
// Touch the start time during static initialisation so that "since start"
// means since the process started, not since the first question.
[[maybe_unused]] const bool gStartTouched = (StartTime(), true);
}  // namespace

uint32_t MillisecondsSinceStart() {
  // Cut to 32 bits, so the count wraps to zero after about 49.7 days.
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - StartTime()).count());
}

double HighResMilliseconds() {
  // Fractional milliseconds from the same start point, so the two clocks agree.
  return std::chrono::duration<double, std::milli>(Clock::now() - StartTime()).count();
}

LocalTime GetLocalTime() {
  struct timespec ts;
  // Realtime, unlike the steady clock above, because this is wall time; its nanoseconds give the
  // millisecond field.
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm t;
  localtime_r(&ts.tv_sec, &t);
  LocalTime lt;
  // struct tm counts years from 1900 and months from zero.
  lt.year = t.tm_year + 1900;
  lt.month = t.tm_mon + 1;
  lt.day = t.tm_mday;
  lt.hour = t.tm_hour;
  lt.minute = t.tm_min;
  lt.second = t.tm_sec;
  lt.milliseconds = static_cast<int>(ts.tv_nsec / 1000000);
  return lt;
}

// ---- process ------------------------------------------------------------
std::string CommandLine() {
  // Arguments are separated by NUL bytes, with one at the end. Trailing NULs are dropped and the
  // rest become spaces, so "game\0-w\0" becomes "game -w".
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!raw.empty() && raw.back() == '\0') raw.pop_back();
  for (char& c : raw)
    if (c == '\0') c = ' ';
  return raw;
}

namespace {
ExitHandler gExitHandler = nullptr;
MessageBoxHandler gMessageBoxHandler = nullptr;
DisplayFactsProvider gDisplayFactsProvider = nullptr;
}  // namespace

void SetExitHandler(ExitHandler handler) { gExitHandler = handler; }

void ExitProcess(int code) {
  // The handler runs first; if it returns, stdio buffers are flushed and the process exits with
  // the same code.
  if (gExitHandler) gExitHandler(code);
  std::fflush(nullptr);
  std::exit(code);
}

bool IsHeadless() {
  const char* v = std::getenv("FRL_HEADLESS");
  // Headless when the variable is set, not empty and not "0"; "1" and "yes" both count.
  return v && *v && std::strcmp(v, "0") != 0;
}

// ---- message box --------------------------------------------------------
void SetMessageBoxHandler(MessageBoxHandler handler) { gMessageBoxHandler = handler; }

int ShowMessageBox(const char* text, const char* caption, int kind) {
  // Headless runs never call the handler, even when one is set; without one the text goes to
  // stderr.
  if (!IsHeadless() && gMessageBoxHandler) return gMessageBoxHandler(text, caption, kind);
  std::fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
  // The answer is chosen without asking: a yes/no box, with or without the error flag, answers No,
  // and any other kind answers Ok.
  return (kind & ~kMessageError) == kMessageYesNo ? kAnswerNo : kAnswerOk;
}

// ---- data paths -----------------------------------------------------------
namespace {
bool IsDirectory(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool Exists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

// Set once by SetUpGameFolders; a function-local object, so that it is
// ready whichever static initialiser asks first.
std::string& DataRoot() {
  static std::string root;
  return root;
}

// True when the relative path's first component names one of the data
// folders (any case).
bool UnderDataFolder(const std::string& path) {
  // Absolute paths are never mapped; a path with no slash is compared whole.
  if (path.empty() || path[0] == '/') return false;
  const std::string first = path.substr(0, path.find('/'));
  return strcasecmp(first.c_str(), "DATA") == 0 || strcasecmp(first.c_str(), "SOUNDS") == 0;
}
}  // namespace

std::string ResolvePath(const std::string& input) {
  // Whichever comes first, a file of the game or its log, settles the folders.
  SetUpGameFolders();
  // Backslashes become slashes, so "Data\x.tga" becomes "Data/x.tga" and is then placed under the
  // installed data folder.
  std::string path = input;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (!DataRoot().empty() && UnderDataFolder(path)) path = DataRoot() + "/" + path;
  // An empty or existing path is returned as it is; only missing ones take the slower walk.
  if (path.empty() || Exists(path)) return path;

  // Walk component by component, matching each one without regard to case.
  std::string result;
  size_t pos = 0;
  if (path[0] == '/') {
    result = "/";
    pos = 1;
  }
  bool resolving = true;
  // "<=" lets the part after the last slash be read; at pos == size the component is empty, pos
  // goes past the end and the loop stops. Empty components from doubled or trailing slashes are
  // dropped.
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    std::string comp = path.substr(pos, next - pos);
    pos = next + 1;
    if (comp.empty()) continue;
    // Each listing is of the folder resolved so far, or "." for the first component of a relative
    // path.
    std::string base = result.empty() ? std::string(".") : result;
    std::string joined = result.empty() ? comp : (result.back() == '/' ? result + comp : result + "/" + comp);
    // Only a missing component is looked up; ".", "..", and components under something that is not
    // a folder are kept as written. After one finds no match, the rest is appended unchanged, so
    // "a/B/c" with only "a/b" present gives "a/b/c".
    if (resolving && !Exists(joined) && comp != "." && comp != ".." && IsDirectory(base)) {
      std::string match;
      if (DIR* d = opendir(base.c_str())) {
        while (struct dirent* e = readdir(d)) {
          // The first entry equal when case is ignored wins; with two such names, readdir order
          // decides.
          if (strcasecmp(e->d_name, comp.c_str()) == 0) {
            match = e->d_name;
            break;
          }
        }
        closedir(d);
      }
      if (!match.empty())
        joined = result.empty() ? match : (result.back() == '/' ? result + match : result + "/" + match);
      else
        resolving = false;  // the rest does not exist: keep it as written
    }
    result = joined;
  }
  return result;
}

FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(ResolvePath(path).c_str(), mode);
}

bool FileExists(const std::string& path) { return Exists(ResolvePath(path)); }

bool CanReadFile(const std::string& path) {
  // Without O_NONBLOCK a pipe by that name would hold the open until a writer came.
  const int fd = open(ResolvePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Only regular files count: a folder opens read-only but gives false.
  const bool file = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  return file;
}

bool RemoveFile(const std::string& path) { return std::remove(ResolvePath(path).c_str()) == 0; }

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>* out, size_t maxSize) {
  FILE* f = OpenFile(path, "rb");
  if (!f) return false;
  out->clear();
  unsigned char buf[65536];
  size_t n;
  bool ok = true;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    // Written as a subtraction so that it cannot overflow. out never exceeds maxSize, and a longer
    // file fails with out holding the part read so far.
    if (n > maxSize - out->size()) {
      ok = false;
      break;
    }
    out->insert(out->end(), buf, buf + n);
  }
  // fread returning 0 ends the loop both at end of file and on error; ferror tells them apart.
  ok = ok && !std::ferror(f);
  std::fclose(f);
  return ok;
}

namespace {

constexpr char kPartialPrefix[] = ".frl-save-";
// A partial file this old was left by a writer that died (a write takes
// milliseconds); younger ones may belong to a writer still at work.
constexpr int kStalePartialSeconds = 60;

// Removes the partial files that writers killed in the middle of a save left
// in the folder, so that they do not pile up there.
void RemoveStalePartials(const std::string& folder) {
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  const time_t now = time(nullptr);
  while (dirent* e = readdir(d)) {
    // sizeof minus one leaves out the terminating NUL, so only the prefix is compared.
    if (std::strncmp(e->d_name, kPartialPrefix, sizeof kPartialPrefix - 1) != 0) continue;
    const std::string name = folder + "/" + e->d_name;
    struct stat st;
    // With lstat a symbolic link with the prefix is neither followed nor removed; only regular
    // files at least 60 seconds old are unlinked.
    if (lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= kStalePartialSeconds)
      ::unlink(name.c_str());
  }
  closedir(d);
}

// Makes a rename in the folder survive a power cut.
void SyncFolder(const std::string& folder) {
  // fsync on the folder itself records the renamed entry.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const void* data, size_t size) {
  std::string target = ResolvePath(path);
  std::string folder = ".";
  size_t slash = target.rfind('/');
  // The temporary file goes in the target's own folder ("/" at the root, "." for a bare name), so
  // rename stays on one file system and replaces the target in one step.
  if (slash != std::string::npos) folder = slash == 0 ? "/" : target.substr(0, slash);
  std::string tmpl = folder + "/" + kPartialPrefix + "XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  // mkstemp rewrites the XXXXXX in place, so it needs a writable NUL-terminated buffer.
  int fd = mkstemp(name.data());
  if (fd < 0) return false;
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  bool ok = true;
  while (left > 0) {
    // write may take fewer bytes than asked; the loop carries on from where it stopped and retries
    // when a signal interrupts it.
    ssize_t w = ::write(fd, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += w;
    left -= static_cast<size_t>(w);
  }
  // The data reaches the disk before the rename, so a crash leaves either the old file or the
  // whole new one.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok) {
    // Keep the usual permissions of a new file rather than mkstemp's 0600.
    mode_t mask = umask(0);
    umask(mask);
    chmod(name.data(), 0666 & ~mask);
    if (std::rename(name.data(), target.c_str()) != 0) ok = false;
  }
  // On any failure the partial file is removed and the target keeps its old contents.
  if (!ok) {
    ::unlink(name.data());
    return false;
  }
  SyncFolder(folder);
  // Each successful save also sweeps old partial files from the same folder.
  RemoveStalePartials(folder);
  return true;
}

// ---- the game's folders -------------------------------------------------------
std::string ExecutablePath() {
  char buf[4096];
  // readlink neither terminates nor reports truncation, so one byte is kept for the NUL.
  ssize_t len = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (len <= 0) return std::string();
  buf[len] = '\0';
  return buf;
}

std::string ExecutableFolder() {
  const std::string exe = ExecutablePath();
  const size_t slash = exe.rfind('/');
  // A path without a slash, including the empty one returned when readlink fails, gives ".".
  return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

GameFolders DecideGameFolders(const std::string& exePath, const char* xdgDataHome, const char* home) {
  GameFolders f;
  const size_t slash = exePath.rfind('/');
  // An empty GameFolders means the game runs where it is; no slash or a trailing slash gives that.
  if (slash == std::string::npos || slash + 1 >= exePath.size()) return f;
  const std::string folder = exePath.substr(0, slash);
  const std::string program = exePath.substr(slash + 1);
  // A program beside its own DATA runs where it is, as it always has.
  if (IsDirectory(folder + "/DATA")) return f;
  const size_t up = folder.rfind('/');
  if (up == std::string::npos) return f;
  // For "/usr/bin/game" this is "/usr/share/game", used only if it holds a DATA folder.
  const std::string data = folder.substr(0, up) + "/share/" + program;
  if (!IsDirectory(data + "/DATA")) return f;
  std::string base;
  // The user folder is $XDG_DATA_HOME/program, else $HOME/.local/share/program; relative values of
  // either are ignored.
  if (xdgDataHome && xdgDataHome[0] == '/') base = xdgDataHome;
  else if (home && home[0] == '/') base = std::string(home) + "/.local/share";
  else return f;  // nowhere of the user's to write: stay as it is
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  f.data = data;
  // Trailing slashes were cut, so a home of "/home/user/" gives "/home/user/.local/share/game"
  // without a doubled slash.
  f.user = base + "/" + program;
  return f;
}

namespace {
// mkdir -p, the new folders private to the user.
bool MakeFolders(const std::string& path) {
  // Each prefix ending before a slash, then the whole path, is created from the top down; pos
  // starts at 1 so that a leading "/" gives no empty prefix. A folder that already exists (EEXIST)
  // is not an error.
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    const std::string part = path.substr(0, pos);
    if (!IsDirectory(part) && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return IsDirectory(path);
}
}  // namespace

void SetUpGameFolders() {
  static bool decided = false;
  if (decided) return;
  // Decided once per process; later calls, including the one in every ResolvePath, return at once.
  decided = true;
  const GameFolders f = DecideGameFolders(ExecutablePath(), std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (f.data.empty()) return;
  DataRoot() = f.data;
  // The user folder becomes the current folder only when it could be made; if chdir fails the
  // process stays in the folder it started in.
  if (MakeFolders(f.user) && ::chdir(f.user.c_str()) != 0) {
    // The current folder stays; the game writes where it was started.
  }
}

const std::string& InstalledDataFolder() { return DataRoot(); }

// ---- shell, libraries -----------------------------------------------------
bool OpenAddress(const std::string& address) {
  // Only http and https addresses are opened, and any control character refuses the whole address.
  if (address.compare(0, 7, "http://") != 0 && address.compare(0, 8, "https://") != 0) return false;
  for (char c : address)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  if (IsHeadless()) {
    std::fprintf(stderr, "[open] %s\n", address.c_str());
    return true;
  }
  const char* argv[] = {"xdg-open", address.c_str(), nullptr};
  pid_t pid;
  // posix_spawnp searches PATH for xdg-open and passes the address as a single argument, with no
  // shell involved.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
    return false;
  // xdg-open returns quickly once it has handed over; do not leave a zombie.
  int status = 0;
  // Waiting reaps the child; the result is true only when xdg-open exited with status 0.
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void* LoadSharedLibrary(const char* name) {
  if (!name || !*name) return nullptr;
  // The loader never looks in the program's folder for a bare name.
  if (!std::strchr(name, '/')) {
    const std::string beside = ExecutableFolder() + "/" + name;
    // A library beside the executable is preferred; if it fails to load, the normal search runs.
    if (Exists(beside))
      if (void* library = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) return library;
  }
  // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than at its first
  // call.
  return dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

void* FindLibrarySymbol(void* library, const char* symbol) {
  return library ? dlsym(library, symbol) : nullptr;
}

void FreeSharedLibrary(void* library) {
  if (library) dlclose(library);
}

// ---- facts ------------------------------------------------------------------
namespace {
std::string Trim(const std::string& s) {
  // Leading spaces and tabs, and trailing whitespace including CR and LF, are cut; all-blank text
  // gives an empty string.
  size_t b = s.find_first_not_of(" \t");
  size_t e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}
}  // namespace

SystemFacts ReadSystemFacts() {
  SystemFacts f;
  struct utsname u;
  if (uname(&u) == 0) {
    f.systemName = u.sysname;
    f.release = u.release;
    f.version = u.version;
    f.machine = u.machine;
  }
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  // At least one processor is reported even when sysconf fails.
  f.processorCount = n > 0 ? static_cast<int>(n) : 1;

  std::ifstream cpu("/proc/cpuinfo");
  std::string line;
  SystemFacts::Processor* cur = nullptr;
  while (std::getline(cpu, line)) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = Trim(line.substr(0, colon));
    std::string val = Trim(line.substr(colon + 1));
    // Each "processor" line starts a new entry; keys before the first such line are ignored.
    if (key == "processor") {
      f.processors.emplace_back();
      cur = &f.processors.back();
    } else if (cur) {
      if (key == "model name") cur->name = val;
      else if (key == "vendor_id") cur->vendor = val;
      else if (key == "cpu family") cur->id = "Family " + val + cur->id;
      else if (key == "model") cur->id += " Model " + val;
      else if (key == "stepping") cur->id += " Stepping " + val;
      else if (key == "cpu MHz") cur->mhz = std::atoi(val.c_str());
    }
  }

  std::ifstream mem("/proc/meminfo");
  while (std::getline(mem, line)) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    // meminfo gives kB; strtoull skips the blanks after the colon and stops at " kB".
    uint64_t kb = std::strtoull(line.c_str() + colon + 1, nullptr, 10);
    uint64_t bytes = kb * 1024;
    if (key == "MemTotal") f.memTotal = bytes;
    else if (key == "MemAvailable") f.memAvailable = bytes;
    else if (key == "SwapTotal") f.swapTotal = bytes;
    else if (key == "SwapFree") f.swapFree = bytes;
    else if (key == "CommitLimit") f.virtTotal = bytes;
    else if (key == "Committed_AS") f.virtFree = bytes;  // used; converted below
  }
  // Committed_AS is memory in use, so free is the commit limit minus it, or zero when commitments
  // exceed the limit.
  f.virtFree = f.virtTotal > f.virtFree ? f.virtTotal - f.virtFree : 0;

  char buf[4096];
  // getcwd fails for a path longer than the buffer, which leaves currentFolder empty.
  if (getcwd(buf, sizeof buf)) f.currentFolder = buf;
  if (const char* h = std::getenv("HOME")) f.homeFolder = h;
  f.executableFolder = ExecutableFolder();
  return f;
}

void SetDisplayFactsProvider(DisplayFactsProvider provider) { gDisplayFactsProvider = provider; }

DisplayFacts ReadDisplayFacts() {
  // Without a provider every field keeps its default.
  if (gDisplayFactsProvider) return gDisplayFactsProvider();
  return DisplayFacts{};
}

}  // namespace platform

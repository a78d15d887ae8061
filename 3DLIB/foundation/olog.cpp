/*
 * Writes an HTML-wrapped text log and a report of the machine into it. An OLogFile truncates its
 * file, writes the head, command line and system report, then closes it; each later Write or Error
 * reopens it for appending, prefixes milliseconds since start, flushes and keeps it open while
 * keepOpen holds. Finish appends the error total and closing time. The program's log lives in
 * static storage, is built before main through Global, is never destroyed and is finished by an
 * atexit handler.
 */
#include "foundation/olog.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/oplatform.h"

namespace {

const char kStars[] = "****************************************************";  // 52

// A section title: the word followed by asterisks, cut to 50 characters.
void Title(OLogFile& log, const char* word) {
  // Any word no longer than 50 characters becomes exactly 50: "System" gets 44 asterisks.
  std::string t = std::string(word) + std::string(50, '*');
  log.Write("%.50s", t.c_str());
}

void Blank(OLogFile& log) { log.Write("\n"); }

// Decimal megabytes, truncated: 2,500,000,000 bytes gives 2500.
int Megabytes(uint64_t bytes) { return static_cast<int>(bytes / 1000000u); }

void WriteVideoSection(OLogFile& log, const platform::DisplayFacts& d) {
  // Without a display (and an OpenGL context) there is no card to describe.
  if (!d.known) return;
  Title(log, "Video card");
  if (!d.glRenderer.empty()) log.Write("   Device description: %s", d.glRenderer.c_str());
  if (!d.glVersion.empty()) log.Write("   Device release version: %s", d.glVersion.c_str());
  if (!d.glVendor.empty()) log.Write("   Driver description: %s", d.glVendor.c_str());
  if (!d.videoDriver.empty()) log.Write("   Driver name: %s", d.videoDriver.c_str());
  Blank(log);
}

void WriteScreenSection(OLogFile& log, const platform::DisplayFacts& d) {
  Title(log, "Screen resolution");
  log.Write("   Screen resolution = (%d,%d)", d.width, d.height);
  log.Write("   Screen %d bits per pixel ", d.bitsPerPixel);
  Blank(log);
}

}  // namespace

// ---- OLogFile ---------------------------------------------------------------

OLogFile::OLogFile(const char* name) {
  keepOpen = true;
  // A null name becomes empty; a longer name is cut to fit fileName.
  std::snprintf(fileName, sizeof fileName, "%s", name ? name : "");
  errorCount = 0;
  // Mode "w" empties any log left by an earlier run.
  file = platform::OpenFile(fileName, "w");
  if (!file) return;

  std::fputs("<HTML>\n<HEAD>  <TITLE> moltrave Log file  </TITLE>  </HEAD>\n", file);
  std::fputs("<BODY>\n", file);
  std::fputs("<FONT  STYLE='FONT-SIZE: 10pt'>\n<PRE>", file);
  platform::LocalTime t = platform::GetLocalTime();
  std::fprintf(file, "\n<B><FONT color= '0000ff'>Log file opened: %d/%02d/%02d - %02d:%02d:%02d </FONT></B>\n\n",
               t.year, t.month, t.day, t.hour, t.minute, t.second);
  Write("%s", kStars);
  Write("%s", platform::CommandLine().c_str());
  Write("%s", kStars);
  WriteSystemReport(*this);
  // The constructor ends with the file closed; the next write reopens it in append mode.
  Close();
}

OLogFile::~OLogFile() { Finish(); }

void OLogFile::Finish() {
  // Finish works whether the file is open or closed; if it cannot be opened, nothing is written.
  Reopen();
  if (!file) return;
  platform::LocalTime t = platform::GetLocalTime();
  std::fprintf(file, "\n<B><FONT color= '0000ff'>Total Errors = %d\n", errorCount);
  std::fprintf(file, "Log file closed: %d/%02d/%02d - %02d:%02d:%02d </FONT></B>\n\n", t.year, t.month, t.day,
               t.hour, t.minute, t.second);
  Close();
}

void OLogFile::Reopen() {
  if (!file) file = platform::OpenFile(fileName, "a");
}

void OLogFile::Close() {
  if (file) std::fclose(file);
  file = nullptr;
}

void OLogFile::WriteStamped(const char* mark) {
  Reopen();
  if (!file) return;
  // At 1234 ms this gives "   1234> " then the mark and the formatted line.
  std::fprintf(file, "%7d> %s%s\n", static_cast<int>(platform::MillisecondsSinceStart()), mark, line);
  std::fflush(file);
  // keepOpen is set true in the constructor, so after a reopen the file stays open until Close.
  if (!keepOpen) Close();
}

void OLogFile::WriteV(const char* format, va_list args) {
  line[0] = '\0';
  // Output longer than line is cut; a null format writes an empty stamped line.
  if (format) std::vsnprintf(line, sizeof line, format, args);
  WriteStamped("");
}

void OLogFile::ErrorV(const char* format, va_list args) {
  line[0] = '\0';
  if (format) std::vsnprintf(line, sizeof line, format, args);
  Reopen();
  if (!file) return;  // a log that cannot be opened counts nothing
  // Counted only once the file is open, so the total matches the errors written.
  ++errorCount;
  WriteStamped("<B><FONT color= 'ff0000'>Error:</FONT></B> ");
}

void OLogFile::Write(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteV(format, args);
  va_end(args);
}

void OLogFile::Error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ErrorV(format, args);
  va_end(args);
}

// ---- the program's log ------------------------------------------------------

namespace {
OLogFile* gGlobalLog = nullptr;

void FinishGlobalLog() {
  if (gGlobalLog) gGlobalLog->Finish();
}

OLogFile* MakeGlobalLog() {
  // Never destroyed: see olog.h.
  alignas(OLogFile) static unsigned char storage[sizeof(OLogFile)];
  // The log is the first file the program writes: the folder it writes into
  // is settled first.
  platform::SetUpGameFolders();
  // FRL_LOG_FILE overrides the file name when set and not empty.
  const char* name = std::getenv("FRL_LOG_FILE");
  if (!name || !*name) name = "Report.html";
  // Placement new in static storage: no destructor runs at exit, so the footer comes only from the
  // atexit handler.
  gGlobalLog = new (storage) OLogFile(name);
  std::atexit(FinishGlobalLog);
  return gGlobalLog;
}
}  // namespace

OLogFile& OLogFile::Global() {
  // Initialized once, on the first call; later calls return the same log.
  static OLogFile* const log = MakeGlobalLog();
  return *log;
}

OGlobalLog gLog;

namespace {
// The log exists before main, with its head and the report at the top.
[[maybe_unused]] const bool gLogMade = (OLogFile::Global(), true);
}  // namespace

void OGlobalLog::Write(const char* format, ...) const {
  va_list args;
  va_start(args, format);
  Get().WriteV(format, args);
  va_end(args);
}

void OGlobalLog::Error(const char* format, ...) const {
  va_list args;
  va_start(args, format);
  Get().ErrorV(format, args);
  va_end(args);
}

// ---- report of the machine --------------------------------------------------

void WriteSystemReport(OLogFile& log) {
  platform::SystemFacts s = platform::ReadSystemFacts();
  platform::DisplayFacts d = platform::ReadDisplayFacts();

  // From the constructor the file is still open; Reopen opens it in append mode only when closed.
  log.Reopen();
  Blank(log);

  Title(log, "System");
  if (!s.systemName.empty()) log.Write("   %s detected", s.systemName.c_str());
  int major = 0, minor = 0, build = 0;
  // Fields sscanf cannot read stay 0: release "5.15" prints 5.15.0.
  std::sscanf(s.release.c_str(), "%d.%d.%d", &major, &minor, &build);
  std::string detail = s.release;
  if (!s.version.empty()) detail += " " + s.version;
  if (!s.machine.empty()) detail += " " + s.machine;
  // There is no platform id here: 0.
  log.Write("   Version %d.%d.%d %s; Platform ID:%d;", major, minor, build, detail.c_str(), 0);
  Blank(log);

  Title(log, "Processor");
  log.Write("   Number of processors: %d", s.processorCount);
  for (size_t i = 0; i < s.processors.size(); ++i) {
    const platform::SystemFacts::Processor& p = s.processors[i];
    log.Write("    Processor#%d:", static_cast<int>(i));
    if (!p.name.empty()) log.Write("        Type: %s", p.name.c_str());
    if (!p.id.empty()) log.Write("        ID: %s ", p.id.c_str());
    if (!p.vendor.empty()) log.Write("        Vendor: %s ", p.vendor.c_str());
    if (p.features) log.Write("        Features: 0x%X", p.features);
    if (p.mhz > 0) log.Write("        Speed: %d MHz", p.mhz);
  }
  if (s.processors.empty()) {
    // With no processors listed, the section prints three lines of zeros instead.
    log.Write("   ProcessorType: NOT DETECTED = %d", 0);
    log.Write("   ProcessorRevision        : 0x%x", 0);
    log.Write("   ProcessorLevel           : 0x%x", 0);
  }
  Blank(log);

  WriteVideoSection(log, d);
  WriteScreenSection(log, d);

  Title(log, "Memory status");
  // Percent of total not available: 8,000,000,000 total with 2,000,000,000 available gives 75; a
  // zero total gives 0.
  int inUse = s.memTotal ? static_cast<int>((s.memTotal - s.memAvailable) * 100 / s.memTotal) : 0;
  log.Write("   memory in use:  %d percent", inUse);
  log.Write("   free physical memory: %d of %d Mb", Megabytes(s.memAvailable), Megabytes(s.memTotal));
  log.Write("   free paging file:     %d of %d Mb", Megabytes(s.swapFree), Megabytes(s.swapTotal));
  log.Write("   free virtual memory:  %d of %d Mb", Megabytes(s.virtFree), Megabytes(s.virtTotal));
  Blank(log);

  Title(log, "Paths");
  log.Write("   Windows folder %s", s.homeFolder.c_str());
  log.Write("   System  folder %s", s.executableFolder.c_str());
  log.Write("   Current folder %s", s.currentFolder.c_str());
  Blank(log);
}

void WriteSystemReport() { WriteSystemReport(OLogFile::Global()); }

void WriteDisplayReport(OLogFile& log) {
  // Writes the video and screen sections alone, without the system, processor, memory and path
  // sections.
  platform::DisplayFacts d = platform::ReadDisplayFacts();
  WriteVideoSection(log, d);
  WriteScreenSection(log, d);
}

// ---- error box and shell ----------------------------------------------------

void ErrorBox(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  text[0] = '\0';
  if (format) std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  OLogFile& log = OLogFile::Global();
  // Logged as an error first, counting toward the total.
  log.Error("%s", text);
  // The log is closed before the box is shown; the next write reopens it for appending.
  log.Close();
  platform::ShowMessageBox(text, "", platform::kMessageOk);
}

void ShellOpen(const char* target) {
  // A null target does nothing.
  if (target) platform::OpenAddress(target);
}

// The HTML log of the program ("Report.html" in the current folder), the
// hardware report written at its top, the error box and the shell opener.
//
// Every line is "%7d> text" with the milliseconds since the process started;
// error lines carry a red "Error:" mark and are counted. Each line is flushed
// at once, so nothing is lost when the program dies.
#pragma once

#include <cstdarg>

#if defined(__GNUC__)
#define OLOG_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define OLOG_PRINTF(fmt, args)
#endif

#include <cstdio>

class OLogFile {
 public:
  // Creates (or empties) the file and writes the head, the opening time,
  // the command line and the report of the machine, then closes the file.
  explicit OLogFile(const char* fileName);
  // Writes the error count and the closing time.
  ~OLogFile();
  OLogFile(const OLogFile&) = delete;
  OLogFile& operator=(const OLogFile&) = delete;

  void Write(const char* format, ...) OLOG_PRINTF(2, 3);
  void Error(const char* format, ...) OLOG_PRINTF(2, 3);
  void WriteV(const char* format, va_list args);
  void ErrorV(const char* format, va_list args);
  // Opens the file for appending when it is closed.
  void Reopen();
  void Close();
  // The closing lines ("Total Errors = ..." and the closing time); the
  // destructor does this. Later lines are still appended after them.
  void Finish();

  int ErrorCount() const { return errorCount; }
  const char* FileName() const { return fileName; }

  // The program's log, made on first use (see gLog below).
  static OLogFile& Global();

  FILE* file = nullptr;    // the open file, or null while closed
  bool keepOpen = true;    // lines leave the file open
  int errorCount = 0;      // number of error lines written
  char fileName[1024] = {};
  char line[16384] = {};   // formatting buffer of one message (at most 16383 characters)

 private:
  void WriteStamped(const char* mark);
};

// gLog: the program's one log, "Report.html" in the current folder.
//
// Global objects of every layer may log from their constructors and
// destructors, and C++ does not order the construction of globals across
// files. So gLog is an empty handle whose construction cannot come too late
// (it has no state: constant initialisation), and the log object behind it
// is made on first use, in storage that is never destroyed: the closing lines
// are written by an exit handler registered when the log is made, and a line
// logged later (from a destructor that runs after it) is still appended.
// olog.cpp makes the log during static initialisation, so the file exists
// with its head and report before main even when nothing logs. The
// environment variable FRL_LOG_FILE, when set, names another file (the test
// programs each keep their own).
class OGlobalLog {
 public:
  constexpr OGlobalLog() = default;
  OLogFile& Get() const { return OLogFile::Global(); }
  OLogFile* operator->() const { return &OLogFile::Global(); }
  void Write(const char* format, ...) const OLOG_PRINTF(2, 3);
  void Error(const char* format, ...) const OLOG_PRINTF(2, 3);
  void Reopen() const { Get().Reopen(); }
  void Close() const { Get().Close(); }
  int ErrorCount() const { return Get().ErrorCount(); }
};
extern OGlobalLog gLog;

// Writes the report of the machine (system, processors, video card, screen,
// memory, folders) into the log; the second form into gLog.
void WriteSystemReport(OLogFile& log);
void WriteSystemReport();
// The video card and screen sections alone, for the window layer to add once
// a display and an OpenGL context exist.
void WriteDisplayReport(OLogFile& log);

// Logs the message as an error of gLog (at most 1023 characters), closes the
// log file and shows the message in a modal box with an OK button. Returns
// when the box is closed; callers that must stop end the process themselves.
void ErrorBox(const char* format, ...) OLOG_PRINTF(1, 2);

// Opens a web address (http or https) with the desktop's handler. Anything
// else is refused; the result is not reported.
void ShellOpen(const char* target);

/*
 * Exercises the HTML log writer OLogFile, the shared log gLog, ErrorBox and ShellOpen by reading
 * the written file back from disk and by capturing stderr. The helpers read the file, split it
 * into lines, strip the "%7d> " stamp that begins each logged line, match text where '#' stands
 * for a digit, and find a stamped line by its text. The first test walks the whole file: head,
 * command line, machine report sections in order, messages, the cut of a long message and the
 * closing lines. The remaining tests cover a path that cannot be opened, the headless error box
 * and which targets ShellOpen accepts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/olog.h"

namespace {

// Reads the whole file in binary mode, so carriage returns reach the checks unchanged.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Splits on line feeds only and keeps empty lines in the middle, so "a\n\nb\n" gives {"a", "",
// "b"} with no empty entry after the last line feed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // A last piece without a closing line feed is still returned.
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// The text of a stamped line ("%7d> text"), or "" with ok = false when it is not one.
std::string Stamped(const std::string& line, bool* ok) {
  *ok = false;
  // The stamp is a number right-aligned in seven columns followed by "> ", so '>' must sit at
  // index 7 and the text starts at index 9.
  if (line.size() < 9 || line[7] != '>' || line[8] != ' ') return std::string();
  size_t i = 0;
  while (i < 6 && line[i] == ' ') ++i;
  // At most six leading blanks are skipped, so at least the last stamp column must be a digit; a
  // blank inside the number, as in "  12 3> x", is rejected.
  for (; i < 7; ++i)
    if (line[i] < '0' || line[i] > '9') return std::string();
  *ok = true;
  return line.substr(9);
}

// Finds text matching the pattern, where '#' stands for any digit.
bool ContainsPattern(const std::string& text, const std::string& pattern) {
  // Tries every start position; a pattern longer than the text runs no iteration and gives false.
  for (size_t at = 0; at + pattern.size() <= text.size(); ++at) {
    size_t k = 0;
    for (; k < pattern.size(); ++k) {
      char c = text[at + k];
      if (pattern[k] == '#' ? (c < '0' || c > '9') : c != pattern[k]) break;
    }
    if (k == pattern.size()) return true;
  }
  return false;
}

// Returns the first index at or after from whose stamped text equals wanted, or npos.
size_t IndexOf(const std::vector<std::string>& lines, const std::string& wanted, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i) {
    bool ok;
    // The ok check keeps an unstamped line, whose Stamped result is "", from matching an empty
    // wanted.
    if (Stamped(lines[i], &ok) == wanted && ok) return i;
  }
  return std::string::npos;
}

// Each /proc/meminfo line is a key, a number and a unit, so the unit is discarded before the next
// key is read; the result is 0 when the key is absent or the file cannot be read.
uint64_t MemTotalBytes() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  uint64_t kb = 0;
  while (in >> key >> kb) {
    // The file gives kilobytes; multiplying by 1024 gives bytes.
    if (key == "MemTotal:") return kb * 1024;
    std::string unit;
    std::getline(in, unit);
  }
  return 0;
}

}  // namespace

TEST(Log, FileHasHeadReportLinesAndClosing) {
  const std::string name = "log_test_report.html";
  std::string longText(20000, 'q');
  {
    // Construction writes the head and the machine report, then closes the file, as the next check
    // shows.
    OLogFile log(name.c_str());
    EXPECT_EQ(nullptr, log.file) << "closed after the report";

    std::string head = ReadText(name);
    const std::string prefix =
        "<HTML>\n<HEAD>  <TITLE> moltrave Log file  </TITLE>  </HEAD>\n<BODY>\n"
        "<FONT  STYLE='FONT-SIZE: 10pt'>\n<PRE>\n<B><FONT color= '0000ff'>Log file opened: ";
    ASSERT_EQ(prefix, head.substr(0, prefix.size()));
    EXPECT_TRUE(ContainsPattern(head, "Log file opened: ####/##/## - ##:##:## </FONT></B>\n\n"));

    // Writing reopens the file and leaves it open.
    log.Write("hello %d", 5);
    // Flushed at once: the line is in the file while it stays open.
    EXPECT_NE(nullptr, log.file);
    EXPECT_NE(std::string::npos, ReadText(name).find("> hello 5\n"));
    log.Error("bad %s", "thing");
    // The argument is printed through "%s", so its own '%' characters and "%s" appear verbatim.
    log.Error("%s", "100% sure, %s kept");
    // 20000 characters, longer than the 16383-character cut checked below.
    log.Write("%s", longText.c_str());
    // Only Error calls are counted, never Write.
    EXPECT_EQ(2, log.ErrorCount());
  }

  // Leaving the scope destroys the log, which appends the closing lines read here.
  std::string text = ReadText(name);
  std::vector<std::string> lines = Lines(text);
  const std::string stars(52, '*');

  // Command line between two rows of asterisks.
  size_t s1 = IndexOf(lines, stars);
  ASSERT_NE(std::string::npos, s1);
  bool ok;
  EXPECT_NE(std::string::npos, Stamped(lines[s1 + 1], &ok).find("test_foundation"));
  EXPECT_EQ(stars, Stamped(lines[s1 + 2], &ok));

  // The report of this machine, section by section in order.
  size_t sys = IndexOf(lines, "System" + std::string(44, '*'));
  size_t cpu = IndexOf(lines, "Processor" + std::string(41, '*'));
  size_t scr = IndexOf(lines, "Screen resolution" + std::string(33, '*'));
  size_t mem = IndexOf(lines, "Memory status" + std::string(37, '*'));
  size_t paths = IndexOf(lines, "Paths" + std::string(45, '*'));
  ASSERT_NE(std::string::npos, paths);
  EXPECT_LT(s1, sys);
  EXPECT_LT(sys, cpu);
  EXPECT_LT(cpu, scr);
  EXPECT_LT(scr, mem);
  EXPECT_LT(mem, paths);
  // A blank line is a stamped empty line and an empty line.
  EXPECT_EQ("", Stamped(lines[sys - 2], &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ("", lines[sys - 1]);
  EXPECT_EQ(sys + 1, IndexOf(lines, "   Linux detected", sys));
  // The reported processor count must equal the number of online processors the system gives.
  EXPECT_NE(std::string::npos, IndexOf(lines, "   Number of processors: " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)), cpu));
  EXPECT_NE(std::string::npos, IndexOf(lines, "    Processor#0:", cpu));
  EXPECT_NE(std::string::npos, IndexOf(lines, "   Screen resolution = (0,0)", scr));
  EXPECT_NE(std::string::npos, IndexOf(lines, "   Screen 0 bits per pixel ", scr));
  std::string memLine = Stamped(lines[mem + 2], &ok);
  int freeMb = -1, totalMb = -1;
  ASSERT_EQ(2, std::sscanf(memLine.c_str(), "   free physical memory: %d of %d Mb", &freeMb, &totalMb)) << memLine;
  // The report counts megabytes of 1000000 bytes, so the total from /proc/meminfo is divided the
  // same way before comparing.
  EXPECT_EQ(static_cast<int>(MemTotalBytes() / 1000000), totalMb);
  EXPECT_LE(freeMb, totalMb);
  char cwd[4096];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  // The current folder is the third line after the Paths header.
  EXPECT_EQ(paths + 3, IndexOf(lines, std::string("   Current folder ") + cwd, paths));

  // Lines written after construction come after the report, one per message.
  size_t hello = IndexOf(lines, "hello 5");
  ASSERT_NE(std::string::npos, hello);
  EXPECT_GT(hello, paths);
  // Errors carry a red bold prefix and follow the hello line directly, one line per message.
  EXPECT_EQ(hello + 1, IndexOf(lines, "<B><FONT color= 'ff0000'>Error:</FONT></B> bad thing"));
  EXPECT_EQ(hello + 2, IndexOf(lines, "<B><FONT color= 'ff0000'>Error:</FONT></B> 100% sure, %s kept"));
  // A message is cut to 16383 characters.
  EXPECT_EQ(std::string(16383, 'q'), Stamped(lines[hello + 3], &ok));

  // Every line up to the closing one is stamped, or empty, or part of the head.
  for (size_t i = s1; i <= hello + 3; ++i) {
    if (lines[i].empty()) continue;
    Stamped(lines[i], &ok);
    EXPECT_TRUE(ok) << i << ": " << lines[i];
  }

  // The closing lines.
  const std::string closing =
      "\n<B><FONT color= '0000ff'>Total Errors = 2\nLog file closed: ####/##/## - ##:##:## </FONT></B>\n\n";
  // Guards the unsigned subtraction below, which would wrap if the text were shorter than the
  // closing lines.
  ASSERT_GT(text.size(), closing.size());
  EXPECT_TRUE(ContainsPattern(text.substr(text.size() - closing.size()), closing))
      << text.substr(text.size() - 300);
  // The log never writes a closing HTML tag.
  EXPECT_EQ(std::string::npos, text.find("</HTML>"));
}

// The folder does not exist, so the file never opens; written lines are dropped and errors are not
// counted.
TEST(Log, UnopenableFileLosesLinesAndCountsNothing) {
  OLogFile log("no-such-folder/x/report.html");
  log.Write("lost");
  log.Error("lost too");
  EXPECT_EQ(0, log.ErrorCount());
  EXPECT_EQ(nullptr, log.file);
}

TEST(Log, ErrorBoxLogsCountsClosesAndShowsTheText) {
  setenv("FRL_HEADLESS", "1", 1);  // the box goes to stderr and returns at once
  // gLog is shared by the whole process, so counts are checked relative to its value before the
  // test.
  const int before = gLog.ErrorCount();

  testing::internal::CaptureStderr();
  ErrorBox("%s", std::string(5000, 'e').c_str());
  std::string shown = testing::internal::GetCapturedStderr();
  // The box prints "[] " and the message cut to 1023 characters, then a line feed.
  EXPECT_EQ("[] " + std::string(1023, 'e') + "\n", shown);
  EXPECT_EQ(before + 1, gLog.ErrorCount());
  // Raising the box logs the error and then closes the log file.
  EXPECT_EQ(nullptr, gLog->file) << "closed after the error";

  testing::internal::CaptureStderr();
  // "%%" in the format prints one '%', while "%d" inside the argument stays as text.
  ErrorBox("100%% sure: %s", "a %d stays");
  EXPECT_EQ("[] 100% sure: a %d stays\n", testing::internal::GetCapturedStderr());
  EXPECT_EQ(before + 2, gLog.ErrorCount());

  // The next line opens the log again.
  gLog.Write("after the box");
  EXPECT_NE(nullptr, gLog->file);
  // The error text was written to the file behind gLog, found through FileName.
  std::string text = ReadText(gLog->FileName());
  EXPECT_NE(std::string::npos, text.find("<B><FONT color= 'ff0000'>Error:</FONT></B> 100% sure: a %d stays\n"));
}

TEST(Log, ShellOpenTakesOnlyWebAddressesAsOneArgument) {
  setenv("FRL_HEADLESS", "1", 1);  // the address is shown on stderr instead of opened
  struct Case {
    const char* target;
    const char* shown;
  } cases[] = {
      {"https://example.org/top?name=a b;c", "[open] https://example.org/top?name=a b;c\n"},
      {"http://example.org/", "[open] http://example.org/\n"},
      {"x; touch /tmp/pwn", ""},
      {"file:///etc/passwd", ""},
      {"https://example.org/\nrm", ""},
      {nullptr, ""},
  };
  // Stderr is captured separately for each case, so an empty expectation means that call printed
  // nothing at all.
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    ShellOpen(c.target);
    EXPECT_EQ(c.shown, testing::internal::GetCapturedStderr()) << (c.target ? c.target : "null");
  }
}

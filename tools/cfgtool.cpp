// cfgtool: moves a property-set text in and out of an enciphered file.
//
//   cfgtool encrypt KEY IN OUT   text file IN -> enciphered file OUT
//   cfgtool decrypt KEY IN OUT   enciphered file IN -> text file OUT ("-": standard output)
//   cfgtool check   KEY IN       deciphers IN and checks that its text parses
//
// KEY is the 8-character key of the kind of file, or one of the names
// "config" (level configuration), "options" (options and hi-scores) and
// "save" (saved games). `encrypt` refuses a text that does not parse as a
// property set unless --raw comes first.
//
// Exit status: 0 on success, 1 on failure, 2 on a usage error.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/oencryptedfile.h"
#include "foundation/ofilekeys.h"
#include "foundation/opropertyset.h"
#include "platform/oplatform.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: cfgtool [--raw] encrypt KEY IN OUT\n"
               "       cfgtool decrypt KEY IN OUT\n"
               "       cfgtool check KEY IN\n"
               "KEY: 8 characters, or config | options | save\n");
  return 2;
}

const char* ResolveKey(const char* name) {
  if (std::strcmp(name, "config") == 0) return kLevelConfigKey;
  if (std::strcmp(name, "options") == 0) return kOptionsKey;
  if (std::strcmp(name, "save") == 0) return kSavedGameKey;
  if (std::strlen(name) == static_cast<size_t>(kFileKeyLength)) return name;
  return nullptr;
}

// Where a parse stopped, for the message: the line of the last entry read.
std::string ParseProblem(const std::string& text) {
  OPropertySet set;
  set.Parse(text.c_str());
  if (std::strlen(text.c_str()) != text.size())
    return "the text holds a zero byte (the parser stops there)";
  if (set.error == 0) return std::string();
  std::string where = "before the first entry";
  if (!set.keys.empty()) where = "after the entry \"" + set.keys.back() + "\"";
  return "syntax error " + where;
}

}  // namespace

int main(int argc, char** argv) {
  int a = 1;
  bool raw = false;
  if (a < argc && std::strcmp(argv[a], "--raw") == 0) {
    raw = true;
    ++a;
  }
  if (argc - a < 3) return Usage();
  const std::string command = argv[a];
  const char* keyName = argv[a + 1];
  const char* in = argv[a + 2];
  const char* key = ResolveKey(keyName);
  if (!key) {
    std::fprintf(stderr, "cfgtool: a key has 8 characters (or is config, options or save): \"%s\"\n", keyName);
    return 2;
  }

  if (command == "encrypt") {
    if (argc - a != 4) return Usage();
    const char* out = argv[a + 3];
    std::vector<unsigned char> data;
    if (!platform::ReadWholeFile(in, &data)) {
      std::fprintf(stderr, "cfgtool: cannot read %s\n", in);
      return 1;
    }
    std::string text(data.begin(), data.end());
    if (!raw) {
      std::string problem = ParseProblem(text);
      if (!problem.empty()) {
        std::fprintf(stderr, "cfgtool: %s: %s (use --raw to store it anyway)\n", in, problem.c_str());
        return 1;
      }
    }
    if (!SaveEncryptedFile(out, text, key, kFileKeyLength)) {
      std::fprintf(stderr, "cfgtool: cannot write %s\n", out);
      return 1;
    }
    return 0;
  }

  if (command == "decrypt" || command == "check") {
    if (argc - a != (command == "check" ? 3 : 4)) return Usage();
    std::string text;
    if (!LoadEncryptedFile(in, &text, key, kFileKeyLength)) {
      std::fprintf(stderr, "cfgtool: %s cannot be read with this key (missing, damaged or another key)\n", in);
      return 1;
    }
    if (command == "check") {
      std::string problem = ParseProblem(text);
      if (!problem.empty()) {
        std::fprintf(stderr, "cfgtool: %s: %s\n", in, problem.c_str());
        return 1;
      }
      OPropertySet set;
      set.Parse(text.c_str());
      std::printf("%s: %zu entries\n", in, set.entries.size());
      return 0;
    }
    const char* out = argv[a + 3];
    bool ok;
    if (std::strcmp(out, "-") == 0) {
      ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    } else {
      ok = platform::WriteFileAtomically(out, text.data(), text.size());
    }
    if (!ok) {
      std::fprintf(stderr, "cfgtool: cannot write %s\n", out);
      return 1;
    }
    return 0;
  }
  return Usage();
}

// make-data OUTDIR: writes the game's whole data set into OUTDIR/DATA and
// OUTDIR/SOUNDS - textures, fonts, models, animations, screen layouts,
// sound effects and music - all generated here, the same on every run.
// The game resolves "data\x" and "DATA\x" to the one DATA folder.
//
// make-data OUTDIR --config LEVELS.txt also enciphers the level
// configuration (a property-set text) into DATA/bubbles.cfg with the level
// configuration's key.
//
// make-data OUTDIR --lang ru makes the Russian edition's set: every caption
// of the layouts and the game scene in Russian. A caption the Russian table
// lacks is reported and fails the run, and so is a caption whose text cannot
// fit its box at its kind's size.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/oencryptedfile.h"
#include "foundation/ofilekeys.h"
#include "mdcaptions.h"
#include "mdcommon.h"
#include "mdicon.h"
#include "mdlayouts.h"
#include "mdmodels.h"
#include "mdsound.h"
#include "mdtextures.h"
#include "platform/oplatform.h"

int main(int argc, char** argv) {
  const char* config = nullptr;
  md::Language language = md::Language::kEnglish;
  bool usage = argc < 2 || std::strcmp(argv[1], "--help") == 0;
  for (int i = 2; i + 1 < argc && !usage; i += 2) {
    if (std::strcmp(argv[i], "--config") == 0) config = argv[i + 1];
    else if (std::strcmp(argv[i], "--lang") != 0 || !md::ParseLanguage(argv[i + 1], &language)) usage = true;
  }
  if (usage || argc % 2 != 0) {
    std::fprintf(stderr, "usage: make-data OUTDIR [--config LEVELS.txt] [--lang en|ru]\n");
    return 2;
  }
  md::SetLanguage(language);
  auto started = std::chrono::steady_clock::now();
  std::string out = argv[1];
  if (!md::MakeFolders(out + "/DATA") || !md::MakeFolders(out + "/SOUNDS")) {
    std::fprintf(stderr, "make-data: cannot create %s\n", out.c_str());
    return 1;
  }
  // Each part of the set, timed for the summary.
  struct Part {
    const char* name;
    void (*write)(const std::string&);
  } parts[] = {{"sounds", md::WriteSounds}, {"textures", md::WriteTextures}, {"models", md::WriteModels},
               {"layouts", md::WriteLayouts}, {"icons", md::WriteIcons}};
  std::string timing;
  for (const Part& p : parts) {
    auto t0 = std::chrono::steady_clock::now();
    p.write(out);
    double partMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    timing += std::string(timing.empty() ? "" : ", ") + p.name + " " + std::to_string(int(partMs)) + " ms";
  }
  if (config) {
    // The level configuration is written by hand as text; the game reads it
    // enciphered.
    std::vector<unsigned char> text;
    if (!platform::ReadWholeFile(config, &text) ||
        !SaveEncryptedFile((out + "/DATA/bubbles.cfg").c_str(), std::string(text.begin(), text.end()), kLevelConfigKey,
                           kFileKeyLength)) {
      std::fprintf(stderr, "make-data: cannot encipher %s\n", config);
      ++md::GetStats().failures;
    } else {
      ++md::GetStats().files;
    }
  }
  for (const std::string& caption : md::MissingCaptions()) {
    std::fprintf(stderr, "make-data: no caption in the set's language for \"%s\"\n", caption.c_str());
    ++md::GetStats().failures;
  }
  for (const auto& overflow : md::OverflowingCaptions()) {
    std::fprintf(stderr, "make-data: the caption \"%s\" does not fit its box: %s\n", overflow.first.c_str(),
                 overflow.second.c_str());
    ++md::GetStats().failures;
  }
  const md::Stats& s = md::GetStats();
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  std::printf("make-data: %d files, %zu bytes in %.0f ms (%s)\n", s.files, s.bytes, ms, timing.c_str());
  return s.failures ? 1 : 0;
}

// make-data OUTDIR: writes the game's whole data set into OUTDIR/DATA and
// OUTDIR/SOUNDS - textures, fonts, models, animations, screen layouts,
// sound effects and music - all generated here, the same on every run.
// The game resolves "data\x" and "DATA\x" to the one DATA folder.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "mdcommon.h"
#include "mdlayouts.h"
#include "mdmodels.h"
#include "mdsound.h"
#include "mdtextures.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(stderr, "usage: make-data OUTDIR\n");
    return 2;
  }
  auto started = std::chrono::steady_clock::now();
  std::string out = argv[1];
  if (!md::MakeFolders(out + "/DATA") || !md::MakeFolders(out + "/SOUNDS")) {
    std::fprintf(stderr, "make-data: cannot create %s\n", out.c_str());
    return 1;
  }
  md::WriteSounds(out);
  md::WriteTextures(out);
  md::WriteModels(out);
  md::WriteLayouts(out);
  const md::Stats& s = md::GetStats();
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  std::printf("make-data: %d files, %zu bytes in %.0f ms\n", s.files, s.bytes, ms);
  return s.failures ? 1 : 0;
}

// savekill: writes the player's files through the game's own save paths in a
// loop, so that a script can kill it at any moment and check that every file
// still loads. A test tool.
//
//   savekill write FOLDER [--config FILE] [--count N]
//   savekill check FOLDER LOG [--config FILE]
//
// write: in FOLDER, saves generation after generation of the options
// ("options.dat", as at close), both hi-score tables ("top.dat") and the
// saved games of both kinds and the temporary save ("game0.sav",
// "game1.sav", "tmp.sav"). Every file of generation G carries G in all of
// its marked fields. After each file is written it prints
//   saved NAME G
// and flushes, so that a log of the output tells which copy each file must
// at least be. It starts at one more than the highest generation on disk and
// runs until killed (or N generations).
//
// check: loads every file of FOLDER through the game's loaders and compares
// it with the last "saved" line of LOG for it: each must load, carry one
// generation in all of its fields, and be that generation (the old copy) or
// a later one that a writer had begun (the new copy being written when the
// writer died); never an older one, never one no writer reached. A file that
// is not there is lost when LOG says it was saved, and fine when it was
// never saved (a series' first writer killed before it got to it). Leftover
// files of an unfinished write are counted. Prints one line per file
//   NAME GENERATION|missing ok|WHY
// and a final
//   check ok|FAILED files F leftovers L
// Exit status: 0 when every file is an old or a new copy, 1 otherwise, 2 on
// a usage error.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "game/rules/gautoplay.h"
#include "game/rules/ggame.h"
#include "game/rules/ggamearcade.h"
#include "game/rules/ggun.h"
#include "game/rules/glevelconfig.h"
#include "game/rules/gsounds.h"
#include "game/shell/ghiscoretable.h"
#include "game/shell/goptions.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: savekill write FOLDER [--config FILE] [--count N]\n"
               "       savekill check FOLDER LOG [--config FILE]\n");
  return 2;
}

const char* const kGameFiles[] = {"game0.sav", "game1.sav", "tmp.sav"};

// The name of hi-score row `row` of generation g.
std::string RowName(long g, int row) { return "g" + std::to_string(g) + "r" + std::to_string(row); }

// ---- what a file of one generation holds --------------------------------------

void MarkOptions(GOptions* o, long g) {
  const int v = static_cast<int>(g);
  o->iScore = v;
  o->iSpeed = v;
  o->iUseCounter = v;
  o->iMusicVolume = v % 10001;
}

// The generation the options carry, or -1 when they disagree.
long OptionsGeneration(const GOptions& o) {
  if (o.iSpeed != o.iScore || o.iUseCounter != o.iScore || o.iMusicVolume != o.iScore % 10001) return -1;
  return o.iScore;
}

void MarkTable(GHiScoreTable* t, long g) {
  for (int i = 0; i < GHiScoreTable::kRows; ++i) {
    std::snprintf(t->name[i], GHiScoreTable::kNameSize, "%s", RowName(g, i).c_str());
    t->score[i] = static_cast<int>(g) * 10 + (GHiScoreTable::kRows - i);
  }
}

long TableGeneration(const GHiScoreTable& t) {
  const long g = (t.score[0] - GHiScoreTable::kRows) / 10;
  GHiScoreTable expected;
  MarkTable(&expected, g);
  for (int i = 0; i < GHiScoreTable::kRows; ++i)
    if (t.score[i] != expected.score[i] || std::strcmp(t.name[i], expected.name[i]) != 0) return -1;
  return g;
}

// A table no generation was saved in: as a new file holds it.
bool IsEmptyTable(const GHiScoreTable& t) {
  const GHiScoreTable empty;
  for (int i = 0; i < GHiScoreTable::kRows; ++i)
    if (t.score[i] != empty.score[i] || std::strcmp(t.name[i], empty.name[i]) != 0) return false;
  return true;
}

bool Exists(const char* name) {
  struct stat st;
  return lstat(name, &st) == 0;
}

// ---- the games -----------------------------------------------------------------

// The shell of every game here: options in a map, no screens.
GHeadlessShell gShell;

// A headless game of a kind at its first level.
std::unique_ptr<GGame> MakeGame(GLevelConfig* config, int kind) {
  std::unique_ptr<GGame> game(kind == 1 ? new GGameArcade : new GGame);
  game->Init(config);
  game->NewGame(0, false);
  return game;
}

// Plays a few frames as the demo player.
void PlaySome(GGame* game, int frames) {
  for (int i = 0; i < frames; ++i) {
    if (game->GameState == GGame::kAim && game->gun->IsReady() && i % 40 == 39) {
      const GPoint t = game->ChooseDemoTarget();
      game->Shoot(t.x, t.y, true);
    }
    game->Update(16.0, 16.0);
    if (game->GameState == GGame::kGameOver || game->GameState == GGame::kLost ||
        game->i_state == GGame::kFinishedGame)
      game->NewGame(0, false);
  }
}

long GameGeneration(GLevelConfig* config, const char* file, int kind, std::string* why) {
  auto game = MakeGame(config, kind);
  if (!game->Load(file)) {
    *why = "does not load";
    return -1;
  }
  const std::string wrong = GCheckGameInvariants(*game);
  if (!wrong.empty()) {
    *why = wrong;
    return -1;
  }
  return game->GetScore();
}

// The highest generation any file in the folder holds (-1 for none).
long HighestOnDisk(GLevelConfig* config) {
  long best = -1;
  GOptions o;
  if (o.Load()) best = std::max(best, OptionsGeneration(o));
  for (int kind = 0; kind < 2; ++kind) {
    GHiScoreTable t;
    if (t.Load(kind)) best = std::max(best, TableGeneration(t));
  }
  for (int i = 0; i < 3; ++i) {
    std::string why;
    best = std::max(best, GameGeneration(config, kGameFiles[i], i == 1 ? 1 : 0, &why));
  }
  return best;
}

void Saved(const char* name, long g) {
  std::printf("saved %s %ld\n", name, g);
  std::fflush(stdout);
}

int Write(GLevelConfig* config, long count) {
  // A few shots into each level, so that the saves hold a field in play.
  // They play no further: a game left to play on ends, turns into a demo and
  // writes "tmp.sav" by itself, which would not be in the log.
  std::unique_ptr<GGame> games[2] = {MakeGame(config, 0), MakeGame(config, 1)};
  for (auto& game : games) PlaySome(game.get(), 120);
  const long first = HighestOnDisk(config) + 1;
  std::printf("start %ld\n", first);
  std::fflush(stdout);
  for (long g = first; count <= 0 || g < first + count; ++g) {
    // The options as the close writes them.
    GOptions o;
    MarkOptions(&o, g);
    o.Save();
    Saved("options.dat", g);
    // Each table is written into the file that holds the other's rows.
    for (int kind = 0; kind < 2; ++kind) {
      GHiScoreTable t;
      MarkTable(&t, g);
      t.Save(kind);
      Saved(kind == 0 ? "top0" : "top1", g);
    }
    for (int i = 0; i < 3; ++i) {
      GGame* game = games[i == 1 ? 1 : 0].get();
      game->score.SetValue(static_cast<int>(g));
      if (i == 2)
        game->Save(game->TempPath().c_str());
      else
        game->SaveToSlot();
      Saved(kGameFiles[i], g);
    }
  }
  return 0;
}

// ---- check ---------------------------------------------------------------------

int Check(GLevelConfig* config, const std::string& logPath) {
  // The last generation written of each file, and the highest one any
  // writer may have been in the middle of (a writer starts one above what
  // it finds on disk, so a file's next copy may skip generations).
  std::map<std::string, long> last;
  long newest = -1;
  std::ifstream log(logPath);
  std::string line;
  while (std::getline(log, line)) {
    std::istringstream in(line);
    std::string word, name;
    long g = 0;
    if (!(in >> word)) continue;
    if (word == "saved" && in >> name >> g) {
      last[name] = g;
      newest = std::max(newest, g + 1);
    } else if (word == "start" && in >> g) {
      newest = std::max(newest, g);
    }
  }

  // Each file against the log. A file that is not there is fine as long as
  // no copy of it was saved (the writer was killed before it got to it); one
  // that is there must load and be a copy some writer saved or had begun.
  bool ok = true;
  int files = 0;
  auto judge = [&](const std::string& name, bool there, long g, const std::string& why) {
    ++files;
    auto it = last.find(name);
    const bool saved = it != last.end();
    std::string verdict;
    if (!there) {
      if (saved) verdict = "lost: missing after generation " + std::to_string(it->second) + " was saved";
    } else if (g < 0) {
      verdict = "broken: " + why;
    } else if (g > newest) {
      verdict = "generation " + std::to_string(g) + " that no writer reached (" + std::to_string(newest) +
                " at most)";
    } else if (saved && g < it->second) {
      verdict = "generation " + std::to_string(g) + " where " + std::to_string(it->second) + " to " +
                std::to_string(newest) + " was due";
    }
    if (!verdict.empty()) ok = false;
    const std::string shown = there ? std::to_string(g) : std::string("missing");
    std::printf("%s %s %s\n", name.c_str(), shown.c_str(), verdict.empty() ? "ok" : verdict.c_str());
  };

  GOptions o;
  judge("options.dat", Exists("options.dat"), o.Load() ? OptionsGeneration(o) : -1, "does not load");
  // Both tables live in one file; a table never saved reads as an empty one.
  const bool tablesThere = Exists("top.dat");
  for (int kind = 0; kind < 2; ++kind) {
    GHiScoreTable t;
    const bool loads = t.Load(kind);
    judge(kind == 0 ? "top0" : "top1", tablesThere && !(loads && IsEmptyTable(t)), loads ? TableGeneration(t) : -1,
          "does not load");
  }
  for (int i = 0; i < 3; ++i) {
    std::string why = "mixed generations";
    judge(kGameFiles[i], Exists(kGameFiles[i]), GameGeneration(config, kGameFiles[i], i == 1 ? 1 : 0, &why), why);
  }

  // What an unfinished write may leave behind.
  int leftovers = 0;
  if (DIR* d = opendir(".")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] == '.' && std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        ++leftovers;
    closedir(d);
  }
  std::printf("check %s files %d leftovers %d\n", ok ? "ok" : "FAILED", files, leftovers);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string mode = argv[1];
  const std::string folder = argv[2];
  std::string logPath;
  int next = 3;
  if (mode == "check") {
    if (argc < 4) return Usage();
    logPath = argv[3];
    next = 4;
  } else if (mode != "write") {
    return Usage();
  }
  std::string configPath = "DATA/bubbles.cfg";
  long count = 0;
  for (int i = next; i < argc; i += 2) {
    if (i + 1 >= argc) return Usage();
    const std::string a = argv[i];
    if (a == "--config")
      configPath = argv[i + 1];
    else if (a == "--count")
      count = std::strtol(argv[i + 1], nullptr, 10);
    else
      return Usage();
  }
  // Paths given relative to where the tool was started.
  char here[4096];
  if (!getcwd(here, sizeof here)) return 1;
  if (configPath[0] != '/') configPath = std::string(here) + "/" + configPath;
  if (!logPath.empty() && logPath[0] != '/') logPath = std::string(here) + "/" + logPath;
  if (chdir(folder.c_str()) != 0) {
    std::perror("savekill: folder");
    return 2;
  }

  GLevelConfig config;
  config.Load(configPath.c_str());  // ends the process with 255 when it cannot
  gSceneHooks = nullptr;
  gVisualFactory = nullptr;
  gSoundOutput = nullptr;
  gMusicOutput = nullptr;
  gDemoActive = false;
  gShellHooks = &gShell;
  return mode == "write" ? Write(&config, count) : Check(&config, logPath);
}

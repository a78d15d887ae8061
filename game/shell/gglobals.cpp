// The shell's process-wide objects, in the order they are built.
#include "game/shell/gglobals.h"

#include <cstdlib>

GOptions gOptions;

GHiScoreTable gHiScoreTables[2];

std::string gTypedLevel;

std::string gPublishBaseAddress = "https://scores.frelloon.example/submit.php?e=";
std::string gPublishGameId = "pomKRLE\tjuv";

namespace {
// A non-empty FRL_PUBLISH_KEY wins; an unset or empty variable gives the built-in key.
std::string PublishKey() {
  const char* set = std::getenv("FRL_PUBLISH_KEY");
  return set && *set ? set : "zorvekatplimund";
}
}  // namespace

// Built during this file's static initialisation, after the globals defined above it, so the
// environment is read once at start-up.
std::string gPublishKey = PublishKey();

bool gRussianEdition = false;

GLevelConfig* gLevelConfig = nullptr;
OInterface* gModalRoot = nullptr;
GInterface* gCurrentScreen = nullptr;
bool gAssetsLoaded = false;
bool gLoadAssetsPending = false;
bool gTypingLevel = false;

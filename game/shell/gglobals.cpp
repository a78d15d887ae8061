// The shell's process-wide objects, in the order they are built.
#include "game/shell/gglobals.h"

GOptions gOptions;

GHiScoreTable gHiScoreTables[2];

GColor gBubbleColors[8] = {
    GColor(0.0f, 0.0f, 1.0f, 0.0f),          GColor(0.15f, 0.0f, 0.1685f, 0.0f),
    GColor(0.15625f, 0.78125f, 0.15625f, 0.0f), GColor(1.0f, 0.0f, 1.0f, 0.0f),
    GColor(1.0f, 0.0f, 0.0f, 0.0f),          GColor(0.5f, 0.5f, 0.0f, 0.0f),
    GColor(1.0f, 1.0f, 1.0f, 0.0f),          GColor(0.0f, 0.0f, 0.0f, 0.0f),
};

std::string gTypedLevel;

std::string gPublishBaseAddress = "https://scores.frelloon.example/submit.php?e=";
std::string gPublishGameId = "pomKRLE\tjuv";

bool gRussianEdition = false;

GLevelConfig* gLevelConfig = nullptr;
OInterface* gModalRoot = nullptr;
GInterface* gCurrentScreen = nullptr;
bool gAssetsLoaded = false;
bool gLoadAssetsPending = false;
bool gTypingLevel = false;

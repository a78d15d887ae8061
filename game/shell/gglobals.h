// The game's process-wide objects that the shell owns. They are all defined
// in gglobals.cpp, in one file, so that they are built in the order below
// and destroyed in the reverse order:
//   gOptions, gHiScoreTables, gTypedLevel, gPublishBaseAddress,
//   gPublishGameId (gMainWindow is defined with its class and builds
//   nothing the others need).
// The log, the cameras, the bubble colours, the game resources, the water
// and the reflection objects belong to their own libraries, which make them
// safe to use from any global's constructor.
#pragma once

#include <string>

#include "game/shell/ghiscoretable.h"
#include "game/shell/goptions.h"

class GVisualSpace;
class GLevelConfig;
class GInterface;
class OInterface;

// The level number typed with the right button held.
extern std::string gTypedLevel;

// The score service's submission address (ends in "submit.php?e=") and the
// game identifier it knows the game by. Only the English edition publishes.
extern std::string gPublishBaseAddress;
extern std::string gPublishGameId;
// The key the score service knows the game's submissions by. The
// environment variable FRL_PUBLISH_KEY replaces it.
extern std::string gPublishKey;

// Set by the edition's entry before anything else runs: true in the Russian
// edition (Windows-1251 texts, no score publishing).
extern bool gRussianEdition;

// Values without a constructor, owned by the main window.
extern GLevelConfig* gLevelConfig;
extern OInterface* gModalRoot;        // the root that hosts the open screen
extern GInterface* gCurrentScreen;    // the open screen
extern bool gAssetsLoaded;            // the once-only load has run
extern bool gLoadAssetsPending;       // the intro asked for the once-only load
extern bool gTypingLevel;             // a level number is being typed

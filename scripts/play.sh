#!/usr/bin/env bash
# Installs, builds (the build also makes the data set) and starts the game.
# English edition by default; pass "ru" for the Russian one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DFRL_TESTS=OFF
cmake --build build -j"$(nproc)"
EDITION=frelloons
GAME_DIR="$PWD/build/game"
if [ "${1:-}" = "ru" ]; then EDITION=frelloons-ru; GAME_DIR="$PWD/build/game-ru"; fi
cd "$GAME_DIR"
echo "Starting $GAME_DIR/$EDITION (options, saved games, hi-scores and Report.html are kept in this folder)"
exec "./$EDITION"

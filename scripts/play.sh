#!/usr/bin/env bash
# Installs, builds, makes the data set and starts the game (English edition;
# pass "ru" for the Russian one).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DFRL_TESTS=OFF
cmake --build build -j"$(nproc)"
GAME_DIR="$PWD/build/game"
if [ -x build/tools/make-data ]; then
  build/tools/make-data "$GAME_DIR"
else
  echo "note: the data set generator is not built yet; the game folder has no data."
fi
EDITION=frelloons
if [ "${1:-}" = "ru" ]; then EDITION=frelloons-ru; fi
cd "$GAME_DIR"
echo "Starting $GAME_DIR/$EDITION"
echo "note: so far the program opens its window and closes it again; the playable game is still being built."
exec "./$EDITION"

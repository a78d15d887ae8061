#!/usr/bin/env bash
# tools/screens.sh [BUILD] [OUT]: draws every screen of both editions and a
# game in play of both kinds with the screens' display test (BUILD, default
# build-test, a build with the tests), under an X server of its own when
# DISPLAY is unset, and lays the frames out as one contact sheet:
# OUT/screens.png, OUT/screens.jpg and OUT/screens.txt (default OUT: screens).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build-test}"
OUT="${2:-screens}"
[ -x "$BUILD/tests/test_shell" ] || { echo "no $BUILD/tests/test_shell (configure with -DFRL_TESTS=ON)" >&2; exit 1; }
[ -x "$BUILD/tools/contact-sheet" ] || { echo "no $BUILD/tools/contact-sheet" >&2; exit 1; }
mkdir -p "$OUT/frames"
rm -f "$OUT"/frames/*.ppm
if [ -z "${DISPLAY:-}" ]; then source scripts/lib/xvfb.sh; fi
# The tests' own environment: the system libraries' leaks suppressed, and no
# worker thread of theirs alive at exit, where the leak checker stops every
# thread (the synthesiser's pool, started as the music is let go, crashed it).
source scripts/lib/test-env.sh
FRAMES="$(cd "$OUT/frames" && pwd)"
mkdir -p "$BUILD/test-run"
( cd "$BUILD/test-run" && FRL_HEADLESS=1 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
    FRL_BINARY_DIR="$PWD/.." FRL_LOG_FILE=Report-screens.html FRL_SCREEN_SHOTS="$FRAMES" \
    ./../tests/test_shell --gtest_filter='ScreensOnDisplay.*' )
"$BUILD/tools/contact-sheet" --frames "$OUT/frames" "$OUT"

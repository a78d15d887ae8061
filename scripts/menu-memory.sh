#!/bin/bash
# Peak resident memory of the game in its menu with music: starts the game
# from its folder on a display (an Xvfb of one's own), records the sound to a
# file instead of a sound card, waits, prints VmHWM and ends the game.
#
#   scripts/menu-memory.sh [GAME_FOLDER] [DISPLAY] [SECONDS] [PROGRAM]
#   scripts/menu-memory.sh build/game :99 40 frelloons
#
# NOCARD=1 measures the game without a sound device (the output cannot be
# opened). Measure a Release build.
set -eu
folder=${1:-build/game}
display=${2:-${DISPLAY:-:99}}
seconds=${3:-40}
program=${4:-frelloons}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
sound="$out/sound.raw"
[ "${NOCARD:-0}" = 1 ] && sound="$out/no-such-folder/sound.raw"

cd "$folder"
DISPLAY=$display LIBGL_ALWAYS_SOFTWARE=1 FRL_HEADLESS=1 SDL_AUDIODRIVER=disk \
  SDL_DISKAUDIOFILE="$sound" "./$program" >"$out/log.txt" 2>&1 &
pid=$!
sleep "$seconds"
if ! kill -0 "$pid" 2>/dev/null; then
  echo "the game ended early:" >&2
  cat "$out/log.txt" >&2
  exit 1
fi
peak=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "peak resident memory: $peak kB ($((peak / 1024)) MB)"
if [ -s "$out/sound.raw" ] && command -v sox >/dev/null; then
  sox -t raw -r 44100 -e signed -b 16 -c 2 "$out/sound.raw" -n stats 2>&1 | grep 'RMS lev dB' || true
fi

#!/usr/bin/env bash
# Kills the game's save paths at random moments and checks after every kill
# that each of the player's files is still the old copy or the new one.
#
#   scripts/kill-saves.sh BUILD_DIR [KILLS] [SEED]
#
# BUILD_DIR holds tools/savekill and game/DATA/bubbles.cfg. KILLS defaults
# to 1000, run as FRL_KILL_JOBS series side by side (default 2), each in a
# folder of its own. Each round starts "savekill write", waits until it has
# begun writing, lets it run for a random 0 to 200 ms (about
# fifteen generations, 90 writes of six files, so the kills fall anywhere in
# the writes), kills it with SIGKILL and runs "savekill check", which judges
# the files by the writers' log: a file never saved yet may be missing (a
# series starts in an empty folder), one saved may not. Prints the
# rounds that failed and a final
#   kills K survived S failed F leftovers L
# (L: the most partial files of unfinished writes found in one folder).
# Exit status 0 when every kill was survived.
set -uo pipefail
BUILD="$(cd "${1:?usage: kill-saves.sh BUILD_DIR [KILLS] [SEED]}" && pwd)"
KILLS="${2:-1000}"
SEED="${3:-$(date +%s)}"
TOOL="$BUILD/tools/savekill"
CONFIG="$BUILD/game/DATA/bubbles.cfg"
[ -x "$TOOL" ] && [ -f "$CONFIG" ] || { echo "kill-saves: no $TOOL or $CONFIG"; exit 2; }

WORK="$(mktemp -d /tmp/kill-saves.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
JOBS="${FRL_KILL_JOBS:-2}"
echo "kill-saves: $KILLS kills, seed $SEED, $JOBS series at once"

# One series of kills in a folder of its own; its counts go to its file.
series() {
  local s="$1" count="$2" dir="$WORK/series-$1" k pid start delay l
  local survived=0 failed=0 leftovers=0
  mkdir -p "$dir/files"
  : > "$dir/saved.log"
  RANDOM=$((SEED + s))
  for ((k = 1; k <= count; ++k)); do
    FRL_LOG_FILE=/dev/null "$TOOL" write "$dir/files" --config "$CONFIG" >> "$dir/saved.log" 2> "$dir/write.err" &
    pid=$!
    # Wait for its first line: start-up (reading the files back) is not the
    # window the kills are for.
    start=$(wc -l < "$dir/saved.log")
    for _ in $(seq 1 1000); do
      [ "$(wc -l < "$dir/saved.log")" -gt "$start" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.01
    done
    delay=$((RANDOM % 200))
    sleep "$(printf '0.%03d' "$delay")"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if FRL_LOG_FILE=/dev/null "$TOOL" check "$dir/files" "$dir/saved.log" --config "$CONFIG" > "$dir/check.txt" 2>&1; then
      survived=$((survived + 1))
    else
      failed=$((failed + 1))
      echo "series $s kill $k (after ${delay} ms):"
      sed 's/^/  /' "$dir/check.txt"
    fi
    l=$(awk '/^check /{print $NF}' "$dir/check.txt")
    leftovers=$((leftovers > ${l:-0} ? leftovers : ${l:-0}))
  done
  echo "$survived $failed $leftovers" > "$dir/counts"
}

for ((s = 0; s < JOBS; ++s)); do
  series "$s" $(((KILLS + JOBS - 1 - s) / JOBS)) &
done
wait

survived=0
failed=0
leftovers=0
for ((s = 0; s < JOBS; ++s)); do
  read -r a b c < "$WORK/series-$s/counts"
  survived=$((survived + a))
  failed=$((failed + b))
  leftovers=$((leftovers > c ? leftovers : c))
done
echo "kills $KILLS survived $survived failed $failed leftovers $leftovers"
[ "$failed" = 0 ]

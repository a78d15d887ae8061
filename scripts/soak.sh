#!/usr/bin/env bash
# Runs the whole game for a time with a player of its own (tools/soak): the
# menu over the demo, games of both kinds played through the real shell,
# levels won and lost, saves, hi-scores, options changed, screens opened and
# closed. Samples the resident memory every 10 s.
#
#   scripts/soak.sh BUILD_DIR [SECONDS] [OUT_DIR]
#
# SECONDS defaults to 1800. Needs DISPLAY (an X server with OpenGL, Xvfb
# will do). Writes OUT_DIR/memory.csv (seconds, resident kB), OUT_DIR/soak.log
# (the player's lines), OUT_DIR/stderr.txt, and OUT_DIR/memory.svg.
# Fails on a crash, a sanitizer report, a hang (no sign of life for 60 s),
# or resident memory more than 10% above its value at 5 minutes at any later
# sample (runs shorter than 10 minutes report their memory from half their
# time on without judging it).
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:?usage: soak.sh BUILD_DIR [SECONDS] [OUT_DIR]}" && pwd)"
SECONDS_TO_RUN="${2:-1800}"
OUT="${3:-$(mktemp -d /tmp/soak.XXXXXX)}"
mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"
[ -n "${DISPLAY:-}" ] || { echo "soak: no DISPLAY"; exit 2; }

# A game folder of its own: the data linked, the player's files fresh, the
# window not full screen (a test display may lack that mode).
RUN="$(mktemp -d /tmp/soak-run.XXXXXX)"
trap 'rm -rf "$RUN"' EXIT
ln -s "$BUILD/game/DATA" "$RUN/DATA"
ln -s "$BUILD/game/SOUNDS" "$RUN/SOUNDS"
printf 'GameKind=1\niMusic=1\niSound=1\niMusicVolume=10000\niSoundVolume=5000\niAutosave=1\niFirstUse=1\niFullscreen=0\niResolution=1\niShowBonusInfo=1\niFirstStart=1\niSpeed=5000\n' > "$RUN/options.txt"
"$BUILD/tools/cfgtool" encrypt options "$RUN/options.txt" "$RUN/options.dat" >/dev/null || exit 2
rm -f "$RUN/options.txt"

# Memory is judged from 5 minutes on; a shorter run (the CI's, where the
# sanitizer's own bookkeeping still grows) only reports it.
reference_at=300
judge_memory=1
if [ "$SECONDS_TO_RUN" -lt 600 ]; then reference_at=$((SECONDS_TO_RUN / 2)); judge_memory=0; fi

export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" FRL_HEADLESS=1 HOME="$RUN"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/tests/lsan.supp:print_suppressions=0}"
# As in the tests' environment: no guessing at the bounds of dynamic TLS
# blocks, which made the leak checker crash at exit now and then.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0}"
(cd "$RUN" && exec "$BUILD/tools/soak" "${FRL_SOAK_SEED:-$$}") > "$OUT/soak.log" 2> "$OUT/stderr.txt" &
pid=$!
echo "seconds,rss_kb" > "$OUT/memory.csv"
start=$(date +%s)
problem=""
last_life=$start
last_lines=0
while :; do
  sleep 10
  now=$(date +%s)
  t=$((now - start))
  if ! kill -0 "$pid" 2>/dev/null; then problem="the game ended by itself after ${t} s"; break; fi
  rss=$(awk '/^VmRSS:/{print $2}' "/proc/$pid/status" 2>/dev/null)
  [ -n "$rss" ] && echo "$t,$rss" >> "$OUT/memory.csv"
  lines=$(wc -l < "$OUT/soak.log")
  if [ "$lines" -gt "$last_lines" ]; then last_lines=$lines; last_life=$now; fi
  if [ $((now - last_life)) -ge 60 ]; then problem="no sign of life for 60 s at ${t} s"; break; fi
  [ "$t" -ge "$SECONDS_TO_RUN" ] && break
done

status=0
if kill -0 "$pid" 2>/dev/null; then
  kill -TERM "$pid"
  for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    [ -z "$problem" ] && problem="it did not close within 30 s"
    kill -KILL "$pid"
  fi
fi
wait "$pid"
status=$?
if [ -z "$problem" ] && [ "$status" != 0 ]; then problem="exit status $status"; fi
if grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$OUT/stderr.txt"; then
  problem="${problem:+$problem; }a sanitizer report"
fi

# Memory at the reference time and its highest value after it.
read -r ref peak end_rss <<< "$(awk -F, -v r="$reference_at" 'NR > 1 {
    if (ref == "" && $1 >= r) ref = $2
    if (ref != "" && $2 > peak) peak = $2
    last = $2 }
  END { print (ref == "" ? 0 : ref), (peak == "" ? 0 : peak), (last == "" ? 0 : last) }' "$OUT/memory.csv")"
if [ "$judge_memory" = 1 ] && [ "$ref" -gt 0 ] && [ $((peak * 100)) -gt $((ref * 110)) ]; then
  problem="${problem:+$problem; }memory grew from $ref kB at ${reference_at} s to $peak kB"
fi
python3 "$ROOT/scripts/plot-memory.py" "$OUT/memory.csv" "$OUT/memory.svg" "$reference_at" 2>/dev/null || true

tail -n 1 "$OUT/soak.log"
echo "soak: ${SECONDS_TO_RUN} s, memory ${ref} kB at ${reference_at} s, ${end_rss} kB at the end, peak ${peak} kB after ${reference_at} s; output in $OUT"
if [ -n "$problem" ]; then
  echo "soak FAILED: $problem"
  tail -n 40 "$OUT/stderr.txt"
  exit 1
fi
echo "soak ok"

#!/usr/bin/env bash
# Starts the game on damaged copies of its game folder: for each file under
# DATA/ and SOUNDS/ (the level set included) the file missing, cut to half,
# cut to 10 bytes, and with bytes flipped in its middle. Each run must either
# reach the menu over the demo level and close cleanly when asked, or end
# with exit code 255 after its message ("Error: some files cannot be loaded!
# Please reinstall." or the level set's own). Never a crash, a sanitizer
# report, a hang, or an end with exit code 0 after an error box. (A message
# after which the game goes on, as for a music piece that does not load,
# counts as a run.)
#
#   scripts/damaged-data.sh BUILD_DIR [all | sample [PER_KIND] | CASES] [SEED]
#
# "all" (the default) tries every file with every damage; "sample" tries
# PER_KIND files (default 1) of each file kind (extension), each with one
# damage, chosen by SEED (printed, so that a failure can be run again); a
# file CASES lists "FILE DAMAGE" lines to run.
# Needs DISPLAY. Runs FRL_DAMAGE_JOBS programs at once (default 2). Prints a
# line per failure and the counts:
#   damaged runs N ran R refused X failed F
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:?usage: damaged-data.sh BUILD_DIR [all | sample [PER_KIND]] [SEED]}" && pwd)"
MODE="${2:-all}"
PER_KIND=1
if [ "$MODE" = sample ] && [[ "${3:-}" =~ ^[0-9]+$ ]] && [ -n "${4:-}" ]; then PER_KIND="$3"; shift; fi
SEED="${3:-$(date +%s)}"
JOBS="${FRL_DAMAGE_JOBS:-2}"
GAME="$BUILD/game"
PROGRAM="$GAME/frelloons"
MENU_LIMIT="${FRL_DAMAGE_LIMIT:-90}"  # seconds to reach the menu at most
[ -x "$PROGRAM" ] || { echo "damaged-data: no $PROGRAM"; exit 2; }
[ -n "${DISPLAY:-}" ] || { echo "damaged-data: no DISPLAY"; exit 2; }
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" FRL_HEADLESS=1
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/tests/lsan.supp:print_suppressions=0}"

WORK="$(mktemp -d /tmp/damaged-data.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
printf 'GameKind=1\niMusic=1\niSound=1\niMusicVolume=10000\niSoundVolume=5000\niAutosave=1\niFirstUse=1\niFullscreen=0\niResolution=1\niShowBonusInfo=1\niFirstStart=1\niSpeed=5000\n' > "$WORK/options.txt"
"$BUILD/tools/cfgtool" encrypt options "$WORK/options.txt" "$WORK/options.dat" >/dev/null || exit 2

DAMAGES=(missing half ten flip)
mapfile -t FILES < <(cd "$GAME" && find DATA SOUNDS -type f | sort)

# The cases: "file damage" lines.
cases="$WORK/cases.txt"
if [ -f "$MODE" ]; then
  cp "$MODE" "$cases"  # "file damage" lines of a run to repeat
elif [ "$MODE" = all ]; then
  for f in "${FILES[@]}"; do for d in "${DAMAGES[@]}"; do echo "$f $d"; done; done > "$cases"
else
  echo "damaged-data: sample of $PER_KIND per kind, seed $SEED"
  RANDOM=$SEED
  for ext in $(printf '%s\n' "${FILES[@]}" | sed 's/.*\.//' | sort -u); do
    mapfile -t same < <(printf '%s\n' "${FILES[@]}" | grep "\.$ext\$")
    for ((i = 0; i < PER_KIND && i < ${#same[@]}; ++i)); do
      echo "${same[RANDOM % ${#same[@]}]} ${DAMAGES[RANDOM % 4]}"
    done
  done | sort -u > "$cases"
fi

damage() {  # FILE KIND: replaces the link FILE by its damaged copy
  local target="$1" kind="$2" orig size
  orig="$(readlink "$target")"
  rm -f "$target"
  size=$(stat -c %s "$orig")
  case "$kind" in
    missing) ;;
    half) head -c $((size / 2)) "$orig" > "$target" ;;
    ten) head -c 10 "$orig" > "$target" ;;
    flip)
      cp "$orig" "$target"
      python3 - "$target" <<'PY'
import sys
p = sys.argv[1]
b = bytearray(open(p, "rb").read())
mid = len(b) // 2
for i in range(max(0, mid - 8), min(len(b), mid + 8)):
    b[i] ^= 0xA5
open(p, "wb").write(bytes(b))
PY
      ;;
  esac
}

# One case: prints "RESULT file damage [detail]".
run_case() {
  local n="$1" file="$2" kind="$3" dir="$WORK/run-$1" pid status t result detail=""
  mkdir -p "$dir"
  cp -as "$GAME/DATA" "$dir/DATA"
  cp -as "$GAME/SOUNDS" "$dir/SOUNDS"
  cp "$WORK/options.dat" "$dir/"
  damage "$dir/$file" "$kind"
  (cd "$dir" && HOME="$dir" FRL_LOG_FILE="$dir/Report.html" exec "$PROGRAM") > "$dir/out.txt" 2> "$dir/err.txt" &
  pid=$!
  # The demo game saves the player's game to tmp.sav as it starts under the
  # menu: then the program has loaded everything and plays a level.
  for ((t = 0; t < MENU_LIMIT * 10; ++t)); do
    [ -e "$dir/tmp.sav" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  local reached=0
  if [ -e "$dir/tmp.sav" ]; then
    reached=1
    sleep 3  # the demo level plays under the menu
  fi
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    for ((t = 0; t < 300; ++t)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
      kill -KILL "$pid"
      detail="did not close"
    fi
    [ "$reached" = 0 ] && detail="hang: no menu within ${MENU_LIMIT} s"
  fi
  wait "$pid"
  status=$?
  local boxes
  boxes=$(grep -c '^\[[^]]*\] ' "$dir/err.txt")
  if grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|Sanitizer" "$dir/err.txt"; then
    result=FAILED; detail="sanitizer report: $(grep -m1 -E 'ERROR|runtime error' "$dir/err.txt")"
  elif [ -n "$detail" ]; then
    result=FAILED
  elif [ "$status" = 255 ]; then
    if grep -qE '^\[[^]]*\] (Error: some files cannot be loaded! Please reinstall\.|Can not open file bubbles\.cfg!|Some files are corrupted! Please reinstall the game!)$' "$dir/err.txt"; then
      result=refused
    else
      result=FAILED; detail="exit 255 without its message"
    fi
  elif [ "$status" = 0 ] && [ "$reached" = 1 ]; then
    # A message that lets the game go on (a music piece that does not load
    # plays nothing) is no failure: the game ran and closed when asked.
    result=ran
    [ "$boxes" -gt 0 ] && detail="went on after: $(grep -m1 '^\[' "$dir/err.txt")"
  elif [ "$status" = 0 ] && [ "$boxes" -gt 0 ]; then
    result=FAILED; detail="exit 0 after an error box: $(grep -m1 '^\[' "$dir/err.txt")"
  else
    result=FAILED; detail="exit status $status"
  fi
  echo "$result $file $kind${detail:+ ($detail)}"
  if [ "$result" = FAILED ]; then
    tail -n 20 "$dir/err.txt" | sed 's/^/    /'
  fi
  rm -rf "$dir"
}

total=$(wc -l < "$cases")
echo "damaged-data: $total runs, $JOBS at a time"
n=0
while read -r file kind; do
  n=$((n + 1))
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n; done
  run_case "$n" "$file" "$kind" >> "$WORK/results.txt" &
done < "$cases"
wait

ran=$(grep -c '^ran ' "$WORK/results.txt")
refused=$(grep -c '^refused ' "$WORK/results.txt")
failed=$(grep -c '^FAILED ' "$WORK/results.txt")
if [ -n "${FRL_DAMAGE_RESULTS:-}" ]; then sort -k2 "$WORK/results.txt" > "$FRL_DAMAGE_RESULTS"; fi
grep -A20 '^FAILED ' "$WORK/results.txt"
for d in "${DAMAGES[@]}"; do
  echo "  $d: ran $(grep -c "^ran .* $d\$" "$WORK/results.txt") refused $(grep -c "^refused .* $d\$" "$WORK/results.txt") failed $(grep -c "^FAILED .* $d\b" "$WORK/results.txt")"
done
echo "damaged runs $total ran $ran refused $refused failed $failed"
[ "$failed" = 0 ]

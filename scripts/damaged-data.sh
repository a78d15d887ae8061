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
# "all" (the default) tries every file with every damage, in an order that
# SEED shuffles; "sample" tries PER_KIND files (default 1) of each file kind
# (extension), each with one damage, chosen by SEED (printed, so that a
# failure can be run again); a file CASES lists "FILE DAMAGE" lines to run.
#
# Needs DISPLAY. Runs FRL_DAMAGE_JOBS programs at once (default 2), all on
# DISPLAY; or, with FRL_DAMAGE_DISPLAYS (X displays such as ":5 :6 :7", each
# a screen of 1024 x 768 no one else uses), one program on each, where the
# run clicks the intro's start button as soon as it shows (instead of the
# intro's own 5 s) and ends as soon as the menu and the level under it are
# on the screen (instead of a fixed 3 s).
#
# Each case ends in one line "ran|refused|FAILED FILE DAMAGE [(detail)]"
# appended to FRL_DAMAGE_RESULTS (a file of the run's own when unset) as soon
# as it is known; the last lines of a failed program's error output go to
# the same name with ".log" added. A results file that already holds lines
# resumes: its cases that ran or were refused are not run again (failed ones
# are) and count in the tally, which takes the last line of each case.
# Prints a line per failure and the counts, per damage and in all:
#   damaged runs N ran R refused X failed F
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:?usage: damaged-data.sh BUILD_DIR [all | sample [PER_KIND]] [SEED]}" && pwd)"
MODE="${2:-all}"
PER_KIND=1
if [ "$MODE" = sample ] && [[ "${3:-}" =~ ^[0-9]+$ ]] && [ -n "${4:-}" ]; then PER_KIND="$3"; shift; fi
SEED="${3:-$(date +%s)}"
JOBS="${FRL_DAMAGE_JOBS:-2}"
read -r -a DISPLAYS <<< "${FRL_DAMAGE_DISPLAYS:-}"
if [ "${#DISPLAYS[@]}" -gt 0 ]; then JOBS=${#DISPLAYS[@]}; fi
GAME="$BUILD/game"
PROGRAM="$GAME/frelloons"
MENU_LIMIT="${FRL_DAMAGE_LIMIT:-90}"  # seconds to reach the menu at most
[ -x "$PROGRAM" ] || { echo "damaged-data: no $PROGRAM"; exit 2; }
[ -n "${DISPLAY:-}" ] || { echo "damaged-data: no DISPLAY"; exit 2; }
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" FRL_HEADLESS=1
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/tests/lsan.supp:print_suppressions=0}"
# As in the tests' environment: no guessing at the bounds of dynamic TLS
# blocks, which made the leak checker crash at exit now and then.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0}"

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
  # In an order of SEED's, so that a part of the sweep covers every kind of
  # file and damage alike.
  echo "damaged-data: every file with every damage, in the order of seed $SEED"
  for f in "${FILES[@]}"; do for d in "${DAMAGES[@]}"; do echo "$f $d"; done; done |
    shuf --random-source=<(yes "$SEED") > "$cases"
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

# One case: appends "RESULT file damage [(detail)]" to the results.
run_case() {
  local n="$1" file="$2" kind="$3" own="${4:-}" dir="$WORK/run-$1" pid status t result detail=""
  [ -n "$own" ] && export DISPLAY="$own"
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
    # On a display of its own, a click where the intro's start button shows
    # (a click on the logo only sounds).
    [ -n "$own" ] && [ $((t % 10)) = 9 ] && xdotool mousemove 512 674 sleep 0.1 mousedown 1 sleep 0.1 mouseup 1 2>/dev/null
    sleep 0.1
  done
  local reached=0
  if [ -e "$dir/tmp.sav" ]; then
    reached=1
    if [ -n "$own" ]; then
      # Until the menu's title and the level's scene beside it are drawn
      # (the first piece of music is read as the level starts; that takes
      # long in a sanitizer build on a busy machine).
      for ((t = 0; t < 2 * MENU_LIMIT; ++t)); do
        sleep 0.5
        [ "$(import -window root -crop 1x1+512+180 -depth 8 txt:- 2>/dev/null | grep -c '#000000')" = 0 ] &&
          [ "$(import -window root -crop 1x1+60+300 -depth 8 txt:- 2>/dev/null | grep -c '#000000')" = 0 ] && break
      done
    else
      sleep 3  # the demo level plays under the menu
    fi
  fi
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    for ((t = 0; t < 10 * MENU_LIMIT; ++t)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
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
  printf '%s\n' "$result $file $kind${detail:+ ($detail)}" >> "$RESULTS"
  if [ "$result" = FAILED ]; then
    { echo "FAILED $file $kind${detail:+ ($detail)}"; tail -n 20 "$dir/err.txt" | sed 's/^/    /'; } > "$dir/failure.txt"
    cat "$dir/failure.txt" >> "$RESULTS.log"
    cat "$dir/failure.txt"
  fi
  rm -rf "$dir"
}

# The results so far: cases that ran or were refused are not run again.
RESULTS="$(realpath -m "${FRL_DAMAGE_RESULTS:-$WORK/results.txt}")"
touch "$RESULTS"
todo="$WORK/todo.txt"
awk 'FILENAME == ARGV[1] { done[$2 " " $3] = ($1 != "FAILED"); next } !done[$1 " " $2]' "$RESULTS" "$cases" > "$todo"
total=$(wc -l < "$cases")
left=$(wc -l < "$todo")
echo "damaged-data: $total runs ($((total - left)) done before), $JOBS at a time; results in $RESULTS"
n=0
started=$(date +%s)
if [ "${#DISPLAYS[@]}" -gt 0 ]; then
  # One series of cases on each display.
  for w in "${!DISPLAYS[@]}"; do
    awk -v w="$w" -v jobs="$JOBS" '(NR - 1) % jobs == w { print NR, $0 }' "$todo" |
      while read -r n file kind; do
        [ $((n % 20)) = 0 ] && echo "damaged-data: $n of $left started after $(($(date +%s) - started)) s"
        run_case "$n" "$file" "$kind" "${DISPLAYS[$w]}"
      done &
  done
else
  while read -r file kind; do
    n=$((n + 1))
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n; done
    if [ $((n % 20)) = 0 ]; then echo "damaged-data: $n of $left started after $(($(date +%s) - started)) s"; fi
    run_case "$n" "$file" "$kind" &
  done < "$todo"
fi
wait

# The tally over this run's cases, from the results file.
awk 'FILENAME == ARGV[1] { want[$1 " " $2] = 1; next }
  want[$2 " " $3] { last[$2 " " $3] = $1 }
  END {
    for (c in last) { split(c, f, " "); n[f[2] " " last[c]]++; all[last[c]]++; kinds[f[2]] = 1 }
    split("missing half ten flip", order, " ")
    for (i = 1; i <= 4; ++i) { d = order[i]
      if (d in kinds) printf "  %s: ran %d refused %d failed %d\n", d, n[d " ran"], n[d " refused"], n[d " FAILED"] }
    printf "damaged runs %d ran %d refused %d failed %d\n", all["ran"] + all["refused"] + all["FAILED"], all["ran"], all["refused"], all["FAILED"]
    exit (all["FAILED"] > 0) }' "$cases" "$RESULTS" | tee "$WORK/tally.txt"
[ "${PIPESTATUS[0]}" = 0 ] && [ "$(awk '/^damaged runs/ {print $3}' "$WORK/tally.txt")" = "$total" ]

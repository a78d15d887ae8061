#!/usr/bin/env bash
# cmake --install lays the game out under a prefix; the installed program,
# started from a read-only prefix with a fresh HOME, finds its data there and
# writes into ~/.local/share/<program>/, created on first start: the options,
# the log and the saved game of a game played and closed, which the next
# start finds again. Needs a display (DISPLAY) and xdotool; skipped without.
set -uo pipefail
T="$1"
B="$(cd "$T/.." && pwd)"
W="$(mktemp -d "${TMPDIR:-/tmp}/install.XXXXXX")"
GAME_PID=""
cleanup() {
  if [ -n "$GAME_PID" ]; then kill -9 "$GAME_PID" 2>/dev/null; fi
  chmod -R u+w "$W" 2>/dev/null
  rm -rf "$W"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -n "${USERDIR:-}" ] && [ -f "$USERDIR/Report.html" ] && tail -n 30 "$USERDIR/Report.html" >&2; exit 1; }

P="$W/prefix"
cmake --install "$B" --prefix "$P" > "$W/install.txt" || fail "cmake --install: $(cat "$W/install.txt")"
for f in bin/frelloons bin/frelloons-ru share/frelloons/DATA/bubbles.cfg share/frelloons/SOUNDS \
         share/frelloons-ru/DATA/abc_rus.tga share/frelloons-ru/DATA/top_10.krz \
         share/applications/frelloons.desktop; do
  [ -e "$P/$f" ] || fail "not installed: $f"
done
ls "$P"/share/metainfo/*.metainfo.xml > /dev/null || fail "no metainfo installed"
[ ! -e "$P/share/applications/frelloons-ru.desktop" ] || fail "a desktop entry for the Russian edition"
# The game folders hold only the game (the program, DATA, SOUNDS and the
# icons) and the prefix each edition's data only: no leftovers of the build.
# A game played from its build folder keeps the player's files there (the
# log, options, hi-scores and saved games): those are not the build's.
for edition in game:frelloons game-ru:frelloons-ru; do
  folder="${edition%%:*}" program="${edition#*:}"
  extra="$(ls -A "$B/$folder" | grep -vx -e "$program" -e DATA -e SOUNDS -e icons \
    -e Report.html -e options.dat -e top.dat -e 'game[01].sav' -e tmp.sav)"
  [ -z "$extra" ] || fail "the $folder folder holds more than the game:" $extra
  extra="$(ls -A "$P/share/$program" | grep -vx -e DATA -e SOUNDS)"
  [ -z "$extra" ] || fail "share/$program holds more than the data:" $extra
done
extra="$(ls -A "$P" | grep -vx -e bin -e share)"
[ -z "$extra" ] || fail "the prefix holds more than bin and share:" $extra

if [ -z "${DISPLAY:-}" ] || ! command -v xdotool > /dev/null; then echo "skipped: no display or no xdotool"; exit 0; fi
# An X server of its own: the other tests' windows on the shared display carry
# the same title and would take the clicks.
source "$(dirname "$0")/../../scripts/lib/xvfb.sh"
trap 'cleanup; frl_stop_xvfb' EXIT

chmod -R a-w "$P"
export HOME="$W/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"
unset FRL_LOG_FILE
USERDIR="$HOME/.local/share/frelloons"
export LSAN_OPTIONS="${LSAN_OPTIONS:-}"

# Starts the installed program from the read-only prefix. Its frame
# statistics (a line a second and at each change of screen: time, screen,
# frames, ms) tell which screen it draws.
STATS=""
start() {
  STATS="$W/frames$1.txt"
  : > "$STATS"
  (cd "$P" && FRL_FRAME_STATS="$STATS" exec "$P/bin/frelloons") > "$W/run$1.txt" 2>&1 &
  GAME_PID=$!
}
# Waits up to $1 seconds for the program to end by itself.
ended() {
  for _ in $(seq 1 $(($1 * 4))); do
    kill -0 "$GAME_PID" 2>/dev/null || return 0
    sleep 0.25
  done
  return 1
}
# Asks it to close (the terminate signal is the window's quit) and waits.
close() {
  kill -TERM "$GAME_PID" 2>/dev/null
  ended 20 || { kill -9 "$GAME_PID"; fail "the game did not close"; }
  wait "$GAME_PID"; local rc=$?; GAME_PID=""
  [ "$rc" = 0 ] || fail "exit code $rc"
}
# The game window, once a visible one is there and answers (waits up to 30 s;
# empty if none came). The game may make its window again while it settles
# its display mode: a lookup can meet a window that has just gone, or none
# for a moment, so it looks again until one holds still long enough to be
# asked for its place.
window() {
  local id
  for _ in $(seq 1 120); do
    for id in $(xdotool search --onlyvisible --name "Frelloon Voyage" 2> /dev/null); do
      if xdotool getwindowgeometry "$id" > /dev/null 2>&1; then echo "$id"; return 0; fi
    done
    sleep 0.25
  done
  return 1
}
# The game window's place on the screen ("x y"). The window is looked up
# each time, and again if it went between the lookup and the question.
place() {
  local win xy
  for _ in 1 2 3 4 5; do
    win="$(window)" || return 1
    xy="$(xdotool getwindowgeometry "$win" 2> /dev/null | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')"
    if [ -n "$xy" ]; then echo "$xy"; return 0; fi
  done
  return 1
}
# Clicks at a point of the 1024 x 768 game window, then waits $3 seconds
# (default 1).
click() {
  local win
  for _ in 1 2 3 4 5; do
    win="$(window)" || fail "no game window to click"
    xdotool mousemove --window "$win" "$1" "$2" click 1 2> /dev/null && break
  done
  sleep "${3:-1}"
}
# The colour at ($1, $2) of the game window placed at ($3, $4) is a button's
# body (light blue, not its white caption).
body_at() {
  local r g b
  read -r r g b <<< "$(import -window root -crop "1x1+$(($3 + $1))+$(($4 + $2))" -depth 8 rgb:- 2> /dev/null | od -An -tu1)"
  [ -n "${b:-}" ] && [ "$b" -gt 190 ] && [ "$r" -lt 150 ]
}
# Waits up to $3 seconds until the game window shows a button's body at
# ($1, $2), seen twice half a second apart: a bubble of the game behind the
# screens passing there is not a button.
button_at() {
  local x y seen=0
  read -r x y <<< "$(place)"
  [ -n "${y:-}" ] || fail "no game window"
  for _ in $(seq 1 $(($3 * 2))); do
    if body_at "$1" "$2" "$x" "$y"; then
      seen=$((seen + 1))
      [ "$seen" -ge 2 ] && return 0
    else
      seen=0
    fi
    sleep 0.5
  done
  return 1
}
# Waits up to $2 seconds until the statistics' last line names screen $1.
showing() {
  local t
  for ((t = 0; t < $2 * 4; ++t)); do
    [ "$(grep -v '^#' "$STATS" | tail -n 1 | awk '{print $2}')" = "$1" ] && return 0
    sleep 0.25
  done
  return 1
}
# True once the statistics hold a screen other than $1 after their line $2.
left_screen() {
  tail -n +"$(($2 + 1))" "$STATS" | awk -v s="$1" '$1 !~ /^#/ && $2 != s { found = 1 } END { exit !found }'
}
# Presses a button of the screen named $1 in the statistics ("screen" for
# one they do not name): waits for that screen and the button's body at
# ($2, $3), clicks at ($4, $5) and waits until another screen is drawn. A
# screen takes no click until it has zoomed in, which takes long on a busy
# machine: the click comes a second after the body shows, and again when the
# screen stays for 30 s (the click was lost). The water of the game behind
# the screens can pass for a button's body now and then: only the screen
# changing shows that a click was taken. Fails with $6.
press() {
  local lines t
  for _ in 1 2 3; do
    showing "$1" 120 && button_at "$2" "$3" 120 || fail "$6"
    sleep 1
    lines=$(wc -l < "$STATS")
    click "$4" "$5" 0
    for ((t = 0; t < 120; ++t)); do
      left_screen "$1" "$lines" && return 0
      sleep 0.25
    done
  done
  fail "$6: the button did not take a click"
}
# From the main menu: New game, then the first game kind.
new_game() {
  press menu 414 249 512 249 "no main menu"                # New game
  press pick-game 284 494 382 494 "no choice of games"     # the first game kind
}

# First start: no options yet. The user's folder is made; on a display
# without a full-screen 1024 x 768 the window cannot be made and the game ends.
start 1
if ! ended 15; then close; fi
GAME_PID=""
[ -d "$USERDIR" ] || fail "no user folder $USERDIR"
[ -f "$USERDIR/options.dat" ] || fail "no options in the user folder"
[ -f "$USERDIR/Report.html" ] || fail "no log in the user folder"
[ "$(find "$P" -newer "$W/install.txt" -type f | wc -l)" = 0 ] || fail "something was written under the prefix"

# Windowed from now on.
"$T/cfgtool" decrypt options "$USERDIR/options.dat" "$W/options.txt" || fail "cfgtool decrypt"
sed -i -e 's/^\( *iFullscreen *= *\).*/\10/' -e 's/^\( *iResolution *= *\).*/\11/' -e 's/^\( *iFirstUse *= *\).*/\10/' \
  -e 's/^\( *iShowBonusInfo *= *\).*/\10/' "$W/options.txt"
"$T/cfgtool" encrypt options "$W/options.txt" "$USERDIR/options.dat" || fail "cfgtool encrypt"

# Second start: start a game of the first kind, shoot, close: it is saved.
# On a busy machine the level may not be in play yet when the shots and the
# close come (nothing is saved then): tried again with longer waits.
for wait in 6 20 40; do
  start 2
  window > /dev/null || fail "no game window"
  new_game
  sleep "$wait"
  for x in 300 512 700 420 600; do click "$x" 250 1.5; done   # a few shots
  close
  [ -f "$USERDIR/game0.sav" ] && break
  echo "no saved game after a ${wait} s wait; again"
done
grep -q "can not be loaded\|cannot be loaded" "$USERDIR/Report.html" && fail "the data was not found"
[ -f "$USERDIR/game0.sav" ] || fail "no saved game in the user folder: $(ls "$USERDIR")"
[ ! -e "$P/game0.sav" ] || fail "a save in the prefix"

# Third start: the saved game is offered and loads.
start 3
window > /dev/null || fail "no game window the second time"
new_game
press screen 284 494 382 494 "the saved game is not offered"   # Yes, continue it
sleep 6
close
grep -q "The saved game .* can not be read\|its level starts afresh" "$USERDIR/Report.html" && fail "the save did not load"
[ -f "$USERDIR/game0.sav" ] || fail "the saved game went"
echo ok

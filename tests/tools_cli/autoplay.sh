#!/bin/bash
# autoplay plays levels of both kinds headless and reports each level's end.
set -u
tools="$1"
ap="$tools/autoplay"
cfg="$tools/../game/DATA/bubbles.cfg"
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$ap" ] || fail "no autoplay"
[ -f "$cfg" ] || fail "no level set at $cfg"

line='^level [0-9]+ (won|lost) score [0-9]+ shots [0-9]+ frames [0-9]+$'
for run in "0 0 1 2" "0 29 2 1" "1 0 3 2" "1 29 1 1"; do
  set -- $run
  out=$("$ap" --kind "$1" --level "$2" --seed "$3" --count "$4" --config "$cfg") || fail "kind $1 level $2: status $?: $out"
  ends=$(echo "$out" | grep -Ec "$line")
  [ "$ends" -eq "$4" ] || fail "kind $1 level $2: $ends level ends: $out"
  echo "$out" | tail -1 | grep -Eq '^end levels [0-9]+ won [0-9]+ lost [0-9]+ score [0-9]+ frames [0-9]+ ok$' ||
    fail "kind $1 level $2: final line: $out"
  echo "$out" | head -1 | grep -Eq "^level $2 " || fail "kind $1: first level is not $2: $out"
done

# The same seed plays the same game.
a=$("$ap" --kind 0 --level 3 --seed 7 --count 1 --config "$cfg")
b=$("$ap" --kind 0 --level 3 --seed 7 --count 1 --config "$cfg")
[ "$a" = "$b" ] || fail "same seed, different games"

# A frame budget ends the run early, still sound.
out=$("$ap" --kind 1 --level 5 --seed 1 --frames 50 --config "$cfg") || fail "short run: $?"
echo "$out" | grep -q 'frames 50 ok (out of frames)' || fail "short run: $out"

# Usage errors.
"$ap" --kind 2 --level 0 --seed 1 --config "$cfg" >/dev/null 2>&1
[ $? -eq 2 ] || fail "kind 2 accepted"
"$ap" --kind 0 --level 0 >/dev/null 2>&1
[ $? -eq 2 ] || fail "missing seed accepted"
"$ap" --kind 0 --level 999 --seed 1 --config "$cfg" >/dev/null 2>&1
[ $? -eq 2 ] || fail "level past the end accepted"
# A missing level set ends with 255.
FRL_LOG_FILE=/dev/null "$ap" --kind 0 --level 0 --seed 1 --config /nonexistent/bubbles.cfg >/dev/null 2>&1
[ $? -eq 255 ] || fail "missing level set"
echo "autoplay ok"

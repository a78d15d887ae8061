#!/usr/bin/env bash
# savekill check, the judge of the kill script, on small folders and logs:
# a file never saved may be missing, a file saved may not; a file that is
# there must load and be a copy some writer saved or had begun; the partial
# file of an unfinished write beside the old copy is a leftover, not a fault.
set -u
TOOL="$(cd "$1" && pwd)/savekill"
CONFIG="$(cd "$1/.." && pwd)/game/DATA/bubbles.cfg"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/savekill.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export FRL_LOG_FILE=/dev/null
cd "$WORK"

# Three generations of every file, one folder per generation, and the log of
# the writer that saved them.
mkdir gen
"$TOOL" write gen --config "$CONFIG" --count 1 > gen0.log || fail "write generation 0"
cp -r gen gen0
"$TOOL" write gen --config "$CONFIG" --count 2 > gen12.log || fail "write generations 1 and 2"
[ "$(grep -c '^saved ' gen0.log)" = 6 ] || fail "generation 0 saved $(grep -c '^saved ' gen0.log) files, not 6"
grep -q '^saved tmp.sav 2$' gen12.log || fail "no generation 2: $(tail -n 1 gen12.log)"

# Each case: a folder, a log, the exit status wanted and a line of the
# check's output that must be there.
failed=0
run_case() {  # NAME STATUS WANT_LINE (folder "case" and "case.log" made)
  local got
  "$TOOL" check "case" case.log --config "$CONFIG" > check.txt 2>&1
  got=$?
  if [ "$got" != "$2" ]; then
    echo "FAIL: $1: check exited $got, wanted $2:"; sed 's/^/  /' check.txt; failed=1
  elif ! grep -qE "$3" check.txt; then
    echo "FAIL: $1: no line like '$3' in:"; sed 's/^/  /' check.txt; failed=1
  fi
  rm -rf "case" case.log
}
fresh() { rm -rf "case"; mkdir "case"; : > case.log; }

# Nothing saved and nothing there: a series' first kill before its first save.
fresh
echo "start 0" > case.log
run_case "nothing saved, nothing there" 0 '^check ok files 6 leftovers 0$'

# The first kill after three files: the other three never saved, not there.
fresh
cp gen0/options.dat gen0/top.dat gen0/game0.sav "case"/
head -n 5 gen0.log > case.log
run_case "files not yet saved" 0 '^game1.sav missing ok$'

# The first kill between the two tables: the file holds the first, and the
# second as a new file holds it (empty rows).
fresh
cp gen0/options.dat "case"/
"$(dirname "$TOOL")/cfgtool" decrypt options gen0/top.dat - |
  awk '/^top1 = /{t = 1} t && /name[0-9]+=/{sub(/=.*/, "=\"empty\"")} t && /score[0-9]+=/{sub(/=.*/, "=0")} 1' > top.txt
"$(dirname "$TOOL")/cfgtool" encrypt options top.txt "case/top.dat" > /dev/null || fail "encrypt the tables"
head -n 3 gen0.log > case.log
run_case "second table not yet saved" 0 '^top1 missing ok$'

# A file saved and then gone.
fresh
cp gen0/* "case"/
rm "case/game1.sav"
cp gen0.log case.log
run_case "saved, then missing" 1 '^game1.sav missing lost'

# A hi-score table saved and then gone from the file that holds both.
fresh
cp gen0/* "case"/
rm "case/top.dat"
cp gen0.log case.log
run_case "table saved, then missing" 1 '^top0 missing lost'

# A file there whose generation no writer reached: the log ends after
# generation 0 (a writer may have begun 1), the folder holds 2.
fresh
cp gen/* "case"/
cp gen0.log case.log
run_case "no writer reached it" 1 '^options.dat 2 generation 2 that no writer reached'

# The same files with no log at all: no writer ever ran.
fresh
cp gen0/* "case"/
run_case "no writer ran" 1 'that no writer reached'

# A file cut short under its own name.
fresh
cp gen0/* "case"/
head -c "$(($(stat -c %s gen0/game0.sav) / 2))" gen0/game0.sav > "case/game0.sav"
cp gen0.log case.log
run_case "cut short" 1 '^game0.sav -1 broken'

# An older copy where a newer one was saved.
fresh
cp gen/* "case"/
cp gen0/tmp.sav "case"/
cat gen0.log gen12.log > case.log
run_case "older copy" 1 '^tmp.sav 0 generation 0 where 2 to 3 was due'

# A partial file of an unfinished write beside the old copy: the old copy
# stands, the partial file is counted as a leftover.
fresh
cp gen0/* "case"/
head -c "$(($(stat -c %s gen/game0.sav) / 2))" gen/game0.sav > "case/.frl-save-Ab12Cd"
cp gen0.log case.log
echo "start 1" >> case.log
run_case "partial file beside the old copy" 0 '^check ok files 6 leftovers 1$'

[ "$failed" = 0 ] || exit 1
echo "savekill check: every case judged as it must be"

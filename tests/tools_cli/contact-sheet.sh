#!/usr/bin/env bash
# contact-sheet draws the game folder's models into PNG sheets with a list of
# the tiles; a folder without models is refused.
set -euo pipefail
T="$1"
G="$T/../game"
W="$(mktemp -d "${TMPDIR:-/tmp}/contact-sheet.XXXXXX")"
trap 'rm -rf "$W"' EXIT
export FRL_LOG_FILE="$W/Report.html"
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -d "$G/DATA" ] || fail "no game folder at $G (the build lays it out)"
"$T/contact-sheet" "$G" "$W" > "$W/out.txt" || fail "contact-sheet on the game folder"
[ -s "$W/sheet00.png" ] || fail "no first sheet"
head -c 8 "$W/sheet00.png" | od -An -tx1 | grep -q "89 50 4e 47 0d 0a 1a 0a" || fail "not a PNG"
grep -q "menu_bar.krz" "$W/sheets.txt" || fail "legend lacks the menu bar"
n=$(ls "$G/DATA" | grep -ci '\.krz$')
grep -q "$n models" "$W/out.txt" || fail "not every model drawn: $(cat "$W/out.txt")"
mkdir "$W/empty"
if "$T/contact-sheet" "$W/empty" "$W" 2> /dev/null; then fail "an empty folder was accepted"; fi
echo ok

#!/usr/bin/env bash
# The English edition's desktop entry and description pass the desktop's own
# validators; the Russian edition has neither.
set -euo pipefail
T="$1"
D="$T/../desktop"
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -s "$D/frelloons.desktop" ] || fail "no desktop entry in $D"
meta=("$D"/*.metainfo.xml)
[ -s "${meta[0]}" ] || fail "no metainfo in $D"
[ "$(ls "$D" | grep -c -- '-ru')" = 0 ] || fail "files for the Russian edition"
desktop-file-validate "$D/frelloons.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "${meta[0]}" || fail "appstreamcli validate"
grep -q '<release version="1.2" date="[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]"' "${meta[0]}" || fail "no release 1.2 with a date"
grep -q '^Exec=frelloons$' "$D/frelloons.desktop" || fail "the entry does not start frelloons"
grep -q '^Icon=frelloons$' "$D/frelloons.desktop" || fail "the entry's icon is not frelloons"
echo ok

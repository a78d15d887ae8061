#!/usr/bin/env bash
# krzdump shows a file written by the project's own writer and refuses
# malformed ones with a non-zero exit.
set -euo pipefail
T="$1"
W="$(mktemp -d "${TMPDIR:-/tmp}/krzdump.XXXXXX")"
trap 'rm -rf "$W"' EXIT
export FRL_LOG_FILE="$W/Report.html"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$T/krzsample" "$W/sample.krz" || fail "krzsample"
out="$("$T/krzdump" "$W/sample.krz")" || fail "krzdump on a sound file"
expect() { grep -qF -- "$1" <<<"$out" || fail "missing: $1"; }
expect "2 objects"
expect "chunk class 40 at 24, 20 fields"
expect "field 2 type 0x3 (int) count 3 size 6 at"
expect ": -2 300 -32768"
expect ": 1.5 -2.25"
expect "(1.25 -2.5 3.75)"
expect "(5 6 7 8)"
expect "(1 0 0 0 0 1 0 0 0 0 1 0 10 20 30 1)"
expect "\"sample\""
expect "field 21 type 0x100001f (nested 31) count 2"
expect "          chunk class 33 at"
expect "object 1 at"
expect "chunk class 29"

size=$(stat -c %s "$W/sample.krz")
for cut in 10 20 100 500 $((size - 1)); do
  head -c "$cut" "$W/sample.krz" > "$W/cut.krz"
  if "$T/krzdump" "$W/cut.krz" > /dev/null 2>&1; then fail "a file cut to $cut bytes was accepted"; fi
done
# An object count far beyond the file.
cp "$W/sample.krz" "$W/count.krz"
printf '\xff\xff\xff\xff' | dd of="$W/count.krz" bs=1 seek=12 conv=notrunc status=none
if "$T/krzdump" "$W/count.krz" > /dev/null 2>&1; then fail "a huge object count was accepted"; fi
grep -qF "Could not read table of contents from $W/count.krz" "$W/Report.html" || fail "no log line"
# The nested field of the first chunk (its 19th record) pointed back at the chunk itself.
cp "$W/sample.krz" "$W/self.krz"
printf '\x18\x00\x00\x00' | dd of="$W/self.krz" bs=1 seek=$((24 + 8 + 18 * 20 + 12)) conv=notrunc status=none
if "$T/krzdump" "$W/self.krz" > /dev/null 2>&1; then fail "a self-nesting file was accepted"; fi

if "$T/krzdump" "$W/missing.krz" > /dev/null 2>&1; then fail "a missing file was accepted"; fi
set +e
"$T/krzdump" > /dev/null 2>&1
[ $? -eq 1 ] || fail "usage error should exit 1"
echo "krzdump: ok"

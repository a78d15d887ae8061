#!/usr/bin/env bash
# cfgtool: text -> enciphered file -> text is byte for byte; failures exit
# non-zero with a message; the files decipher with an independent DES-CBC
# (the openssl command, when it is there).
set -u
TOOL="$(cd "$1" && pwd)/cfgtool"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/cfgtool.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cd "$WORK"
printf 'mode0 = {\n\tlevel1 = {\n\t\tspeed=1.500000            // slow\n\t\tcolors=[1 2 3]\n\t}\n}\nname="Ann \\"A\\" //x"\n' > plain.txt

# Round trip with each key (literal and by name).
for key in 7KWARBEL MOSPLUDE TRAVOKIN config options save; do
  "$TOOL" encrypt "$key" plain.txt enc.dat || fail "encrypt $key"
  "$TOOL" decrypt "$key" enc.dat back.txt || fail "decrypt $key"
  cmp -s plain.txt back.txt || fail "round trip $key changed the text"
  "$TOOL" check "$key" enc.dat > check.out || fail "check $key"
  grep -q "3 entries" check.out || fail "check $key: $(cat check.out)"
done
size=$(stat -c %s enc.dat)
plain=$(stat -c %s plain.txt)
[ "$size" -eq $(( plain - plain % 8 + 8 + 4 )) ] || fail "file size $size for a text of $plain bytes"

# Decrypt to standard output.
"$TOOL" decrypt save enc.dat - > out.txt || fail "decrypt to stdout"
cmp -s plain.txt out.txt || fail "stdout differs"

# Failures: non-zero exit and a message.
expect_fail() {
  local want="$1"; shift
  "$@" > /dev/null 2> err.txt
  local rc=$?
  [ "$rc" -eq "$want" ] || fail "'$*' exited $rc, wanted $want"
  [ -s err.txt ] || fail "'$*' gave no message"
}
expect_fail 1 "$TOOL" decrypt MOSPLUDE enc.dat x.txt          # wrong key
[ ! -e x.txt ] || fail "a failed decrypt left an output file"
expect_fail 1 "$TOOL" decrypt TRAVOKIN missing.dat x.txt       # no file
expect_fail 1 "$TOOL" encrypt TRAVOKIN missing.txt x.dat
printf 'x=1\n}\n' > bad.txt
expect_fail 1 "$TOOL" encrypt TRAVOKIN bad.txt x.dat           # syntax error
"$TOOL" --raw encrypt TRAVOKIN bad.txt raw.dat || fail "--raw encrypt"
expect_fail 1 "$TOOL" check TRAVOKIN raw.dat
expect_fail 2 "$TOOL" encrypt SHORT plain.txt x.dat            # not a key
expect_fail 2 "$TOOL" frobnicate TRAVOKIN plain.txt x.dat
expect_fail 2 "$TOOL"
head -c 13 enc.dat > cut.dat
expect_fail 1 "$TOOL" decrypt save cut.dat x.txt               # truncated
expect_fail 1 "$TOOL" encrypt save plain.txt no/such/dir/x.dat # cannot write

# An independent DES-CBC deciphers what cfgtool wrote.
if command -v openssl > /dev/null && openssl enc -des-cbc -provider legacy -provider default \
     -K 0000000000000000 -iv 0000000000000000 -nopad -in /dev/null > /dev/null 2>&1; then
  for key in 7KWARBEL MOSPLUDE TRAVOKIN; do
    hex=$(printf %s "$key" | od -An -tx1 | tr -d ' \n')
    lengths="0 7 8 9 17"
    [ "$key" = TRAVOKIN ] && lengths="$(seq 0 17)"   # the unit tests run every key and length
    for n in $lengths; do
      printf 'k%0*d=1\n' "$n" 0 | head -c "$n" > t.txt
      "$TOOL" --raw encrypt "$key" t.txt e.dat || fail "encrypt $key $n"
      s=$(stat -c %s e.dat)
      head -c $(( s - 4 )) e.dat > c.bin
      openssl enc -d -des-cbc -provider legacy -provider default -K "$hex" -iv 0000000000000000 -nopad \
        -in c.bin -out p.bin 2> /dev/null || fail "openssl could not decipher ($key, $n)"
      head -c "$n" p.bin | cmp -s - t.txt || fail "openssl deciphered other text ($key, $n)"
      last=$(tail -c 1 p.bin | od -An -tu1 | tr -d ' ')
      [ "$last" -eq $(( n % 8 )) ] || fail "count byte $last for $n ($key)"
      # ...and cfgtool reads what openssl enciphered (every length goes
      # through the unit tests; a few here).
      case "$n" in 0|7|8|9|17) ;; *) continue ;; esac
      { cat t.txt; head -c $(( 7 - n % 8 )) /dev/zero; printf "\\$(printf %03o $(( n % 8 )))"; } > blk.bin
      openssl enc -e -des-cbc -provider legacy -provider default -K "$hex" -iv 0000000000000000 -nopad \
        -in blk.bin -out o.bin 2> /dev/null || fail "openssl could not encipher ($key, $n)"
      tail -c 4 e.dat >> o.bin   # the CRC of the same text
      "$TOOL" decrypt "$key" o.bin o.txt || fail "cfgtool could not read openssl's file ($key, $n)"
      cmp -s o.txt t.txt || fail "cfgtool read other text from openssl's file ($key, $n)"
    done
  done
else
  echo "note: no openssl command with DES; independent check left to the unit tests"
fi
echo "cfgtool: all checks passed"

#!/usr/bin/env bash
# The Russian game folder carries its own layouts: the build made it with
# make-data --lang ru, which fails on a caption its Russian table lacks; every
# layout with a caption differs from the English one, and the English folder
# keeps its English set.
set -euo pipefail
export LC_ALL=C
T="$1"
EN="$T/../game"
RU="$T/../game-ru"
W="$(mktemp -d "${TMPDIR:-/tmp}/make-data-ru.XXXXXX")"
trap 'rm -rf "$W"' EXIT
export FRL_LOG_FILE="$W/Report.html"
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -x "$RU/frelloons-ru" ] || fail "no Russian program in $RU"
[ -x "$EN/frelloons" ] || fail "no English program in $EN"
if "$T/make-data" "$W/xx" --lang xx 2> /dev/null; then fail "an unknown language was accepted"; fi

# Every screen layout and the menu bar have captions.
layouts="logos intro main_menu main_menu_2 pick_game continue quit_the_game tutorial help history final final1
  final2 hi_score top_10 options map menu_bar bonus_remove_line bonus_x2 bonus_finish_level bonus_show_path
  bonus_timer_bomb bonus_destroy_colour bonus_explode_bombs bonus_repaint bonus_turtle bonus_superstar bonus_rock
  bonus_white"
for l in $layouts; do
  [ -s "$RU/DATA/$l.krz" ] || fail "Russian folder lacks $l.krz"
  cmp -s "$EN/DATA/$l.krz" "$RU/DATA/$l.krz" && fail "$l.krz is the English one in the Russian folder"
done
# The Russian level set names its levels in Windows-1251 ("Первые шаги").
"$T/cfgtool" decrypt config "$RU/DATA/bubbles.cfg" "$W/levels.txt" || fail "cfgtool decrypt"
grep -q "$(printf 'level_title="\xcf\xe5\xf0\xe2\xfb\xe5 \xf8\xe0\xe3\xe8"')" "$W/levels.txt" || fail "no Russian level title"
! grep -q 'level_title="[A-Za-z]' "$W/levels.txt" || fail "an English level title in the Russian set"
# The models without captions are the same in both.
cmp -s "$EN/DATA/turtle.krz" "$RU/DATA/turtle.krz" || fail "the turtle differs between the editions"
# The Russian top ten has no publish button; the English one has.
"$T/krzdump" "$EN/DATA/top_10.krz" > "$W/en.txt" || fail "krzdump English top ten"
"$T/krzdump" "$RU/DATA/top_10.krz" > "$W/ru.txt" || fail "krzdump Russian top ten"
grep -q '"btn_publish' "$W/en.txt" || fail "English top ten without publish button"
! grep -q '"btn_publish' "$W/ru.txt" || fail "Russian top ten with a publish button"
echo ok

#!/usr/bin/env bash
# Runs the game under an Xvfb of its own for a fixed time from launch and
# prints the CPU seconds it used, its peak resident memory, where the
# resident memory lies at the end (by mapping), the frames per second and
# the CPU of each screen (all threads, and the game's own thread: the rest
# is mostly the software renderer's workers), and the time from launch to
# the first menu frame.
#
#   scripts/measure.sh [-g GAME_DIR] [-e frelloons|frelloons-ru] [-t SECONDS]
#                      [-d DISPLAY_NUMBER] [-s SIZE] [-k]
#
# GAME_DIR defaults to build/game (a release build: scripts/play.sh or
# "cmake --build build"); SECONDS to 30; the display number to the first
# free one from 90; SIZE to 1024x768. The game runs in a fresh folder of its
# own (its DATA and SOUNDS linked), so it starts as on a first start, with
# the audio on the dummy driver and Mesa's software renderer. -k keeps that
# folder (options, Report.html, frames.txt) and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
GAME_DIR="$PWD/build/game"
EDITION=frelloons
SECONDS_TO_RUN=30
DISPLAY_NUM=""
SIZE=1024x768
KEEP=0
while getopts "g:e:t:d:s:k" opt; do
  case "$opt" in
    g) GAME_DIR="$(cd "$OPTARG" && pwd)" ;;
    e) EDITION="$OPTARG" ;;
    t) SECONDS_TO_RUN="$OPTARG" ;;
    d) DISPLAY_NUM="$OPTARG" ;;
    s) SIZE="$OPTARG" ;;
    k) KEEP=1 ;;
    *) sed -n '2,16p' "$0"; exit 2 ;;
  esac
done
[ -x "$GAME_DIR/$EDITION" ] || { echo "no $GAME_DIR/$EDITION: build the game first" >&2; exit 1; }

RUN_DIR="$(mktemp -d /tmp/frl-measure.XXXXXX)"
source scripts/lib/xserver.sh
GAME_PID=""
cleanup() {
  if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then kill -9 "$GAME_PID" 2>/dev/null || true; fi
  frl_stop_xvfb
  if [ "$KEEP" = 0 ]; then rm -rf "$RUN_DIR"; fi
}
trap cleanup EXIT

if [ -n "$DISPLAY_NUM" ]; then
  frl_xvfb_start "$DISPLAY_NUM" "$DISPLAY_NUM" "${SIZE}x24"
else
  frl_xvfb_start 90 140 "${SIZE}x24"
fi
DISPLAY_NUM="${FRL_XVFB_DISPLAY#:}"

ln -s "$GAME_DIR/DATA" "$RUN_DIR/DATA"
ln -s "$GAME_DIR/SOUNDS" "$RUN_DIR/SOUNDS"
cp "$GAME_DIR/$EDITION" "$RUN_DIR/"
TICKS="$(getconf CLK_TCK)"

cd "$RUN_DIR"
LAUNCH_MS="$(date +%s%3N)"
DISPLAY=":$DISPLAY_NUM" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 FRL_HEADLESS=1 \
  FRL_FRAME_STATS="$RUN_DIR/frames.txt" "./$EDITION" >"$RUN_DIR/stdout.txt" 2>&1 &
GAME_PID=$!

# Every half second: wall ms, CPU ticks of the whole process (all threads)
# and of the game's own thread (the main loop; the rest is mostly the
# renderer's worker threads, the sound and the music).
: >cpu.txt
sample_cpu() {
  local st main
  read -r -a st <"/proc/$GAME_PID/stat" 2>/dev/null || return 0
  read -r -a main <"/proc/$GAME_PID/task/$GAME_PID/stat" 2>/dev/null || return 0
  echo "$(date +%s%3N) $(( st[13] + st[14] )) $(( main[13] + main[14] ))" >>cpu.txt
}
END=$(( $(date +%s%3N) + SECONDS_TO_RUN * 1000 ))
while [ "$(date +%s%3N)" -lt "$END" ] && kill -0 "$GAME_PID" 2>/dev/null; do
  sample_cpu
  sleep 0.5
done
if ! kill -0 "$GAME_PID" 2>/dev/null; then
  echo "the game ended before the time was up; its output:" >&2
  cat stdout.txt >&2
  exit 1
fi
sample_cpu
HWM_KB="$(awk '/^VmHWM/ {print $2}' "/proc/$GAME_PID/status")"
RSS_KB="$(awk '/^VmRSS/ {print $2}' "/proc/$GAME_PID/status")"
cp "/proc/$GAME_PID/smaps" smaps.txt 2>/dev/null || true
kill -TERM "$GAME_PID"
for _ in $(seq 1 50); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
GAME_PID=""

python3 - "$LAUNCH_MS" "$TICKS" "$HWM_KB" "$RSS_KB" "$EDITION" "$SECONDS_TO_RUN" <<'EOF'
import collections, re, sys
launch, ticks, hwm, rss, edition, secs = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], sys.argv[6]
load = open("/proc/loadavg").read().split()[0]
cpu = [tuple(map(int, l.split())) for l in open("cpu.txt") if l.strip()]
frames = []  # (start ms, end ms, screen, frames)
notes = []
try:
    for l in open("frames.txt"):
        if l.startswith("#"):
            notes.append(l[1:].split())
            continue
        t, screen, n, covered = l.split()
        frames.append((float(t) - float(covered), float(t), screen, int(n)))
except FileNotFoundError:
    pass
total_cpu = (cpu[-1][1] - cpu[0][1]) / ticks if cpu else 0.0
print(f"{edition}: {secs} s from launch (load average {load})")
print(f"CPU: {total_cpu:.1f} s ({total_cpu / float(secs):.2f} core)")
print(f"peak memory: {hwm / 1024:.0f} MB resident (at the end {rss / 1024:.0f} MB)")

def screen_at(ms):
    for a, b, s, _ in frames:
        if a - 50 <= ms <= b + 50:
            return s
    return "start-up" if not frames or ms < frames[0][0] else "between"

per = collections.OrderedDict()
for (t0, c0, m0), (t1, c1, m1) in zip(cpu, cpu[1:]):
    s = screen_at((t0 + t1) / 2)
    e = per.setdefault(s, [0.0, 0.0, 0.0])
    e[0] += (t1 - t0) / 1000.0
    e[1] += (c1 - c0) / ticks
    e[2] += (m1 - m0) / ticks
fr = collections.OrderedDict()
for a, b, s, n in frames:
    e = fr.setdefault(s, [0, 0.0])
    e[0] += n
    e[1] += b - a
print(f"{'screen':10} {'seconds':>8} {'frames/s':>9} {'CPU cores':>10} {'game thread':>12}")
for s in list(dict.fromkeys(list(per) + list(fr))):
    w, c, m = per.get(s, [0.0, 0.0, 0.0])
    n, ms = fr.get(s, [0, 0.0])
    fps = f"{n * 1000.0 / ms:.1f}" if ms > 0 else "-"
    cores = f"{c / w:.2f}" if w > 0 else "-"
    own = f"{m / w:.2f}" if w > 0 else "-"
    print(f"{s:10} {w:8.1f} {fps:>9} {cores:>10} {own:>12}")
if frames:
    print(f"start-up: first frame (logo) {(frames[0][0] - launch) / 1000.0:.2f} s after launch")
for what, ms in notes:
    if what == "asset-load":
        print(f"{what}: {float(ms) / 1000.0:.2f} s (one frame of the intro)")
    else:
        print(f"  of which {what[len('asset-load-'):] if what.startswith('asset-load-') else what}: {float(ms) / 1000.0:.2f} s")
first_menu = next((a for a, b, s, n in frames if s == "menu"), None)
if first_menu is not None:
    print(f"first menu frame {(first_menu - launch) / 1000.0:.2f} s after launch (the logo shows for 7 s and the"
          " intro 5 s after the load, unless clicked)")

# Resident memory at the end by mapping (smaps), largest first.
by = collections.Counter()
name = None
try:
    for l in open("smaps.txt"):
        m = re.match(r"^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$", l)
        if m:
            name = m.group(1).strip() or "[anonymous]"
            name = re.sub(r"^/.*/", "", name)
        elif l.startswith("Rss:"):
            by[name] += int(l.split()[1])
except FileNotFoundError:
    pass
if by:
    print("resident at the end by mapping (MB):")
    for n, kb in by.most_common(12):
        print(f"  {kb / 1024:7.1f}  {n}")
EOF
if [ "$KEEP" = 1 ]; then echo "kept: $RUN_DIR"; fi

# Sourced: X servers of our own (Xvfb).
#
#   frl_xvfb_start FIRST LAST SIZE
# starts one on the first free display from FIRST to LAST (SIZE such as
# 1024x768x24) and waits until it takes connections. The server itself tells
# when that is: it writes its display number (-displayfd) once it listens,
# and ends without writing it when another server holds the display. So a
# display that another run takes at the same moment is never mistaken for
# ours; we go on to the next one. Sets FRL_XVFB_DISPLAY (":N") and
# FRL_XVFB_PID; returns 1 when none came up.
#
# A server told to write its display makes no lock file of its own, and a
# second server started on its display while it starts or ends replaces or
# removes its socket file on the way (programs that find no socket file
# there, SDL's among them, cannot use the display). So each display is
# locked (flock on /tmp/.frl-xvfb-N.lock) by the server itself, which keeps
# the lock open from its start to its very end: no run of ours starts a
# server on a display another one's server holds, however busy the machine.
#
# The servers run with -noreset: a server that resets when its last client
# leaves drops, now and then, a connection that comes in meanwhile (on a busy
# machine about one in five hundred), and a program whose connection fails
# so draws off screen (SDL) or ends.
#
#   frl_xvfb_stop PID   stops a server started here, while it still runs
#   frl_stop_xvfb       stops every server started here
#
# A server is signalled only while its process is the one started: a server
# that has ended left its process id free for another process to take.

FRL_XVFB_WAIT="${FRL_XVFB_WAIT:-60}"  # seconds a server may take to come up
# pid -> that process's start time, for every server started here
declare -p FRL_XVFB_STARTED > /dev/null 2>&1 || declare -gA FRL_XVFB_STARTED=()

# The start time of process PID (clock ticks since boot), or nothing when it
# is gone or has ended (a zombie).
frl_process_start() {
  local stat rest
  local -a fields
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 1
  rest="${stat##*) }"  # past the program's name, which may hold spaces
  read -r -a fields <<< "$rest"
  [ "${fields[0]}" != Z ] || return 1
  echo "${fields[19]}"
}

frl_xvfb_running() {  # PID: the server started here still runs
  local started="${FRL_XVFB_STARTED[$1]:-}" now
  [ -n "$started" ] || return 1
  now="$(frl_process_start "$1")" || return 1
  [ "$now" = "$started" ]
}

frl_xvfb_stop() {
  local pid="$1" t
  if frl_xvfb_running "$pid"; then
    kill -TERM "$pid" 2>/dev/null || true
    for ((t = 0; t < 100; ++t)); do frl_xvfb_running "$pid" || break; sleep 0.05; done
    if frl_xvfb_running "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
  fi
  wait "$pid" 2>/dev/null || true
  unset "FRL_XVFB_STARTED[$pid]"
  return 0
}

frl_stop_xvfb() {
  local pid
  for pid in "${!FRL_XVFB_STARTED[@]}"; do frl_xvfb_stop "$pid"; done
}

frl_xvfb_start() {
  local first="$1" last="$2" size="$3" n t pid started said out lock lockfd
  FRL_XVFB_DISPLAY="" FRL_XVFB_PID=""
  out="$(mktemp /tmp/frl-xvfb.XXXXXX)" || return 1
  for ((n = first; n <= last; ++n)); do
    # Another X server's display, or a socket left there.
    if [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; then continue; fi
    lock="/tmp/.frl-xvfb-${n}.lock"
    [ -e "$lock" ] || : 2> /dev/null > "$lock"
    { exec {lockfd}< "$lock"; } 2> /dev/null || continue
    if ! flock -n "$lockfd"; then
      exec {lockfd}<&-
      continue
    fi
    : > "$out"
    # The server inherits the locked file and holds the lock until it ends.
    Xvfb ":$n" -screen 0 "$size" -nolisten tcp -noreset -displayfd 3 3> "$out" > /dev/null 2>&1 &
    pid=$!
    exec {lockfd}<&-
    started="$(frl_process_start "$pid")" && FRL_XVFB_STARTED[$pid]="$started"
    said=""
    for ((t = 0; t < FRL_XVFB_WAIT * 20; ++t)); do
      # A whole line: the display number, written once it listens.
      if read -r said < "$out"; then break; fi
      said=""
      frl_xvfb_running "$pid" || break
      sleep 0.05
    done
    if [ "$said" = "$n" ] && frl_xvfb_running "$pid"; then
      FRL_XVFB_DISPLAY=":$n" FRL_XVFB_PID="$pid"
      rm -f "$out"
      return 0
    fi
    if frl_xvfb_running "$pid"; then
      echo "xserver: Xvfb :$n did not come up within ${FRL_XVFB_WAIT} s" >&2
    fi
    frl_xvfb_stop "$pid"
  done
  rm -f "$out"
  echo "xserver: no X server could be started on displays $first to $last" >&2
  return 1
}

#!/usr/bin/env bash
# Runs one command on a private X server with a window manager:
#   tests/x11/with-xserver.sh [--wm openbox|i3|none] [--size WxH] [--without EXTENSION]...
#                             COMMAND [ARGS...]
# Xvfb picks a free display itself (-displayfd), so several runs can share
# the machine; the window manager (openbox with tests/x11/openbox-rc.xml by
# default) must announce itself before the command starts. Only the
# processes started here are stopped at the end, by their pids. The command
# runs with DISPLAY set, QT_QPA_PLATFORM=xcb and XDG folders of its own in a
# temporary folder; its exit status is ours.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

wm=openbox
size=1280x800
without=()
while [ $# -gt 0 ]; do
  case "$1" in
    --wm) wm="$2"; shift 2 ;;
    --size) size="$2"; shift 2 ;;
    --without) without+=(-extension "$2"); shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--wm openbox|i3|none] [--size WxH] [--without EXTENSION]... COMMAND..." >&2; exit 2; }

source "$here/pids.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/ordivo-x11.XXXXXX")
cleanup() {
  stop_started
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "with-xserver: $1" >&2
  for log in "$work"/*.log; do [ -s "$log" ] && { echo "--- $log" >&2; tail -20 "$log" >&2; }; done
  exit 1
}

# -displayfd: the server chooses a free display number and writes it on fd 4.
mkfifo "$work/displayfd"
Xvfb -displayfd 4 -screen 0 "${size}x24" -nolisten tcp -noreset \
  +extension COMPOSITE +extension RANDR ${without[@]+"${without[@]}"} 4>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 dpy <"$work/displayfd" || fail "Xvfb did not start"
export DISPLAY=":$dpy"

# The window manager's announcement: _NET_SUPPORTING_WM_CHECK on the root
# names a window whose own property names itself.
wm_ready() {
  local w
  w=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '{print $NF}')
  [[ "$w" == 0x* ]] && xprop -id "$w" -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "$w"
}

case "$wm" in
  openbox)
    openbox --sm-disable --config-file "$here/openbox-rc.xml" >"$work/wm.log" 2>&1 &
    pids=("$!" "${pids[@]}") ;;
  i3)
    printf 'font pango:monospace 8\nfocus_on_window_activation none\n' >"$work/i3.conf"
    i3 -c "$work/i3.conf" >"$work/wm.log" 2>&1 &
    pids=("$!" "${pids[@]}") ;;
  none) ;;
  *) fail "unknown window manager $wm" ;;
esac
if [ "$wm" != none ]; then
  for _ in $(seq 400); do
    wm_ready && break
    kill -0 "${pids[0]}" 2>/dev/null || fail "$wm exited"
    sleep 0.05
  done
  wm_ready || fail "$wm did not announce itself"
fi

# The command's files stay out of the user's folders.
for d in config data state cache runtime; do mkdir -p "$work/$d"; done
chmod 700 "$work/runtime"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"
export XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"

# Qt's keyboard set-up on xcb hands libxkbcommon-x11 strndup a bounded,
# unterminated buffer: legal, but the sanitizer's strict string checks
# report it as an overflow in a library we do not build.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi

status=0
QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"

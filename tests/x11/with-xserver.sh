#!/usr/bin/env bash
# Runs one command on a private X server with a window manager:
#   tests/x11/with-xserver.sh [--wm MANAGER] [--compositor none|xcompmgr|picom]
#                             [--size WxH] [--without EXTENSION]... COMMAND [ARGS...]
# MANAGER is openbox (the default), xfwm4, fluxbox, icewm, marco, metacity,
# i3, bspwm or none. The run has a private session bus. The command sees
# the manager's name in ORDIVO_TEST_WM and the compositor's in
# ORDIVO_TEST_COMPOSITOR.
# Xvfb picks a free display itself (-displayfd), so several runs can share
# the machine; the window manager (openbox with tests/x11/openbox-rc.xml by
# default) must announce itself before the command starts. Only the
# processes started here are stopped at the end, by their pids. The command
# runs with DISPLAY set, QT_QPA_PLATFORM=xcb and XDG folders of its own in a
# temporary folder; its exit status is ours.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

wm=openbox
compositor=none
size=1280x800
without=()
while [ $# -gt 0 ]; do
  case "$1" in
    --wm) wm="$2"; shift 2 ;;
    --compositor) compositor="$2"; shift 2 ;;
    --size) size="$2"; shift 2 ;;
    --without) without+=(-extension "$2"); shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--wm MANAGER] [--compositor none|xcompmgr|picom] [--size WxH] [--without EXTENSION]... COMMAND..." >&2; exit 2; }

source "$here/pids.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/ordivo-x11.XXXXXX")
cleanup() {
  stop_started
  # A service the session bus started for a manager (xfwm4's settings
  # daemon) may still be writing its files for a moment.
  rm -rf "$work" 2>/dev/null || { sleep 0.5; rm -rf "$work" || true; }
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

# The command's files stay out of the user's folders, and the window
# managers' too: they run with a home of their own (fluxbox and icewm make
# their folders there).
for d in config data state cache runtime; do mkdir -p "$work/$d"; done
chmod 700 "$work/runtime"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"
export XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$work/home"
# The user folders too: the application state keeps its captures folder in
# Pictures and sweeps the Desktop.
cat >"$work/config/user-dirs.dirs" <<EOF
XDG_DESKTOP_DIR="$work/home/Desktop"
XDG_DOWNLOAD_DIR="$work/home/Downloads"
XDG_PICTURES_DIR="$work/home/Pictures"
EOF

# A private session bus, for the managers that look for one and for the
# command.
start_bus() {
  command -v dbus-daemon >/dev/null || fail "dbus-daemon is not installed"
  dbus-daemon --session --nofork --print-address=5 --address="unix:path=$work/bus" \
    5>"$work/bus.address" >"$work/dbus.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do [ -s "$work/bus.address" ] && break; sleep 0.05; done
  [ -s "$work/bus.address" ] || fail "the session bus did not start"
  DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus.address")
  export DBUS_SESSION_BUS_ADDRESS
}

# Every run gets a bus of its own: without one, Qt's first look for the
# system tray asks libdbus to start a bus through the X server (dbus-launch),
# which can hang the test, and leaves a bus behind when it does not.
start_bus

start_wm() {
  HOME="$work/home" "$@" >"$work/wm.log" 2>&1 &
  pids=("$!" "${pids[@]}")
}

launch_wm() {
  case "$wm" in
    openbox) start_wm openbox --sm-disable --config-file "$here/openbox-rc.xml" ;;
    xfwm4)
      # Its own compositor stays off unless asked for: --compositor picks one.
      start_wm xfwm4 --compositor=off --sm-client-disable ;;
    fluxbox) start_wm fluxbox -no-slit -no-toolbar ;;
    icewm) start_wm icewm --replace ;;
    marco)
      start_wm marco --replace --no-composite ;;
    metacity)
      start_wm metacity --replace --no-composite ;;
    i3)
      printf 'font pango:monospace 8\nfocus_on_window_activation none\n' >"$work/i3.conf"
      start_wm i3 -c "$work/i3.conf" ;;
    bspwm)
      printf '#!/bin/sh\nbspc monitor -d one two\n' >"$work/bspwmrc"
      chmod +x "$work/bspwmrc"
      start_wm bspwm -c "$work/bspwmrc" ;;
    none) ;;
    *) fail "unknown window manager $wm" ;;
  esac
}

# Waits for the manager's announcement; false when it exits first.
wm_up() {
  for _ in $(seq 400); do
    wm_ready && return 0
    kill -0 "${pids[0]}" 2>/dev/null || return 1
    sleep 0.05
  done
  wm_ready || fail "$wm did not announce itself"
}

launch_wm
if [ "$wm" != none ] && ! wm_up; then
  # A manager has been seen to lose its connection while it starts, once in
  # many runs: it is started once more before the run is given up.
  echo "with-xserver: $wm exited while starting; starting it again" >&2
  cat "$work/wm.log" >&2
  launch_wm
  wm_up || fail "$wm exited"
fi

case "$compositor" in
  none) ;;
  xcompmgr)
    xcompmgr >"$work/compositor.log" 2>&1 &
    pids=("$!" "${pids[@]}") ;;
  picom)
    picom --backend xrender --no-vsync >"$work/compositor.log" 2>&1 &
    pids=("$!" "${pids[@]}") ;;
  *) fail "unknown compositor $compositor" ;;
esac
# A test that needs the compositor waits for it to own the screen's
# _NET_WM_CM_S0 selection (Platform::compositor() follows it).
export ORDIVO_TEST_WM="$wm" ORDIVO_TEST_COMPOSITOR="$compositor"

# Qt's keyboard set-up on xcb hands libxkbcommon-x11 strndup a bounded,
# unterminated buffer: legal, but the sanitizer's strict string checks
# report it as an overflow in a library we do not build.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi

status=0
QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"

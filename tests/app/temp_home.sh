# Sourced by the program's shell tests: a home and XDG folders of its own in
# a fresh temporary folder, $home, removed at exit; no scenario, snapshot or
# desktop chosen through the environment.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
  XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
export HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset ORDIVO_SCENARIO ORDIVO_SNAPSHOT ORDIVO_DESKTOP

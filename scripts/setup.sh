#!/usr/bin/env bash
# Installs, once, every Debian package that building and running Ordivo
# needs; with --tests also what the tests need. Safe to run again: it
# installs only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  libxcb1-dev libxcb-res0-dev
  libgtest-dev libgmock-dev googletest
  clang-format
  fonts-noto-core
  fonts-material-design-icons-iconfont
  fonts-materialdesignicons-webfont
  libxcb1-dev libxcb-xfixes0-dev
  libxcb-composite0-dev libxcb-shm0-dev
  libxcb-xkb-dev libxcb-keysyms1-dev libxcb-xinput-dev libxcb-xtest0-dev libxcb-shape0-dev
)
# The updater verifies release signatures with OpenSSL's libcrypto.
packages+=(libssl-dev)
# Text recognition of captures: Tesseract with its Spanish and English data.
packages+=(libtesseract-dev tesseract-ocr-spa tesseract-ocr-eng)
# Phone numbers in copied text.
packages+=(libphonenumber-dev)
# It lists release archives through zlib before tar unpacks them.
packages+=(zlib1g-dev)
# Key sounds play through Qt Multimedia's audio sink.
packages+=(qt6-multimedia-dev)
# The shelf's tiles: first pages of PDF files, frames of videos.
packages+=(libpoppler-qt6-dev ffmpegthumbnailer)
# The session notices' test runs a private message bus.
packages+=(dbus-daemon)
# The X11 tests: a virtual X server, the window manager they run beside,
# xprop to see it start, and real clients (xterm, xlogo); xclip reads the
# clipboard as another program does.
packages+=(xvfb openbox x11-utils x11-xserver-utils xterm x11-apps xclip)
# The terminal companion: tmux, and the terminal that shows it where Ghostty
# is not installed.
packages+=(tmux alacritty)

# The X11 tests run beside the other common window managers too, with and
# without a compositing manager; marco needs the MATE settings' schemas.
if [ "${1:-}" = "--tests" ]; then
  packages+=(xfwm4 fluxbox icewm marco mate-settings-daemon-common metacity i3-wm bspwm
             picom xcompmgr)
  # The pointer's test reads a GTK button through the accessibility bus.
  packages+=(at-spi2-core python3-gi gir1.2-gtk-3.0)
  # The audio output's test plays into a PulseAudio null sink and records it back.
  packages+=(pulseaudio pulseaudio-utils)
  # The agent server's test runs the protocol's own client library from npm;
  # a Node.js of another origin already in place serves as well.
  if ! command -v npm >/dev/null 2>&1; then
    packages+=(nodejs npm)
  fi
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "setup: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

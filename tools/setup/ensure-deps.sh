#!/usr/bin/env bash
# Makes sure the Debian packages that the build, the Windows targets, the Wine
# test harness (with its PulseAudio null sink for the real-time sound test),
# the capture and the reference players need are present.
# Installs what is missing when we are root (or have password-less sudo);
# otherwise prints the exact command and fails. Sourced by ./run and ./test
# (so it sets no shell options of its own) or run on its own.

POMELIRA_PACKAGES=(
  cmake make ninja-build g++ googletest libgtest-dev libbenchmark-dev
  mingw-w64 wine64 fonts-wine xvfb xdotool x11-utils imagemagick sox
  ffmpeg openmpt123 xmp clang libclang-rt-14-dev zip file zlib1g-dev python3
  pulseaudio pulseaudio-utils
  # the FastTracker 2 judge beside the checkout (../shared/ft2-oracle): its
  # player's build and its comparison
  libsdl2-dev python3-numpy
)
# The web page and its browser tests: Debian's emscripten builds the page,
# chromium and firefox-esr play it headless under the tests' driver (npm,
# below), with sound into a private PulseAudio null sink.
POMELIRA_WEB_PACKAGES=(emscripten chromium firefox-esr pulseaudio)
# The 32-bit Windows lane: a Debian guest built with debootstrap into an ext4
# image and run under QEMU's software CPU (tests/win32lane).
POMELIRA_LANE_PACKAGES=(qemu-system-x86 debootstrap e2fsprogs)

missing_packages() {
  local pkg
  for pkg in "${POMELIRA_PACKAGES[@]}" "${POMELIRA_WEB_PACKAGES[@]}" "${POMELIRA_LANE_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || echo "$pkg"
  done
  # npm comes with node from some sources, with Debian's npm package otherwise.
  command -v npm >/dev/null 2>&1 || echo npm
}

# The browser tests' driver, puppeteer-core, at the version the lockfile
# pins (it drives the system's chromium and firefox-esr; it downloads no
# browser).
ensure_web_driver() {
  local dir
  dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tests/web" && pwd)
  [ -f "$dir/node_modules/puppeteer-core/package.json" ] && return 0
  echo "ensure-deps: installing the browser tests' driver (npm ci in $dir)"
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
}

ensure_deps() {
  command -v dpkg-query >/dev/null 2>&1 || {
    echo "ensure-deps: not a Debian/Ubuntu system; install the equivalents of: ${POMELIRA_PACKAGES[*]}" >&2
    return 0
  }
  local missing
  missing=$(missing_packages | tr '\n' ' ')
  [ -z "${missing// /}" ] && return 0
  echo "ensure-deps: installing: $missing"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if sudo -n true 2>/dev/null; then sudo="sudo -n"; else
      echo "ensure-deps: missing packages and no root rights. Run:" >&2
      echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends $missing" >&2
      return 1
    fi
  fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  # shellcheck disable=SC2086
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  ensure_deps
  ensure_web_driver
fi

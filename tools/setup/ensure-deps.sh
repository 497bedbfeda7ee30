#!/usr/bin/env bash
# Makes sure the Debian packages that one path needs are present: each of
# ./run, ./run web and ./test asks only for its own.
#   ensure_deps [PATH...]   PATH: wine, video, web, test or judge; none = test
# Installs what is missing when we are root (or have password-less sudo);
# otherwise prints the exact command and fails. Sourced by ./run and ./test
# (so it sets no shell options of its own) or run on its own:
#   tools/setup/ensure-deps.sh [PATH...]        install what PATH needs
#   tools/setup/ensure-deps.sh --list [PATH...] print the packages, install nothing
# POMELIRA_DEPS_DRY_RUN=1 prints what would be installed and stops instead;
# POMELIRA_DEPS_ALL_MISSING=1 reports every package missing (with the dry run:
# exactly what a fresh machine would be asked for).

# Watching under Wine: the cross compiler and the build, Wine and the X
# tools ./run calls to look at the display.
POMELIRA_WINE_PACKAGES=(cmake ninja-build mingw-w64 wine64 fonts-wine x11-utils)
# No display: the demo rendered on the host to a video file.
POMELIRA_VIDEO_PACKAGES=(cmake ninja-build g++ zlib1g-dev ffmpeg)
# The web page: Debian's emscripten builds it, Python packs it.
POMELIRA_WEB_PACKAGES=(cmake ninja-build emscripten python3)
# Everything ./test builds and runs: the Windows-side tests under Wine and
# Xvfb (with a PulseAudio null sink for the real-time sound test), the
# capture, the reference players, the fuzzer, the browsers that play the
# page headless under the tests' driver (npm, below), and the 32-bit lane's
# Debian guest, built with debootstrap and run under QEMU's software CPU.
POMELIRA_TEST_PACKAGES=(
  "${POMELIRA_WINE_PACKAGES[@]}" "${POMELIRA_VIDEO_PACKAGES[@]}" "${POMELIRA_WEB_PACKAGES[@]}"
  make googletest libgtest-dev libbenchmark-dev xvfb xdotool imagemagick sox
  openmpt123 xmp clang libclang-rt-14-dev zip file
  pulseaudio pulseaudio-utils chromium firefox-esr
  qemu-system-x86 debootstrap e2fsprogs
)
# Not for ./test: the FastTracker 2 judge beside the checkout
# (../shared/ft2-oracle), which the music references and tools/mutate use, needs
# its player's build and numpy for its comparison.
POMELIRA_JUDGE_PACKAGES=(libsdl2-dev python3-numpy)

# The packages of the given paths, each once.
path_packages() {
  local path
  for path in "${@:-test}"; do
    case $path in
      wine) printf '%s\n' "${POMELIRA_WINE_PACKAGES[@]}" ;;
      video) printf '%s\n' "${POMELIRA_VIDEO_PACKAGES[@]}" ;;
      web) printf '%s\n' "${POMELIRA_WEB_PACKAGES[@]}" ;;
      test) printf '%s\n' "${POMELIRA_TEST_PACKAGES[@]}" ;;
      judge) printf '%s\n' "${POMELIRA_JUDGE_PACKAGES[@]}" ;;
      *) echo "ensure-deps: unknown path $path (wine, video, web, test or judge)" >&2; return 2 ;;
    esac
  done | awk '!seen[$0]++'
}

# The installed ones among the given packages, asked of dpkg in one call (a
# second ./run should not wait for a dozen).
installed_packages() {
  [ "${POMELIRA_DEPS_ALL_MISSING:-0}" = 1 ] && return 0
  dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null | awk '/ install ok installed$/ { print $1 }'
}

missing_packages() {
  local packages
  packages=$(path_packages "$@") || return
  # shellcheck disable=SC2086
  grep -vxF -f <(installed_packages $packages) <<<"$packages" || true
  # npm drives the browser tests; it comes with node from some sources, with
  # Debian's npm package otherwise.
  if [[ " ${*:-test} " == *" test "* ]] && { [ "${POMELIRA_DEPS_ALL_MISSING:-0}" = 1 ] || ! command -v npm >/dev/null 2>&1; }; then
    echo npm
  fi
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
    echo "ensure-deps: not a Debian/Ubuntu system; install the equivalents of: $(path_packages "$@" | tr '\n' ' ')" >&2
    return 0
  }
  local missing
  missing=$(missing_packages "$@" | tr '\n' ' ') || return
  [ -z "${missing// /}" ] && return 0
  if [ "${POMELIRA_DEPS_DRY_RUN:-0}" = 1 ]; then
    echo "ensure-deps: would install: $missing"
    return 1
  fi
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
  if [ "${1:-}" = --list ]; then
    shift
    path_packages "$@"
    exit
  fi
  ensure_deps "$@"
  [[ " ${*:-test} " == *" test "* ]] && ensure_web_driver
fi

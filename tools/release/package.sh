#!/usr/bin/env bash
# Builds the demo for 64-bit and 32-bit Windows and packs the release:
#   build/release/pomelira-<version>.zip
#     Pomelira/pomelira.exe     32-bit Windows
#     Pomelira/pomelira64.exe   64-bit Windows
#     Pomelira/Pomelira32.nfo   the text file the launcher's "Info" opens
#     Pomelira/pomelira.html    the same demo in one web page, for any browser
# Both programs sit beside the text file, since "Info" looks for it in the
# folder the demo is started from.
#   tools/release/package.sh [VERSION]     (default: the version in resources/pomelira.rc)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)

version=${1:-$(sed -n 's/.*VALUE "ProductVersion", "\([^"]*\)".*/\1/p' resources/pomelira.rc)}
[ -n "$version" ] || { echo "no version given and none found in resources/pomelira.rc" >&2; exit 2; }

# The 32-bit exe cannot run here: its code is checked instead (tests/win32code).
for build in win64:pomelira "win32:pomelira win32_code_check"; do
  preset=${build%%:*}
  echo "building $preset..."
  cmake --preset "$preset" >/dev/null
  # shellcheck disable=SC2086
  cmake --build --preset "$preset" --target ${build#*:} -j "${JOBS:-2}" >/dev/null
done
echo "building web..."
cmake --preset web >/dev/null
cmake --build --preset web --target pomelira_page -j "${JOBS:-2}" >/dev/null

stage=$root/build/release/stage
out=$root/build/release/pomelira-$version.zip
rm -rf "$stage" "$out"
mkdir -p "$stage/Pomelira"
cp build/win32/shell/pomelira.exe "$stage/Pomelira/pomelira.exe"
cp build/win64/shell/pomelira.exe "$stage/Pomelira/pomelira64.exe"
cp build/web/pomelira.html "$stage/Pomelira/pomelira.html"
# Symbols are of no use to a viewer.
for strip in i686-w64-mingw32-strip:pomelira.exe x86_64-w64-mingw32-strip:pomelira64.exe; do
  command -v "${strip%%:*}" >/dev/null && "${strip%%:*}" "$stage/Pomelira/${strip#*:}"
done
# DOS line ends: the text file is read in Notepad.
sed 's/$/\r/' resources/Pomelira32.nfo >"$stage/Pomelira/Pomelira32.nfo"

# Fixed time stamps, so that the same sources give the same archive.
stamp=$(git log -1 --date=format:'%Y-%m-%d %H:%M:%S' --format=%cd 2>/dev/null || echo '2000-01-01 00:00:00')
(cd "$stage" && cmake -E tar cf "$out" --format=zip --mtime="$stamp" Pomelira/Pomelira32.nfo Pomelira/pomelira.exe Pomelira/pomelira64.exe Pomelira/pomelira.html)
rm -rf "$stage"
echo "$out"

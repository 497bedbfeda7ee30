#!/usr/bin/env bash
# The release's text file against what the release holds: plain ASCII for
# Notepad, every file the zip ships named in it, and the address the
# launcher's Web button opens.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
nfo=$root/resources/Pomelira32.nfo
fail() { echo "FAIL: $*" >&2; exit 1; }

if LC_ALL=C grep -n '[^ -~]' "$nfo"; then fail "characters outside printable ASCII (above)"; fi
wide=$(awk 'length > 79 { print NR }' "$nfo")
[ -z "$wide" ] || fail "lines wider than 79 columns: $wide"

shipped=$(grep -o 'Pomelira/[A-Za-z0-9_.]*' "$root/tools/release/package.sh" | sed 's|Pomelira/||' | sort -u)
[ -n "$shipped" ] || fail "no file list found in package.sh"
for file in $shipped; do
  grep -qF "$file" "$nfo" || fail "the zip ships $file, the text file does not list it"
done

web=$(sed -n 's/.*kGroupWebPage\[\] = "\([^"]*\)".*/\1/p' "$root/launcher/win/Launcher.h")
[ -n "$web" ] || fail "no web address found in launcher/win/Launcher.h"
grep -qF "$web" "$nfo" || fail "the text file lacks the Web button's address $web"
for credit in code music graphics; do
  grep -qE "^ +$credit \.+ " "$nfo" || fail "no $credit credit"
done
grep -qE 'released \.+ [0-9]{1,2} [A-Z][a-z]+ [0-9]{4}' "$nfo" || fail "no release date"
echo "nfo: ok ($(wc -w <<<"$shipped") files, $web)"

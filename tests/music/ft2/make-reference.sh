#!/bin/bash
# Renders every module listed in criteria.txt as reference or endless with
# FastTracker 2's own replayer (ft2play, built by the ft2-oracle's build.sh)
# and keeps only the figures the suite compares, in reference/. Run it after
# adding a module; the test itself never needs ft2play.
#   make-reference.sh PATH/TO/music_behaviour_suite [FT2_ORACLE_DIR]
set -euo pipefail
suite=$(readlink -f "${1:?usage: make-reference.sh PATH/TO/music_behaviour_suite [FT2_ORACLE_DIR]}")
oracle=${2:-$(cd "$(dirname "$0")/../../../.." && pwd)/shared/ft2-oracle}
here=$(cd "$(dirname "$0")" && pwd)
limit=60  # the suite's own limit
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$here/reference"
rm -f "$here/reference/"*.txt "$here/reference/"*.spectra
grep -v "^#" "$here/criteria.txt" | while read -r module criterion span _; do
  case $criterion in reference | endless) ;; *) continue ;; esac
  seconds=${span:-$limit}
  "$here/ft2-render.sh" "$here/$module.xm" "$seconds" "$work/$module.wav" "$oracle"
  "$suite" --figures "$work/$module.wav" "$here/reference/$module.txt"
done

#!/usr/bin/env bash
# After a ctest run with failures: names every failed case of each failed
# entry, with the place of its first failure, from the GoogleTest
# results the test programs wrote (test-results/<entry>.xml in the build
# folder). An entry without results ended before writing them (a crash,
# a time-out) or is not a test program.
#   scripts/failed-cases.sh [build folder]
set -uo pipefail
BUILD="${1:-build}"
FAILED="$BUILD/Testing/Temporary/LastTestsFailed.log"
[ -s "$FAILED" ] || exit 0
echo "failed cases:"
while IFS=: read -r _ entry; do
  xml="$BUILD/test-results/$entry.xml"
  if [ ! -f "$xml" ]; then
    echo "  $entry: no case results (no test program, or it ended early)"
    continue
  fi
  awk -v entry="$entry" '
    function attr(line, name,   m) {
      if (match(line, " " name "=\"[^\"]*\"") == 0) return ""
      return substr(line, RSTART + length(name) + 3, RLENGTH - length(name) - 4)
    }
    function text(s) {
      sub(/&#x0A;.*/, "", s)
      gsub(/&quot;/, "\"", s); gsub(/&apos;/, "'\''", s)
      gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&amp;/, "\\&", s)
      return s
    }
    /<testcase / { name = attr($0, "name"); suite = attr($0, "classname"); told = 0 }
    /<failure / && !told {
      printf "  %s: %s.%s (%s)\n", entry, suite, name, text(attr($0, "message"))
      told = 1; n++
    }
    END { if (n == 0) printf "  %s: no failed case in its results\n", entry }
  ' "$xml"
done < "$FAILED"

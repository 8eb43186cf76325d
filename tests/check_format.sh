#!/usr/bin/env bash
# Every C++ source and header of the project is laid out as clang-format
# lays it out with the project's .clang-format; names the files that are
# not.
set -euo pipefail
ROOT="$1"
cd "$ROOT"
if ! command -v clang-format >/dev/null; then
  echo "check_format: clang-format is not installed (scripts/setup.sh installs it)"
  exit 1
fi
bad=0
while IFS= read -r f; do
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "not as clang-format lays it out: $f"
    bad=1
  fi
done < <(find src refhost workbench tests bench validate \
              \( -name '*.cpp' -o -name '*.h' \) -type f | sort)
[ "$bad" -eq 0 ] && echo "check_format: every file as clang-format lays it out"
exit "$bad"

#!/usr/bin/env bash
# Checks the project's own C++ files (src, tests, tools, bench, fuzz): their layout against
# .clang-format, then clang-tidy with the tree's .clang-tidy; any difference or warning fails the
# run. clang-tidy reads the compile commands of build/ and, for fuzz/, of build-fuzz/, and needs
# the files those builds generate: run scripts/test.sh and scripts/fuzz.sh first, as CI does.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' | grep -E '^(src|tests|tools|bench|fuzz)/')
clang-format --dry-run --Werror "${files[@]}"
echo "clang-format: ${#files[@]} files as .clang-format lays them out"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# tidy <build folder> <folders>: every file of those folders that the build compiles. Headers are
# checked under the tree's own src/ alone: the .clang-tidy filter 'src/.*' would also take in the
# files Qt generates into the build folders when the tree itself lies under a folder named src.
tidy() {
  [[ -f $1/compile_commands.json ]] || { echo "lint: no $1/compile_commands.json" >&2; exit 1; }
  run-clang-tidy -p "$1" -j "$(nproc)" -quiet -extra-arg=-Wno-unknown-warning-option \
    -header-filter="^$PWD/src/" \
    "^$PWD/($2)/" >>"$log" 2>&1 || { cat "$log"; echo "lint: clang-tidy failed" >&2; exit 1; }
}
tidy build 'src|tests|tools|bench'
tidy build-fuzz fuzz
if grep -qE '(warning|error): ' "$log"; then
  grep -E '(warning|error): ' -A3 "$log"
  echo "lint: clang-tidy has findings" >&2
  exit 1
fi
echo "clang-tidy: no findings"

#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with Clang, AddressSanitizer and UndefinedBehaviorSanitizer
# into build-fuzz/ and runs each from its seeds (fuzz/corpus/<target>/) for a bounded time, as
# many at once as there are processors. A crash, a leak, a sanitizer report, a broken invariant
# or a hang fails the run, and the input that did it is kept in build-fuzz/findings/. At the end
# it prints each target's executions and coverage.
#
# Usage: scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
bash scripts/setup.sh
cmake --preset fuzz
cmake --build --preset fuzz

rm -rf build-fuzz/runs build-fuzz/findings
mkdir -p build-fuzz/runs build-fuzz/findings

# Runs one target; its log is build-fuzz/runs/<target>.log, the inputs it adds go to
# build-fuzz/runs/<target>/, and the seeds stay as they are.
run_target() {
  local target=$1
  mkdir -p "build-fuzz/runs/$target"
  "build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/findings/$target-" \
    "build-fuzz/runs/$target" "fuzz/corpus/$target" >"build-fuzz/runs/$target.log" 2>&1
}

targets=()
for seeds in fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
failed=()
running=0
for target in "${targets[@]}"; do
  run_target "$target" &
  pids[$!]=$target
  if ((++running >= $(nproc))); then
    wait -n -p done_pid || failed+=("${pids[$done_pid]}")
    ((running--))
  fi
done
while ((running > 0)); do
  wait -n -p done_pid || failed+=("${pids[$done_pid]}")
  ((running--))
done

printf '%-18s %12s  %s\n' target executions "coverage at the end"
for target in "${targets[@]}"; do
  log="build-fuzz/runs/$target.log"
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  coverage=$(grep -E '^#[0-9]+' "$log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [^ ]+' || true)
  printf '%-18s %12s  %s\n' "$target" "${executions:-?}" "${coverage:-?}"
done

if ((${#failed[@]})); then
  for target in "${failed[@]}"; do
    echo "== $target failed; the end of its log:"
    tail -n 60 "build-fuzz/runs/$target.log"
  done
  echo "fuzz: ${#failed[@]} target(s) failed: ${failed[*]}; inputs in build-fuzz/findings/" >&2
  exit 1
fi

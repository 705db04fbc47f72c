#!/usr/bin/env bash
# A day of timer ticks under faults against the stand-in site (bench/timer_day.cpp), in the build
# that scripts/test.sh leaves: prints its table and fails when a check of it fails.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --build --preset default --target timer_day
timeout 600 build/bench/timer_day

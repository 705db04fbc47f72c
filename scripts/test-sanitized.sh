#!/usr/bin/env bash
# Builds the whole suite (the core, the stand-in site, the Qt window and their tests) with
# AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/ and runs it; any finding
# fails the run. The Qt tests run on the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DROOMDESK_SANITIZE=address -DROOMDESK_BENCH=OFF \
  -DROOMDESK_TEST_USER="$(bash scripts/test-user.sh)"
cmake --build build-sanitize
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-sanitize --output-on-failure --timeout 600 -j "$(nproc)"

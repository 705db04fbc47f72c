#!/usr/bin/env bash
# Builds the whole suite (the core, the stand-in site, the Qt window and their tests) with
# ThreadSanitizer into build-tsan/ and runs it; any report fails its test. The Qt tests run on the
# offscreen platform. scripts/tsan.supp says what is left unchecked inside system libraries, and
# why.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DROOMDESK_SANITIZE=thread -DROOMDESK_BENCH=OFF \
  -DROOMDESK_TEST_USER="$(bash scripts/test-user.sh)"
cmake --build build-tsan
# A report makes the test's process end with code 66 once it is done.
export TSAN_OPTIONS="exitcode=66 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp"
ctest --test-dir build-tsan --output-on-failure --timeout 600 -j "$(nproc)"

#!/usr/bin/env bash
# Builds the whole suite (the core, the stand-in site, the Qt window and their tests) with
# ThreadSanitizer into build-tsan/ and runs it; any report fails its test. The Qt tests run on the
# offscreen platform. scripts/tsan.supp says what is left unchecked inside system libraries, and
# why.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset tsan -DROOMDESK_TEST_USER="$(bash scripts/test-user.sh)"
cmake --build --preset tsan
# The test preset sets TSAN_OPTIONS: a report makes the test's process end with code 66 once it
# is done, and scripts/tsan.supp is read.
ctest --preset tsan -j "$(nproc)"

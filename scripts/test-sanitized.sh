#!/usr/bin/env bash
# Builds the whole suite (the core, the stand-in site, the Qt window and their tests) with
# AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/ and runs it; any finding
# fails the run. The Qt tests run on the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset sanitize -DROOMDESK_TEST_USER="$(bash scripts/test-user.sh)"
cmake --build --preset sanitize
# The test preset sets ASAN_OPTIONS and UBSAN_OPTIONS: a leak or any finding ends the test.
ctest --preset sanitize -j "$(nproc)"

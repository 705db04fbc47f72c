#!/usr/bin/env bash
# Installs what is missing, builds roomdesk with its tests and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default -DROOMDESK_TEST_USER="$(bash scripts/test-user.sh)"
cmake --build --preset default
ctest --preset default -j "$(nproc)"

#!/usr/bin/env bash
# The program's main job on this machine: installs and builds what is missing, starts the
# stand-in site with its demo data, and opens the window pointed at it on the desktop's display.
# Without a display it runs the window under Xvfb instead, logs in with the demo account, updates
# today's ranking, checks the roster and prints the paths of screenshots of the three pages.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default
cmake --build --preset default --target roomdesk roomdesk-site roomdesk-demo-shot

site_output=$(mktemp)
build/tools/site/roomdesk-site --test >"$site_output" &
site_pid=$!
trap 'kill "$site_pid" 2>/dev/null || true; rm -f "$site_output"' EXIT
address=""
for _ in $(seq 100); do
  address=$(head -n 1 "$site_output")
  [[ -n $address ]] && break
  sleep 0.1
done
[[ -n $address ]] || { echo "demo: the stand-in site did not start" >&2; exit 1; }
echo "stand-in site: $address (account demo, password demo123)"

if [[ -n ${DISPLAY:-} ]]; then
  # A copy of the program of its own, whose settings file names the demo site.
  run=build/demo
  mkdir -p "$run"
  cp build/src/app/roomdesk "$run/roomdesk"
  printf '[设置]\r\n站点=%s\r\n' "$address" | iconv -f UTF-8 -t GB18030 >"$run/设置.ini"
  "$run/roomdesk"
else
  xvfb-run -a -s "-screen 0 1024x768x24" \
    build/tools/demo/roomdesk-demo-shot "$address" "$PWD/build/demo/screenshots"
fi

#!/usr/bin/env bash
# Prints the name of the unprivileged user that runs the tests which need permission bits to bind
# (they do not bind root), and creates that user when it is missing. Run as any other user, it
# prints nothing: the suite runs as that user already.
set -euo pipefail

user=roomdesk-test
[[ $(id -u) -eq 0 ]] || exit 0
if ! id -u "$user" >/dev/null 2>&1; then
  useradd --system --user-group --no-create-home --shell /usr/sbin/nologin "$user"
fi
echo "$user"

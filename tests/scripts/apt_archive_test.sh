#!/usr/bin/env bash
# scripts/apt-archive.sh over small apt configuration folders of both formats: the archive apt
# installs from, whatever the format and order of its sources, and a clear failure without one.
set -uo pipefail
helper=$(dirname "$0")/../../scripts/apt-archive.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# check NAME EXPECTED: runs the helper over $work/NAME and compares what it prints ("" for a
# failure, which must also say why on standard error).
check() {
  local name=$1 expected=$2 got err
  got=$(bash "$helper" "$work/$name" 2>"$work/$name.err")
  err=$(cat "$work/$name.err")
  if [[ $got != "$expected" ]]; then
    echo "FAIL $name: printed '$got', expected '$expected'"
    failures=$((failures + 1))
  elif [[ -z $expected && -z $err ]]; then
    echo "FAIL $name: failed without a message"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

# put PATH: makes $work/PATH, its folders too, from standard input.
put() {
  mkdir -p "$(dirname "$work/$1")"
  cat >"$work/$1"
}

# Debian 12's own: deb822, the security archive in its own stanza.
put deb822/sources.list.d/debian.sources <<'X'
Types: deb
# a comment between fields
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://mirror.example/debian-security
Suites: bookworm-security
Components: main
X
check deb822 "http://mirror.example/debian bookworm"

# The security stanza first, a disabled one, a sources-only one: the release archive after them.
put deb822-order/sources.list.d/debian.sources <<'X'
Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main

Types: deb
URIs: http://old.example/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb-src
URIs: http://src.example/debian
Suites: bookworm
Components: main

types: deb deb-src
uris: http://snapshot.example/archive/debian/20250520T000000Z
suites: bookworm-updates bookworm
components: contrib main
X
check deb822-order "http://snapshot.example/archive/debian/20250520T000000Z bookworm"

# One-line format with options in brackets, comments, and a suite without main first.
put one-line/sources.list <<'X'
# deb http://commented.example/debian bookworm main
deb-src http://src.example/debian bookworm main
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://proxy.example:3142/debian bookworm-updates main
deb http://other.example/debian bookworm contrib
  deb [ trusted=yes ] http://proxy.example:3142/debian bookworm main contrib # the archive
deb http://security.example/debian-security bookworm-security main
X
check one-line "http://proxy.example:3142/debian bookworm"

# sources.list first, then sources.list.d/ by name, one format or the other.
put mixed/sources.list <<'X'
deb http://security.example/debian-security bookworm/updates main
X
put mixed/sources.list.d/b.sources <<'X'
Types: deb
URIs: http://second.example/debian
Suites: bookworm
Components: main
X
put mixed/sources.list.d/a.list <<'X'
deb http://first.example/debian bookworm main
X
put mixed/sources.list.d/c.list.disabled <<'X'
deb http://never.example/debian bookworm main
X
check mixed "http://first.example/debian bookworm"

# Nothing but security and backports: no archive, and a message.
put none/sources.list <<'X'
deb http://security.example/debian-security bookworm-security main
deb http://mirror.example/debian bookworm-backports main
X
check none ""
mkdir -p "$work/empty"
check empty ""

# This machine's own sources give an archive (the build fetches from it).
if [[ -d /etc/apt ]] && command -v apt-config >/dev/null; then
  if [[ -z $(bash "$helper") ]]; then
    echo "FAIL this machine: no archive"
    failures=$((failures + 1))
  fi
fi

((failures == 0)) || exit 1

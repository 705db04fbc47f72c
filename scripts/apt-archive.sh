#!/usr/bin/env bash
# Prints the Debian archive this machine's apt installs from, as "URI SUITE": the first source of
# binary packages with the main component whose suite is a release (not its security, updates or
# backports), in the order apt reads its sources: sources.list, then sources.list.d/ by name, in
# the one-line (*.list) or the deb822 (*.sources) format. So the build fetches from wherever apt
# does: a mirror, a proxy's address, a snapshot.
#
#   scripts/apt-archive.sh [APT_ETC]   APT_ETC: apt's configuration folder (default: apt's own)
# Exits 1, saying so, when no source qualifies.
set -euo pipefail

etc=${1:-}
if [[ -z $etc ]]; then
  eval "$(apt-config shell etc Dir::Etc/d)"
  etc=${etc:-/etc/apt}
fi

files=()
if [[ -f $etc/sources.list ]]; then files+=("$etc/sources.list"); fi
# sources.list.d/ is read by name, whatever the format.
for file in "$etc"/sources.list.d/*; do
  if [[ -f $file && ($file == *.list || $file == *.sources) ]]; then files+=("$file"); fi
done

# The archive of one sources file ($2), in its format ($1); nothing when it names none.
archive_in() {
  awk -v format="$1" '
    function release(suite, uri) {
      return suite !~ /(-security|-updates|-backports|\/updates)$/ && uri !~ /security/
    }
    function has_main(list,   n, parts, i) {
      n = split(list, parts, /[ \t]+/)
      for (i = 1; i <= n; i++) if (parts[i] == "main") return 1
      return 0
    }
    # One deb822 stanza: the first of its URIs with the first of its suites that is a release.
    function stanza(   n, uris, m, suites, i, j) {
      if (enabled != "no" && (" " types " ") ~ / deb / && has_main(components)) {
        n = split(uriList, uris, /[ \t]+/)
        m = split(suiteList, suites, /[ \t]+/)
        for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) {
          if (uris[i] != "" && suites[j] != "" && release(suites[j], uris[i])) {
            print uris[i], suites[j]
            done = 1
            exit
          }
        }
      }
      types = uriList = suiteList = components = enabled = ""
    }
    function value(line) { sub(/^[^:]*:[ \t]*/, "", line); sub(/[ \t]+$/, "", line); return line }
    format == "line" {
      line = $0
      sub(/#.*/, "", line)
      gsub(/\[[^]]*\]/, "", line)
      n = split(line, word, /[ \t]+/)
      first = word[1] == "" ? 2 : 1
      if (word[first] != "deb" || n < first + 3) next
      rest = ""
      for (i = first + 3; i <= n; i++) rest = rest " " word[i]
      if (has_main(rest) && release(word[first + 2], word[first + 1])) {
        print word[first + 1], word[first + 2]
        exit
      }
      next
    }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { stanza(); next }
    tolower($0) ~ /^types:/ { types = value($0) }
    tolower($0) ~ /^uris:/ { uriList = value($0) }
    tolower($0) ~ /^suites:/ { suiteList = value($0) }
    tolower($0) ~ /^components:/ { components = value($0) }
    tolower($0) ~ /^enabled:/ { enabled = tolower(value($0)) }
    END { if (format == "deb822" && !done) stanza() }
  ' "$2"
}

found=""
for file in "${files[@]}"; do
  case $file in
    *.sources) found=$(archive_in deb822 "$file") ;;
    *) found=$(archive_in line "$file") ;;
  esac
  [[ -n $found ]] && break
done
if [[ -z $found ]]; then
  echo "apt-archive: no Debian archive with a release suite and main in $etc's sources" >&2
  exit 1
fi
echo "$found"

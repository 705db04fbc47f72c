#!/usr/bin/env bash
# Builds the Debian package, installs it with apt into a clean Debian 12 root (a minimal
# debootstrap, made once and kept as a tarball in the cache folder), and smoke-tests the
# installed programs there: roomdesk-cli --help and its manual page, a login and a ranking
# against the stand-in site (started here on a free port), and the window started under Xvfb and
# closed by a stop signal, its settings then in the user's configuration folder.
#
# Runs as root (debootstrap, chroot). Needs Debian's archive: the one this machine's apt installs
# from (scripts/apt-archive.sh), or ROOMDESK_DEBIAN_MIRROR; apt's proxy, when it has one, serves
# debootstrap and the root's apt too. ROOMDESK_ROOT_CACHE names the folder that keeps the root's
# tarball (build-package-cache by default).
set -euo pipefail
cd "$(dirname "$0")/.."

mirror=${ROOMDESK_DEBIAN_MIRROR:-$(bash scripts/apt-archive.sh | cut -d ' ' -f 1)}
proxy=""
eval "$(apt-config shell proxy Acquire::http::Proxy)"
if [[ -n $proxy ]]; then export http_proxy=$proxy; fi
cache=${ROOMDESK_ROOT_CACHE:-$PWD/build-package-cache}
work=$PWD/build-package
root=$work/root

say() { echo "package-test: $*"; }
fail() {
  echo "package-test: FAILED: $*" >&2
  exit 1
}

bash scripts/setup.sh
cmake --preset default
cmake --build --preset default --target roomdesk roomdesk-cli roomdesk-site roomdesk_install_files
(cd build && cpack -G DEB)
deb=$(ls build/roomdesk_*_amd64.deb)
say "built $deb"
dpkg-deb --info "$deb" | sed -n '/Depends/p'

# The clean root.
site_pid=""
cleanup() {
  [[ -n $site_pid ]] && kill "$site_pid" 2>/dev/null || true
  for mount in "$root/proc" "$root/dev/pts"; do
    mountpoint -q "$mount" && umount -l "$mount" || true
  done
}
trap cleanup EXIT
cleanup
rm -rf "$work"
mkdir -p "$root" "$cache"
tarball=$cache/bookworm-minbase.tar.gz
if [[ ! -s $tarball ]]; then
  say "making a minimal Debian 12 root (once)"
  debootstrap --variant=minbase bookworm "$root" "$mirror"
  tar -C "$root" -czf "$tarball.new" . && mv "$tarball.new" "$tarball"
else
  tar -C "$root" -xzf "$tarball"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
if [[ -n $proxy ]]; then
  echo "Acquire::http::Proxy \"$proxy\";" >"$root/etc/apt/apt.conf.d/01roomdesk-proxy"
fi
mount -t proc proc "$root/proc"
mount -t devpts devpts "$root/dev/pts" -o newinstance,ptmxmode=0666
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

in_root dpkg-query -W roomdesk >/dev/null 2>&1 && fail "roomdesk is installed in the clean root"
cp "$deb" "$root/tmp/"
say "installing $(basename "$deb") and Xvfb into the clean root"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "/tmp/$(basename "$deb")" xvfb xauth >"$work/apt.log" 2>&1 || {
  tail -30 "$work/apt.log"
  fail "apt-get install"
}
in_root dpkg-query -W roomdesk

# The command line's help and manual page.
in_root roomdesk-cli --help | grep -q "rank" || fail "roomdesk-cli --help"
in_root roomdesk-cli rank --help | grep -q -- "--all" || fail "roomdesk-cli rank --help"
for file in usr/share/man/man1/roomdesk-cli.1.gz usr/share/man/man1/roomdesk.1.gz \
  usr/share/applications/org.roomdesk.roomdesk.desktop \
  usr/share/metainfo/org.roomdesk.roomdesk.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/roomdesk.svg \
  usr/share/icons/hicolor/48x48/apps/roomdesk.png; do
  [[ -s $root/$file ]] || fail "missing /$file"
done
appstreamcli validate --no-net "$root/usr/share/metainfo/org.roomdesk.roomdesk.metainfo.xml"
desktop-file-validate "$root/usr/share/applications/org.roomdesk.roomdesk.desktop"
say "roomdesk-cli --help, manual pages, desktop entry, metainfo and icons are installed"

# The stand-in site, on the host's loopback, which the root shares.
site_output=$work/site.txt
build/tools/site/roomdesk-site --test >"$site_output" &
site_pid=$!
address=""
for _ in $(seq 100); do
  address=$(head -n 1 "$site_output")
  [[ -n $address ]] && break
  sleep 0.1
done
[[ -n $address ]] || fail "the stand-in site did not start"
say "stand-in site at $address"

# A login: the captcha's digits come from the site's test endpoint, which gives those of the last
# picture it served (the command's: it is the site's only client), once the picture is saved.
config=$root/root/.config/roomdesk
mkfifo "$work/digits"
exec 3<>"$work/digits"
in_root roomdesk-cli --site "$address" login --nickname demo --password demo123 \
  <"$work/digits" >"$work/login.out" 2>&1 &
login_pid=$!
for _ in $(seq 100); do
  [[ -s $config/captcha.png ]] && break
  sleep 0.1
done
[[ -s $config/captcha.png ]] || fail "no captcha picture in /root/.config/roomdesk"
echo "$(curl -s "$address/__test/captcha")" >&3
wait "$login_pid" || {
  cat "$work/login.out"
  fail "roomdesk-cli login"
}
exec 3>&-
grep -q "登录成功" "$work/login.out" || fail "no 登录成功 from the login"

in_root roomdesk-cli --site "$address" rank week --format csv >"$work/rank.csv" ||
  fail "roomdesk-cli rank week"
head -n 4 "$work/rank.csv"
grep -q "^1,第一名," "$work/rank.csv" || fail "the week's ranking has no first place"
[[ $(stat -c %a "$config/cookies.txt") == 600 ]] || fail "the cookie jar is not owner-only"
[[ ! -e $root/usr/bin/设置.ini && ! -e $root/usr/bin/cookies.txt ]] ||
  fail "a file was written beside the installed program"
say "login and rank against the stand-in site: done"

# The window under Xvfb, closed by a stop signal after it has come up: its settings are then in
# the user's configuration folder, and it ends with code 0.
rm -f "$config/设置.ini"
in_root xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  roomdesk & pid=$!
  sleep 4
  kill -0 $pid || exit 10
  kill -TERM $pid
  wait $pid' >"$work/window.log" 2>&1 || {
  cat "$work/window.log"
  fail "the window did not run and close cleanly"
}
[[ -s $config/设置.ini ]] || fail "the window left no settings in /root/.config/roomdesk"
iconv -f GB18030 -t UTF-8 "$config/设置.ini" | grep -q "^帐号=" ||
  fail "the window's settings file holds no account"
say "the window started under Xvfb and closed; its settings are in /root/.config/roomdesk"
say "passed"

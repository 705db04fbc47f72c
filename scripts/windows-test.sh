#!/usr/bin/env bash
# Tests the Windows build of build-windows/ (scripts/windows-build.sh) under Wine:
# 1. the core's unit tests, through CTest with Wine as the emulator;
# 2. roomdesk-cli.exe and the Linux roomdesk-cli of build/ (scripts/test.sh) through the same
#    commands, each against a fresh stand-in site (Linux, on loopback) with the same demo data:
#    login with the captcha's digits, each period's ranking and board, the history, the administrators, a grant, a
#    removal and a site that cannot be reached. Their outputs and exit codes must be equal;
# 3. https through a TLS front with a throwaway authority's certificate: the Windows roomdesk-cli
#    refuses the untrusted site before anything reaches it, as the Linux one does, and logs in and
#    ranks the week once SSL_CERT_FILE names the authority;
# 4. the Win32 window (win32_window_test.exe) driven through the room flows against a fresh
#    stand-in site, on an Xvfb display, with the fonts that show Chinese under Wine set up; then
#    the Qt window of build/ (offscreen) and the Win32 window through the same flows, each against
#    a fresh site with the same data, and their transcripts compared;
# 5. the Win32 window's start: from the process's start to the site seeing its captcha request,
#    roomdesk.exe against a bare Win32 window that fetches the same picture with WinHTTP
#    (bench/win32_start.cpp), five runs of each, printed;
# 6. the installer (roomdesk-setup.exe) installed silently, the installed window started and
#    closed, the installed CLI's --help, and a silent uninstall that leaves only the user's files;
# 7. the size of each Windows executable and the DLLs it imports, which must all be Windows' own.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
win=$root/build-windows
linux=$root/build

# Wine turns a program's arguments into the UTF-16 of a Windows command line through the locale's
# character set: in the C locale a nickname such as 小明 would reach the program mangled.
export LC_ALL=C.UTF-8
work=$(mktemp -d)
# No Mono or Gecko to install, and no debugger started for a process that aborts (the death tests).
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
site_pid=""
front_pid=""
xvfb_pid=""
cleanup() {
  [[ -n $site_pid ]] && kill "$site_pid" 2>/dev/null || true
  [[ -n $front_pid ]] && kill "$front_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "windows-test: $*" >&2
  exit 1
}

for f in "$win/tools/cli/roomdesk-cli.exe" "$win/bench/win32_start.exe" \
  "$linux/tools/cli/roomdesk-cli" "$linux/tools/site/roomdesk-site" \
  "$linux/tests/app/room_flows_transcript"; do
  [[ -x $f ]] || fail "missing $f (run scripts/windows-build.sh and scripts/test.sh first)"
done

start=$SECONDS
# One X display for the whole run, before Wine starts its services, so that every Wine process
# draws on it.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
[[ -s $work/display ]] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
# One server for every process of the run, and the prefix's own services started before any
# test, so that none of them holds a test's output pipe open.
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i >/dev/null 2>&1
# Chinese text: Debian's wine does not load the fonts of fonts-wine from where they are, and
# Wine's font links name Windows fonts that are not there; copy the former and map the latter
# to WenQuanYi Micro Hei (fonts-wqy-microhei).
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
for font in SimSun "Microsoft YaHei" "Microsoft YaHei UI" PMingLiU "MS UI Gothic"; do
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$font" /d "WenQuanYi Micro Hei" /f \
    >/dev/null 2>&1
done
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
  /v "Tahoma Bold" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1
echo "== Wine prefix ready in $((SECONDS - start)) s"

start=$SECONDS
echo "== the core's unit tests under Wine"
ctest --preset windows
echo "== core tests under Wine in $((SECONDS - start)) s"

# Starts a fresh stand-in site with the test endpoints and the demo data, or the site's other
# arguments given; sets $address.
start_site() {
  [[ -n $site_pid ]] && kill "$site_pid" 2>/dev/null && wait "$site_pid" 2>/dev/null || true
  : >"$work/site.txt"
  "$linux/tools/site/roomdesk-site" --test "$@" >"$work/site.txt" 2>&1 &
  site_pid=$!
  address=""
  for _ in $(seq 100); do
    address=$(head -n 1 "$work/site.txt")
    [[ -n $address ]] && break
    sleep 0.1
  done
  [[ -n $address ]] || fail "the stand-in site did not start"
}

# The same commands through the program $2 (with its settings beside it in folder $1), their
# standard output, standard error and exit code written to transcript $3.
run_sequence() {
  local folder=$1 program=$2 transcript=$3
  shift 3
  local cli=("$@" "$folder/$program")
  start_site
  : >"$transcript"
  step() {
    local code=0
    "${cli[@]}" --site "$address" "$@" >"$work/out" 2>"$work/err" </dev/null || code=$?
    {
      echo "\$ roomdesk-cli $* -> exit $code"
      cat "$work/out"
      sed 's/^/(stderr) /' "$work/err"
    } >>"$transcript"
  }

  # The login: its captcha's digits come from the site's test endpoint, which gives those of the
  # last picture it served (the command's: it is the site's only client), once the picture is saved.
  rm -f "$folder/captcha.png" "$folder/cookies.txt"
  mkfifo "$work/digits"
  exec 3<>"$work/digits"
  "${cli[@]}" --site "$address" login --nickname demo --password demo123 \
    <"$work/digits" >"$work/login.out" 2>&1 &
  local login_pid=$!
  for _ in $(seq 300); do
    [[ -s $folder/captcha.png ]] && break
    sleep 0.1
  done
  [[ -s $folder/captcha.png ]] || fail "$program: no captcha picture in $folder"
  echo "$(curl -s "$address/__test/captcha")" >&3
  local code=0
  wait "$login_pid" || code=$?
  exec 3>&-
  rm -f "$work/digits"
  grep -q "登录成功" "$work/login.out" || {
    cat "$work/login.out"
    fail "$program: no 登录成功 from the login"
  }
  # The captcha's path is the one line that differs between the systems.
  echo "\$ roomdesk-cli login -> exit $code, $(grep -c "登录成功" "$work/login.out") 登录成功" \
    >>"$transcript"

  for period in day week month quarter; do
    step rank "$period"
    step rank "$period" --all --format csv
  done
  step rank week --top 3 --format json
  step board week
  step board month --all --format json
  step admins
  step admins --format json
  step board week --format csv
  step history
  step history week --range "$(date +%F)" --format json
  step grant nana --yes
  step grant 小明 --yes
  step grant nobody --yes
  step admins --format csv
  step remove 10008 --yes
  step admins --format csv
  step audit --format csv
  step logout
  step admins
  address=http://127.0.0.1:9
  step rank day
}

start=$SECONDS
echo "== roomdesk-cli, Linux and Windows, against the stand-in site"
mkdir -p "$work/linux" "$work/windows"
cp "$linux/tools/cli/roomdesk-cli" "$work/linux/"
cp "$win/tools/cli/roomdesk-cli.exe" "$work/windows/"
run_sequence "$work/linux" roomdesk-cli "$work/linux.txt"
run_sequence "$work/windows" roomdesk-cli.exe "$work/windows.txt" wine
# The times of the run itself differ between the two runs, so only their form is compared: the
# audit trail's entries, and the appointment of the viewer granted today, by the site's clock.
today=$(date +%F)
for t in linux windows; do
  sed -E -i -e 's/^20[0-9]{2}-[0-9]{2}-[0-9]{2}T[0-9:]{8}[+-][0-9]{2}:[0-9]{2},/TIME,/' \
    -e "s/$today [0-9]{2}:[0-9]{2}:[0-9]{2}/TODAY TIME/" "$work/$t.txt"
done
grep -c '^\$ ' "$work/linux.txt" | sed 's/^/commands run on each: /'
grep '^\$ ' "$work/windows.txt"
echo "== diff of the Linux and Windows transcripts (empty when equal):"
diff "$work/linux.txt" "$work/windows.txt" || fail "the Windows roomdesk-cli differs from the Linux one"
echo "== (end of diff) equal, in $((SECONDS - start)) s"
mkdir -p "$win/cli-compare"
cp "$work/linux.txt" "$work/windows.txt" "$win/cli-compare/"

start=$SECONDS
echo "== https: roomdesk-cli.exe checks the site's certificate itself"
# A throwaway authority and the front's certificate for localhost, signed by it. A name, not
# 127.0.0.1: the Windows build's mbedTLS matches a certificate's DNS names only.
tls=$work/tls
mkdir -p "$tls"
new_key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }
new_key "$tls/ca.key"
new_key "$tls/front.key"
openssl req -x509 -new -key "$tls/ca.key" -days 2 -subj "/CN=roomdesk throwaway authority" \
  -out "$tls/ca.pem"
openssl req -new -key "$tls/front.key" -subj "/CN=localhost" -out "$tls/front.csr"
printf 'subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' \
  >"$tls/front.ext"
openssl x509 -req -in "$tls/front.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" -CAcreateserial \
  -days 2 -extfile "$tls/front.ext" -out "$tls/front.pem" 2>/dev/null

# Starts a fresh stand-in site behind a TLS front (socat); sets $address to the front's https
# address and $plain to the site's own.
start_front() {
  [[ -n $front_pid ]] && kill "$front_pid" 2>/dev/null && wait "$front_pid" 2>/dev/null || true
  start_site
  plain=http://localhost:${address##*:}
  : >"$work/front.txt"
  local listen="OPENSSL-LISTEN:0,bind=127.0.0.1,reuseaddr,fork,verify=0"
  socat -d -d "$listen,cert=$tls/front.pem,key=$tls/front.key" "TCP:127.0.0.1:${address##*:}" \
    2>"$work/front.txt" &
  front_pid=$!
  local port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/.* listening on AF=2 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/front.txt")
    [[ -n $port ]] && break
    sleep 0.1
  done
  [[ -n $port ]] || fail "the TLS front did not start"
  address=https://localhost:$port
}

# What the stand-in site received besides its test endpoints: a JSON array, [] when nothing.
site_requests() { curl -s "$plain/__test/requests" | tr -d ' \n'; }

# Untrusted: the login is refused with the Linux build's text and exit code, and nothing reached
# the site.
for t in linux windows; do
  program=$work/$t/roomdesk-cli
  runner=()
  [[ $t == windows ]] && program+=.exe && runner=(wine)
  start_front
  rm -f "$work/$t/cookies.txt"
  code=0
  "${runner[@]}" "$program" --site "$address" login --nickname demo --password demo123 \
    </dev/null >"$work/$t.tls.out" 2>"$work/$t.tls.err" || code=$?
  echo "untrusted front, $t: exit $code: $(cat "$work/$t.tls.err")"
  [[ $code -eq 3 ]] || fail "$t roomdesk-cli: exit $code, not 3, from a site whose certificate nobody trusts"
  [[ ! -s $work/$t.tls.out ]] || fail "$t roomdesk-cli: printed $(cat "$work/$t.tls.out")"
  [[ $(site_requests) == "[]" ]] || fail "$t roomdesk-cli: the site received $(site_requests)"
done
cmp -s "$work/linux.tls.err" "$work/windows.tls.err" ||
  fail "the refusal differs: Linux said $(cat "$work/linux.tls.err")"

# Trusted through SSL_CERT_FILE: a login with the captcha's digits, then the week's ranking, the
# same as the site gives over plain http in the same session.
start_front
folder=$work/windows
rm -f "$folder/captcha.png" "$folder/cookies.txt"
export SSL_CERT_FILE
SSL_CERT_FILE=$(winepath -w "$tls/ca.pem" 2>/dev/null)
mkfifo "$work/tls-digits"
exec 3<>"$work/tls-digits"
wine "$folder/roomdesk-cli.exe" --site "$address" login --nickname demo --password demo123 \
  <"$work/tls-digits" >"$work/tls-login.out" 2>&1 &
login_pid=$!
for _ in $(seq 300); do
  [[ -s $folder/captcha.png ]] && break
  sleep 0.1
done
[[ -s $folder/captcha.png ]] || fail "https: no captcha picture ($(cat "$work/tls-login.out"))"
echo "$(curl -s "$plain/__test/captcha")" >&3
code=0
wait "$login_pid" || code=$?
exec 3>&-
grep -q "登录成功" "$work/tls-login.out" || fail "https: no 登录成功 ($(cat "$work/tls-login.out"))"
[[ $code -eq 0 ]] || fail "https: the login ended with exit $code"
for via in https http; do
  site=$address
  [[ $via == http ]] && site=$plain
  code=0
  wine "$folder/roomdesk-cli.exe" --site "$site" rank week >"$work/$via-rank.out" \
    2>"$work/$via-rank.err" </dev/null || code=$?
  [[ $code -eq 0 ]] || fail "$via: rank week ended with exit $code ($(cat "$work/$via-rank.err"))"
done
unset SSL_CERT_FILE
[[ -s $work/https-rank.out ]] || fail "https: rank week printed nothing"
diff "$work/http-rank.out" "$work/https-rank.out" || fail "https: the week's ranking differs from http's"
echo "trusted front, windows: logged in, and ranked the week ($(wc -l <"$work/https-rank.out") lines)"
kill "$front_pid" 2>/dev/null && wait "$front_pid" 2>/dev/null || true
front_pid=""
echo "== https checked in $((SECONDS - start)) s"

start=$SECONDS
echo "== the Win32 window under Wine, against the stand-in site"
# The room of the window's tests: viewer N gives 13 - N gifts today; one administrator.
twelve_viewers() {
  local today viewer gift gifts=()
  today=$(date +%F)
  for viewer in $(seq 12); do
    for gift in $(seq 0 $((12 - viewer))); do
      gifts+=("{\"viewer\": \"观众$viewer\", \"date\": \"$today\"}")
    done
  done
  local IFS=,
  echo "{\"accounts\": [{\"nickname\": \"demo\", \"password\": \"demo123\"}],"
  echo " \"gifts\": [${gifts[*]}],"
  echo " \"administrators\": [{\"uid\": \"7\", \"nickname\": \"老房管\", \"appointed\": \"2016-05-06 07:08:09\"}]}"
}
twelve_viewers >"$work/twelve-viewers.json"
start_site --data "$work/twelve-viewers.json"
ROOMDESK_TEST_SITE=$address wine "$win/tests/win32/win32_window_test.exe" ||
  fail "the Win32 window's tests failed"
# The pictures of the three pages (docs/win32-window-*.png are copies of them).
start_site --data "$work/twelve-viewers.json"
rm -rf "$win/pictures"
mkdir -p "$win/pictures"
ROOMDESK_TEST_SITE=$address ROOMDESK_PICTURES=$(winepath -w "$win/pictures") \
  wine "$win/tests/win32/win32_window_test.exe" --gtest_filter='*PicturesOfThePages' >/dev/null ||
  fail "no pictures of the Win32 window"
for page in settings ranking administrators; do
  # The whole screen, black but for the window: cut to the window.
  convert "$win/pictures/$page.bmp" -trim +repage "$win/pictures/win32-window-$page.png"
  rm "$win/pictures/$page.bmp"
done
echo "== Win32 window tests and pictures (build-windows/pictures) in $((SECONDS - start)) s"

start=$SECONDS
echo "== the Qt and the Win32 window through the same room flows"
# Each window, against a fresh stand-in site with the twelve viewers, logs in, updates each
# period, grants, checks the roster, removes, checks again, and answers a logged-out site; each
# writes what the site received at every step, the lists and status texts shown and the message
# boxes' texts (tests/testing/room_flows.h). The two transcripts must be equal but for the time
# of today's appointment.
start_site --data "$work/twelve-viewers.json"
QT_QPA_PLATFORM=offscreen ROOMDESK_TEST_SITE=$address ROOMDESK_TRANSCRIPT=$work/flows-qt.txt \
  "$linux/tests/app/room_flows_transcript" >"$work/flows-qt.log" 2>&1 || {
  cat "$work/flows-qt.log"
  fail "the Qt window did not go through the room flows"
}
start_site --data "$work/twelve-viewers.json"
ROOMDESK_TEST_SITE=$address ROOMDESK_TRANSCRIPT=$(winepath -w "$work/flows-win32.txt") \
  wine "$win/tests/win32/win32_window_test.exe" --gtest_filter='*RoomFlowsTranscript' \
  >"$work/flows-win32.log" 2>&1 || {
  cat "$work/flows-win32.log"
  fail "the Win32 window did not go through the room flows"
}
today=$(date +%F)
for t in qt win32; do
  sed -E -i "s/$today [0-9]{2}:[0-9]{2}:[0-9]{2}/TODAY TIME/" "$work/flows-$t.txt"
done
grep -c '^site: ' "$work/flows-qt.txt" | sed 's/^/requests the site received from each window: /'
mkdir -p "$win/window-compare"
cp "$work/flows-qt.txt" "$work/flows-win32.txt" "$win/window-compare/"
echo "== diff of the Qt and Win32 windows' transcripts (empty when equal):"
diff "$work/flows-qt.txt" "$work/flows-win32.txt" || fail "the Win32 window differs from the Qt window"
echo "== (end of diff) equal, in $((SECONDS - start)) s"

start=$SECONDS
echo "== the Win32 window's start, against a bare Win32 window, under Wine"
start_site
wine "$win/bench/win32_start.exe" "$address" "$(winepath -w "$win/tools/win32/roomdesk.exe")" ||
  fail "the start of the Win32 windows was not measured"
echo "== start measured in $((SECONDS - start)) s"

start=$SECONDS
echo "== the installer under Wine"
setup=$win/roomdesk-setup.exe
[[ -f $setup ]] || fail "missing $setup (run scripts/windows-build.sh)"
installed="$WINEPREFIX/drive_c/Program Files/roomdesk"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/roomdesk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\roomdesk'
wine "$setup" /S || fail "the silent install failed"
for f in "$installed/roomdesk.exe" "$installed/roomdesk-cli.exe" "$installed/uninstall.exe" \
  "$menu/直播间房主助手.lnk" "$menu/roomdesk.lnk"; do
  [[ -f $f ]] || fail "the installer did not make $f"
done
wine reg query "$uninstall_key" /v UninstallString >/dev/null 2>&1 || fail "no uninstall entry"
wine "C:\\Program Files\\roomdesk\\roomdesk-cli.exe" --help | grep -q '^Usage: roomdesk-cli' ||
  fail "the installed roomdesk-cli.exe does not answer --help"
# The installed window: shown, then closed as its close box does (WM_CLOSE), and ended.
wine "C:\\Program Files\\roomdesk\\roomdesk.exe" &
window_pid=$!
for _ in $(seq 200); do
  xwininfo -root -tree | grep -q '"roomdesk"' && break
  sleep 0.05
done
xwininfo -root -tree | grep -q '"roomdesk"' || fail "the installed roomdesk.exe shows no window"
wine taskkill /IM roomdesk.exe >/dev/null
wait "$window_pid" || fail "the installed roomdesk.exe did not end well when closed"
wine "C:\\Program Files\\roomdesk\\uninstall.exe" /S
# The uninstaller runs a copy of itself from %TEMP%, which removes the folder a moment later.
for _ in $(seq 100); do
  [[ -e $installed || -e $menu ]] || break
  sleep 0.1
done
[[ ! -e $installed && ! -e $menu ]] || fail "the uninstaller left $installed or $menu"
! wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstaller left its entry"
# The settings that the window wrote at close are the user's and stay: installed under Program
# Files, the programs keep them in %APPDATA%\roomdesk.
[[ -d "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/roomdesk" ]] ||
  fail "no settings of the installed window in %APPDATA%\\roomdesk"
echo "== installer, silent install and uninstall in $((SECONDS - start)) s"

echo "== the Windows executables: size and imported DLLs"
# What every Windows 10 has in System32; msvcrt.dll is the C runtime of mingw-w64's default.
system_dlls='^(COMCTL32|GDI32|KERNEL32|msvcrt|WS2_32|ADVAPI32|CRYPT32|bcrypt|SHELL32|USER32|secur32|WLDAP32|ntdll|normaliz|IPHLPAPI|UxTheme)\.dll$'
while IFS= read -r exe; do
  printf '%s: %s bytes\n' "${exe#"$win"/}" "$(stat -c %s "$exe")"
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
  echo "$dlls" | sed 's/^/    /'
  while IFS= read -r dll; do
    grep -Eiq "$system_dlls" <<<"$dll" || fail "$exe imports $dll, which Windows does not ship"
  done <<<"$dlls"
done < <(find "$win/tools" "$win/tests" -name '*.exe' | sort)
printf 'roomdesk-setup.exe: %s bytes\n' "$(stat -c %s "$win/roomdesk-setup.exe")"
echo "windows-test: passed"

#!/usr/bin/env bash
# Cross-builds the core, roomdesk-cli, the Win32 window and the tests for 64-bit Windows into
# build-windows/, with Debian's mingw-w64. What Debian does not carry for mingw-w64 is built from
# Debian's own source packages into build-windows/deps/prefix: PCRE2 (16-bit, with its JIT), curl
# (HTTP and HTTPS through mbedTLS), libpng, SQLite and ICU's common library with the
# two data items the program reads (the GB18030 converter and the converter aliases); GoogleTest
# from Debian's googletest package. Everything is static, so each program is one .exe.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
deps=$out/deps
prefix=$deps/prefix
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=2

SUDO=""
[[ $(id -u) -eq 0 ]] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libz-mingw-w64-dev wine wine64 cmake ninja-build pkg-config dpkg-dev make curl
  googletest libcli11-dev nlohmann-json3-dev icu-devtools
  # ICU's and mbedTLS's builds from source run Python scripts, SQLite's Tcl scripts.
  python3 tcl
  # The Win32 window's tests and pictures under Wine: a display (xwininfo finds the
  # installed window on it), fonts for Chinese.
  xvfb xauth x11-utils fonts-wine fonts-wqy-microhei imagemagick
  # The installer.
  nsis
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# The sources of the dependencies come from the same archive as the binary packages.
sources=/etc/apt/sources.list.d/roomdesk-deb-src.sources
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  read -r archive suite < <(bash scripts/apt-archive.sh)
  $SUDO tee "$sources" >/dev/null <<EOF
Types: deb-src
URIs: $archive
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  updated=no
else
  updated=yes
fi
if ((${#missing[@]})) || [[ $updated == no ]]; then
  $SUDO apt-get update
fi
if ((${#missing[@]})); then
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

mkdir -p "$deps/src" "$prefix/include" "$prefix/lib/cmake"

# Unpacks Debian's source package $1 (with Debian's patches applied) and prints its folder.
fetch() {
  local package=$1
  local found
  found=$(find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1)
  if [[ -z $found ]]; then
    (cd "$deps/src" && apt-get source -qq "$package" >/dev/null 2>&1) ||
      (cd "$deps/src" && apt-get source "$package")
    found=$(find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1)
  fi
  echo "$found"
}

# Configures, builds and installs the CMake project in $2 into the prefix, once (marker $1).
cmake_dep() {
  local name=$1 source=$2
  shift 2
  [[ -f $deps/$name.done ]] && return 0
  echo "== building $name for Windows"
  cmake -S "$source" -B "$deps/build-$name" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DROOMDESK_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    "$@" >"$deps/$name.log"
  cmake --build "$deps/build-$name" -j "$jobs" >>"$deps/$name.log"
  cmake --install "$deps/build-$name" >>"$deps/$name.log"
  touch "$deps/$name.done"
}

# ICU's common library, cross-built with ICU's own build (its configure needs a configured
# native tree beside it, for the names of the tools it would run; only the data needs them). Its
# data is cut to the items the program opens: the character properties and NFC are compiled into
# the library, so only the GB18030 converter and the converter aliases are left, packaged by
# Debian's ICU tools of the same version (icu-devtools) into a C array under ICU's entry point.
icu_dep() {
  [[ -f $deps/icu.done ]] && return 0
  echo "== building icu for Windows"
  local source native=$deps/build-icu-native cross=$deps/build-icu data=$deps/build-icu-data
  source=$(fetch icu)/source
  local version
  version=$(sed -n 's/^#define U_ICU_VERSION_MAJOR_NUM \([0-9]*\).*/\1/p' "$source/common/unicode/uvernum.h")
  mkdir -p "$native" "$cross/lib" "$cross/bin" "$data/items"
  (cd "$native" && "$source/configure" --disable-tests --disable-samples --disable-extras \
    --disable-layoutex --disable-icuio && make config/icucross.mk config/icucross.inc) \
    >"$deps/icu.log" 2>&1
  (cd "$cross" && CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix \
    CFLAGS=-O2 CXXFLAGS=-O2 "$source/configure" --host=x86_64-w64-mingw32 \
    --with-cross-build="$native" --enable-static --disable-shared --disable-tools \
    --disable-tests --disable-samples --disable-extras --disable-layoutex --disable-icuio \
    --with-data-packaging=static --prefix="$prefix" &&
    make -j "$jobs" -C common && make -C common install-headers) >>"$deps/icu.log" 2>&1
  cp "$cross/lib/libsicuuc.a" "$prefix/lib/"
  printf 'cnvalias.icu\ngb18030.cnv\n' >"$data/items.txt"
  icupkg -x "$data/items.txt" -d "$data/items" "$source/data/in/icudt${version}l.dat"
  icupkg -tl -a "$data/items.txt" -s "$data/items" new "$data/icudt${version}l.dat"
  genccode -d "$data" "$data/icudt${version}l.dat" >>"$deps/icu.log"
  sed -i "s/\bicudt${version}l_dat\b/icudt${version}_dat/" "$data/icudt${version}l_dat.c"
  x86_64-w64-mingw32-gcc-posix -O2 -I"$prefix/include" -c "$data/icudt${version}l_dat.c" \
    -o "$data/icudata.o"
  x86_64-w64-mingw32-ar rcs "$prefix/lib/libsicudt.a" "$data/icudata.o"
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/icu-uc.pc" <<EOF
Name: icu-uc
Description: ICU's common library, static, with its data cut to what roomdesk reads
Version: $version
Cflags: -I$prefix/include -DU_STATIC_IMPLEMENTATION
Libs: -L$prefix/lib -lsicuuc -lsicudt -ladvapi32
EOF
  touch "$deps/icu.done"
}

# mbedTLS for curl's TLS, so that the program checks the site's certificate chain and name
# itself wherever it runs (Schannel leaves the check to the system, and Wine's does not make it).
# The trusted authorities come from the program (src/web/trusted_authorities_win.cpp).
mbedtls_dep() {
  local began=$SECONDS
  cmake_dep mbedtls "$(fetch mbedtls)" \
    -DENABLE_PROGRAMS=OFF -DENABLE_TESTING=OFF -DMBEDTLS_FATAL_WARNINGS=OFF \
    -DUSE_STATIC_MBEDTLS_LIBRARY=ON -DUSE_SHARED_MBEDTLS_LIBRARY=OFF
  echo "== mbedtls ready in $((SECONDS - began)) s"
}

# SQLite, as its one-file amalgamation: Debian's source package is SQLite's whole tree, whose
# sqlite3.c is generated by Tcl scripts and tools built for this machine, so the tree is configured
# natively for that file alone; the file, the same on every system, is then compiled once with
# mingw-w64. No cross configure or libtool, and the options below are the only ones. Nothing is
# declared dllimport (SQLITE_API stays empty), so the library links statically as it is.
# SQLITE_DQS=0: a double-quoted word is always a name, never a string. Serialized threading
# (THREADSAFE=1, Windows' own mutexes); no extensions loaded at run time; no memory statistics,
# which would take a global mutex on every allocation.
sqlite_dep() {
  [[ -f $deps/sqlite.done ]] && return 0
  echo "== building sqlite for Windows"
  local began=$SECONDS source amalgamation=$deps/build-sqlite
  source=$(fetch sqlite3)
  mkdir -p "$amalgamation"
  (cd "$amalgamation" && "$source/configure" --disable-tcl && make -j "$jobs" sqlite3.c) \
    >"$deps/sqlite.log" 2>&1
  x86_64-w64-mingw32-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_DQS=0 \
    -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -c "$amalgamation/sqlite3.c" -o "$amalgamation/sqlite3.o"
  rm -f "$prefix/lib/libsqlite3.a"
  x86_64-w64-mingw32-ar rcs "$prefix/lib/libsqlite3.a" "$amalgamation/sqlite3.o"
  cp "$amalgamation/sqlite3.h" "$prefix/include/"
  touch "$deps/sqlite.done"
  echo "== sqlite ready in $((SECONDS - began)) s"
}

start=$SECONDS
cmake_dep pcre2 "$(fetch pcre2)" \
  -DPCRE2_BUILD_PCRE2_8=OFF -DPCRE2_BUILD_PCRE2_16=ON -DPCRE2_SUPPORT_JIT=ON \
  -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_UNICODE=ON
mbedtls_dep
cmake_dep curl "$(fetch curl)" \
  -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DHTTP_ONLY=ON -DENABLE_MANUAL=OFF \
  -DCURL_USE_SCHANNEL=OFF -DCURL_USE_MBEDTLS=ON -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none \
  -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_ZLIB=ON \
  -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF \
  -DCURL_DISABLE_LDAP=ON -DENABLE_UNICODE=ON
cmake_dep libpng "$(fetch libpng1.6)" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
icu_dep
sqlite_dep
cmake_dep googletest /usr/src/googletest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF

# CLI11 and nlohmann/json are header-only: their Debian headers, seen from the prefix alone.
header_only() {
  local package=$1 target=$2 include=$3
  ln -sfn "/usr/include/$include" "$prefix/include/$include"
  mkdir -p "$prefix/lib/cmake/$package"
  cat >"$prefix/lib/cmake/$package/${package}Config.cmake" <<EOF
if(NOT TARGET $target)
  add_library($target INTERFACE IMPORTED)
  set_target_properties($target PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "$prefix/include")
endif()
EOF
}
header_only CLI11 CLI11::CLI11 CLI
header_only nlohmann_json nlohmann_json::nlohmann_json nlohmann
echo "== dependencies ready in $((SECONDS - start)) s"

start=$SECONDS
# The windows preset names the same toolchain file and prefix.
cmake --preset windows
cmake --build --preset windows
echo "== roomdesk built for Windows in $((SECONDS - start)) s"
for exe in tools/win32/roomdesk.exe tools/cli/roomdesk-cli.exe; do
  echo "== build-windows/$exe: $(stat -c %s "$out/$exe") bytes"
done

start=$SECONDS
version=$(sed -n 's/^project(roomdesk VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
makensis -V2 -INPUTCHARSET UTF8 -DBUILD="$out" -DOUT="$out/roomdesk-setup.exe" \
  -DVERSION="$version" packaging/windows/roomdesk.nsi
echo "== installer build-windows/roomdesk-setup.exe ($(stat -c %s "$out/roomdesk-setup.exe") bytes) in $((SECONDS - start)) s"

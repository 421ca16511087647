#!/usr/bin/env bash
# Builds the Debian package and proves it from the installed files alone:
# installs it (with apt-get when run as root, else unpacked into a scratch
# root), checks a generated release, runs a whole update against the
# installed zvp-sim, starts the windows program offscreen, builds an outside
# program against zvp with pkg-config and with CMake, and removes the package.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh" >&2
dir="$top/build-package"
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTESSARAN_BUILD_TESTS=OFF -DTESSARAN_BUILD_BENCH=OFF >&2
cmake --build "$dir" -j "$(nproc)" >&2
rm -f "$dir"/tessaran_*.deb
(cd "$dir" && cpack -G DEB >&2)
deb="$(ls "$dir"/tessaran_*.deb)"
echo "== package: $deb"
dpkg-deb --field "$deb" Package Version Depends

work="$(mktemp -d)"
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y "$deb" >&2
  usr=/usr
else
  dpkg-deb -x "$deb" "$work/root"
  usr="$work/root/usr"
fi
bin="$usr/bin"
unset LD_LIBRARY_PATH
echo "== libzvp as the installed programs see it"
ldd "$bin/tessaran-cli" | grep libzvp
if ldd "$bin/tessaran-cli" | grep -q "$top"; then echo "a build tree is on the library path" >&2; exit 1; fi

cd "$work"
export XDG_CONFIG_HOME="$work/config"
# The release is test data, written by the generator of the build tree.
"$dir/tools/release-gen/tessaran-release-gen" --out "$work/release" --target ZVPSIM --emfs 2 \
  --records 60 --record-size 700 >&2
echo "== tessaran-cli check"
"$bin/tessaran-cli" check --dat "$work/release/firmware.dat"

echo "== tessaran-cli update against the installed zvp-sim"
"$bin/zvp-sim" --port 7 > "$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do [ -e "$XDG_CONFIG_HOME/zvp/ports/COM7" ] && break; sleep 0.1; done
"$bin/tessaran-cli" update --dat "$work/release/firmware.dat" --port 7
kill "$sim_pid"; wait "$sim_pid" 2>/dev/null || true; sim_pid=""

echo "== tessaran on the offscreen platform"
QT_QPA_PLATFORM=offscreen "$bin/tessaran" > "$work/ui.log" 2>&1 &
ui_pid=$!
sleep 3
if ! kill -0 "$ui_pid" 2>/dev/null; then
  echo "tessaran ended at once:" >&2; cat "$work/ui.log" >&2; exit 1
fi
kill "$ui_pid"; wait "$ui_pid" 2>/dev/null || true
echo "tessaran came up and stayed up"

echo "== an outside program built against zvp"
cat > "$work/outside.c" <<'C'
#include <stdio.h>
#include <zvp.h>
int main(void) {
  uint8_t mailbox[ZVP_MAILBOX_SIZE];
  int32_t r = ZVP_InitMbox(0, mailbox);
  printf("ZVP_InitMbox -> %d\n", (int)r);
  return r == ZVP_RESULT_OK ? 0 : 1;
}
C
pcdir="$(dirname "$(find "$usr/lib" -name zvp.pc | head -n1)")"
# shellcheck disable=SC2046
cc -o "$work/outside-pc" "$work/outside.c" $(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs zvp) \
  -Wl,-rpath,"$(PKG_CONFIG_PATH="$pcdir" pkg-config --variable=libdir zvp)"
"$work/outside-pc"
mkdir "$work/outside-cmake"
cat > "$work/outside-cmake/CMakeLists.txt" <<'CM'
cmake_minimum_required(VERSION 3.16)
project(outside C)
find_package(zvp REQUIRED)
add_executable(outside ../outside.c)
target_link_libraries(outside PRIVATE zvp::zvp)
CM
cmake -S "$work/outside-cmake" -B "$work/outside-cmake/build" -DCMAKE_PREFIX_PATH="$usr" \
  -DCMAKE_BUILD_RPATH="$(dirname "$(find "$usr/lib" -name 'libzvp.so' | head -n1)")" >&2
cmake --build "$work/outside-cmake/build" >&2
"$work/outside-cmake/build/outside"

if [ "$(id -u)" -eq 0 ]; then
  echo "== removing the package"
  apt-get remove -y tessaran >&2
  for f in /usr/bin/tessaran /usr/bin/tessaran-cli /usr/bin/zvp-sim; do
    if [ -e "$f" ]; then echo "$f is still there" >&2; exit 1; fi
  done
fi
echo "== package check passed"

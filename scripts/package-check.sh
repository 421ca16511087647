#!/usr/bin/env bash
# Builds the Debian packages from debian/ (dpkg-buildpackage, debhelper) and
# proves them: lintian must find no error or warning in any of them, then the
# installed files alone must work: installed with apt-get when run as root,
# else unpacked into a scratch root, they check a generated release, run a
# whole update against the installed zvp-sim, start the windows program
# offscreen and build an outside program against libzvp-dev with pkg-config
# and with CMake; as root the packages are then removed again.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh" >&2
dir="$top/build-package"
packages=(libzvp0 libzvp-dev tessaran tessaran-cli zvp-tools)
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"

# dpkg-buildpackage writes its packages beside the source tree: build a copy
# of the tree inside $dir, so they land there.
rm -rf "$dir"
mkdir -p "$dir/src"
if git -C "$top" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$top" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) |
    tar -xf - -C "$dir/src"
else
  tar -C "$top" --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$dir/src"
fi
# The tests ran before this (.ci/run); the package build leaves them out.
(cd "$dir/src" &&
  DEB_BUILD_OPTIONS="nocheck parallel=${TESSARAN_JOBS:-$(nproc)}" dpkg-buildpackage -us -uc -b >&2)

echo "== packages"
debs=()
for p in "${packages[@]}"; do
  deb="$(ls "$dir"/"${p}"_*.deb)"
  debs+=("$deb")
  dpkg-deb --field "$deb" Package Version Depends
done
ls "$dir"/*-dbgsym_*.*deb >/dev/null  # the debug symbols, split off by dh_strip

echo "== lintian"
# Every package, the debug symbol packages too; an error or a warning fails.
lintian --fail-on error,warning --display-info "$dir"/*.changes

work="$(mktemp -d)"
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
unset LD_LIBRARY_PATH
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y "${debs[@]}" >&2
  root=""
else
  root="$work/root"
  for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
  # What the dynamic linker would find in /usr/lib had they been installed.
  export LD_LIBRARY_PATH="$root/usr/lib/$multiarch"
fi
usr="$root/usr"
bin="$usr/bin"
libdir="$usr/lib/$multiarch"

echo "== libzvp as the installed programs see it"
for program in tessaran tessaran-cli zvp-sim; do
  if readelf -d "$bin/$program" | grep -q 'RUNPATH\|RPATH'; then
    echo "$program carries a library search path" >&2; exit 1
  fi
done
ldd "$bin/tessaran-cli" | grep libzvp
found="$(ldd "$bin/tessaran-cli" | awk '$1 == "libzvp.so.0" { print $3 }')"
# /lib and /usr/lib are one folder on a merged system.
[ -n "$found" ] && [ "$(realpath "$found")" = "$(realpath "$libdir/libzvp.so.0")" ] ||
  { echo "tessaran-cli does not use the installed libzvp" >&2; exit 1; }

cd "$work"
export XDG_CONFIG_HOME="$work/config"
echo "== tessaran-release-gen, tessaran-cli check"
"$bin/tessaran-release-gen" --out "$work/release" --target ZVPSIM --emfs 2 \
  --records 60 --record-size 700 >&2
"$bin/tessaran-cli" check --dat "$work/release/firmware.dat"

echo "== tessaran-cli update against the installed zvp-sim"
"$bin/zvp-sim" --port 7 > "$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do [ -e "$XDG_CONFIG_HOME/zvp/ports/COM7" ] && break; sleep 0.1; done
"$bin/tessaran-cli" update --dat "$work/release/firmware.dat" --port 7
kill "$sim_pid"; wait "$sim_pid" 2>/dev/null || true; sim_pid=""

echo "== tessaran --version and --help, without a display"
env -u DISPLAY -u WAYLAND_DISPLAY "$bin/tessaran" --version
env -u DISPLAY -u WAYLAND_DISPLAY "$bin/tessaran" --help | head -n 1

echo "== tessaran on the offscreen platform, given the release"
QT_QPA_PLATFORM=offscreen "$bin/tessaran" "$work/release" > "$work/ui.log" 2>&1 &
ui_pid=$!
sleep 3
if ! kill -0 "$ui_pid" 2>/dev/null; then
  echo "tessaran ended at once:" >&2; cat "$work/ui.log" >&2; exit 1
fi
kill "$ui_pid"; wait "$ui_pid" 2>/dev/null || true
echo "tessaran came up and stayed up"

echo "== the manual pages"
for page in tessaran tessaran-cli zvp-sim tessaran-release-gen; do
  errors="$(MANWIDTH=80 man --warnings -l "$usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)"
  [ -z "$errors" ] || { echo "$page(1): $errors" >&2; exit 1; }
done
echo "all four render without warnings"

echo "== an outside program built against libzvp-dev"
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
# Outside the system root, pkg-config finds the files as a cross build does:
# through the sysroot.
pc_env=()
[ -n "$root" ] && pc_env=(PKG_CONFIG_SYSROOT_DIR="$root" PKG_CONFIG_LIBDIR="$libdir/pkgconfig")
# shellcheck disable=SC2046
cc -o "$work/outside-pc" "$work/outside.c" $(env "${pc_env[@]}" pkg-config --cflags --libs zvp)
echo "pkg-config: $(env "${pc_env[@]}" pkg-config --modversion zvp)"
"$work/outside-pc"
mkdir "$work/outside-cmake"
cat > "$work/outside-cmake/CMakeLists.txt" <<'CM'
cmake_minimum_required(VERSION 3.16)
project(outside C)
find_package(zvp REQUIRED)
add_executable(outside ../outside.c)
target_link_libraries(outside PRIVATE zvp::zvp)
CM
cmake -S "$work/outside-cmake" -B "$work/outside-cmake/build" -DCMAKE_PREFIX_PATH="$usr" >&2
cmake --build "$work/outside-cmake/build" >&2
"$work/outside-cmake/build/outside"

if [ "$(id -u)" -eq 0 ]; then
  echo "== removing the packages"
  apt-get purge -y "${packages[@]}" >&2
  for p in "${packages[@]}"; do
    if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q installed; then
      echo "$p is still installed" >&2; exit 1
    fi
  done
  for f in /usr/bin/tessaran /usr/bin/tessaran-cli /usr/bin/zvp-sim /usr/bin/tessaran-release-gen \
           "/usr/lib/$multiarch/libzvp.so.0" /usr/include/zvp.h /usr/share/man/man1/tessaran.1.gz; do
    if [ -e "$f" ]; then echo "$f is still there" >&2; exit 1; fi
  done
  ldconfig -p | grep -q libzvp && { echo "libzvp is still in the linker cache" >&2; exit 1; }
  echo "removed cleanly"
fi
echo "== package check passed"

#!/usr/bin/env bash
# Sets up, builds and runs the program's main job: a whole firmware update of
# a generated two-file release, with tessaran-cli, against the stand-in target
# zvp-sim on a pseudo-terminal mapped to COM9. The mapping lives in a
# temporary configuration folder, so the user's own port links are untouched.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
dir="$("$top/scripts/build.sh")"

work="$(mktemp -d)"
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config"

"$dir/tools/release-gen/tessaran-release-gen" --out "$work/release" --target ZVPSIM \
  --build-id DEMO-2.10 --emfs 2 --records 300 --record-size 1024,512
"$dir/tools/tessaran-cli/tessaran-cli" check --dat "$work/release/firmware.dat"

"$dir/tools/zvp-sim/zvp-sim" --port 9 > "$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do [ -e "$XDG_CONFIG_HOME/zvp/ports/COM9" ] && break; sleep 0.1; done
cat "$work/sim.log"

"$dir/tools/tessaran-cli/tessaran-cli" update --dat "$work/release/firmware.dat" --port 9 \
  --report "$work/run.json"
echo
echo "Run record:"
cat "$work/run.json"

#!/bin/sh
# Starts zvp-sim on COM1 of a private ports folder, asks it what it is with
# `tessaran-cli probe` (attach and three requests through libzvp, nothing
# changed on the target), stops it and checks that the link is gone.
# usage: tools/zvp-sim/try-com1.sh [BUILD_DIR]      (default: build)
set -eu

build=${1:-build}
sim=$build/tools/zvp-sim/zvp-sim
cli=$build/tools/tessaran-cli/tessaran-cli

XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
link=$XDG_CONFIG_HOME/zvp/ports/COM1
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$XDG_CONFIG_HOME"
}
trap cleanup EXIT

"$sim" --port 1 --cpu-type "0x10 0x25" --program DEMO-LOGIC --target-type DEMO-CPU \
  --trace "$XDG_CONFIG_HOME/trace.jsonl" >"$XDG_CONFIG_HOME/device" &
pid=$!

# Wait up to 5 s for the link.
tries=0
until [ -L "$link" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 50 ]; then echo "zvp-sim did not make $link" >&2; exit 1; fi
  sleep 0.1
done
echo "COM1 -> $(cat "$XDG_CONFIG_HOME/device")"

"$cli" probe --port 1 | tee "$XDG_CONFIG_HOME/probe.txt"
grep -q '^Target type: *DEMO-CPU$' "$XDG_CONFIG_HOME/probe.txt"
grep -q '^CPU type: *0x10 0x25$' "$XDG_CONFIG_HOME/probe.txt"
grep -q '^Program name: *DEMO-LOGIC$' "$XDG_CONFIG_HOME/probe.txt"

kill -TERM "$pid"
wait "$pid"
pid=
if [ -e "$link" ] || [ -L "$link" ]; then echo "zvp-sim left $link behind" >&2; exit 1; fi
echo "trace:"
cat "$XDG_CONFIG_HOME/trace.jsonl"

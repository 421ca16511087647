#!/usr/bin/env bash
# Sets up, builds and runs the program's main job.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
dir="$("$top/scripts/build.sh" )"
# A generated two-file release, then real mailbox exchanges of 16400 bytes
# each way over a pseudo-terminal, and the EMF set check on 64 MiB.
release="$(mktemp -d)"
trap 'rm -rf "$release"' EXIT
"$dir/tools/release-gen/tessaran-release-gen" --out "$release" --emfs 2 --records 200 --record-size 1024
ls -l "$release"
"$dir/bench/zvp-exchange-bench"
"$dir/bench/emf-check-bench"

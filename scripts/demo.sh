#!/usr/bin/env bash
# Sets up, builds and runs the program's main job.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
dir="$("$top/scripts/build.sh" )"
# A real mailbox exchange of 16400 bytes each way over a pseudo-terminal.
"$dir/bench/zvp-exchange-bench"

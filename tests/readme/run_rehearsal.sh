#!/usr/bin/env bash
# Runs the command lines of the README's "Rehearsing without hardware" block
# exactly as written, one after another, with the built programs on PATH, in
# a scratch folder with its own configuration folder. Between a line that
# starts a program in the background and the next, it waits for the link of
# the last port it names to appear, as a person typing the lines would.
set -euo pipefail
readme="$1"
build="$2"
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
export PATH="$build/tools/release-gen:$build/tools/zvp-sim:$build/tools/tessaran-cli:$PATH"
cd "$work"

# The indented lines right after the heading, up to the first prose line.
mapfile -t lines < <(awk '/^## Rehearsing without hardware/{on=1; next}
  on && /^    /{sub(/^    /, ""); print; seen=1; next}
  on && seen && /^[^ ]/{exit}' "$readme")
[ "${#lines[@]}" -ge 3 ] || { echo "no rehearsal commands found in $readme" >&2; exit 1; }

for line in "${lines[@]}"; do
  echo "\$ $line"
  eval "$line"
  if [[ "$line" == *"&" ]]; then
    last=4
    [[ "$line" =~ --port\ ([0-9]+-)?([0-9]+) ]] && last="${BASH_REMATCH[2]}"
    for _ in $(seq 100); do [ -e "$XDG_CONFIG_HOME/zvp/ports/COM$last" ] && break; sleep 0.05; done
  fi
done

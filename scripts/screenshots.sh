#!/usr/bin/env bash
# Takes the README's pictures of the windows program into docs/: the main
# window idle, during a transfer, with a failure dialog and in Advanced mode
# with a blinking frame and a tooltip; the settings dialog on both tabs; the
# About box; the Serial ports dialog; the help window; and a sheet of the program's pictures; at
# 100 % and at 200 % scale; and the main window, Advanced mode, the settings
# and the About box again on a dark desktop palette (-dark). The program runs on an Xvfb display against zvp-sim, the
# stand-in target, with its bytes paced like a real serial line; when the
# openbox window manager is installed it draws the windows' title bars.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh" >&2
dir="${TESSARAN_BUILD_DIR:-$top/build}"
cmake -S "$top" -B "$dir" -G Ninja >&2
cmake --build "$dir" --target ui_screenshot_tour -j 2 >&2
tour="$dir/tests/ui/ui_screenshot_tour"
out="$top/docs"
mkdir -p "$out"

# One display per scale; the window manager, if any, starts first.
shoot() {
  local scale="$1" suffix="$2" palette="${3:-}"
  QT_SCALE_FACTOR="$scale" xvfb-run -a -s "-screen 0 1600x1200x24 -dpi 96" \
    bash -c 'if command -v openbox >/dev/null; then openbox --sm-disable >/dev/null 2>&1 & sleep 1; fi
             exec "$0" "$1" "$2" $3' "$tour" "$out" "$suffix" "$palette"
}
shoot 1 ""
shoot 2 "@2x"
shoot 1 "-dark" dark
shoot 2 "-dark@2x" dark

#!/usr/bin/env bash
# Checks one built manual page: it renders with man without a warning, and,
# when a program is given, names every long option that the program's
# --help prints, so the page keeps in step with the option parser.
# Usage: check_man_page.sh PAGE.1 [PROGRAM]
set -euo pipefail
page="$1"
program="${2:-}"

errors="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)"
if [ -n "$errors" ]; then
  echo "$page: warnings while rendering:" >&2
  echo "$errors" >&2
  exit 1
fi
rendered="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | col -b)"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS; do
  grep -q "^$section" <<<"$rendered" || { echo "$page: no $section section" >&2; exit 1; }
done

[ -z "$program" ] && exit 0
help="$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help)"
# Rendered at a width that breaks no word with a hyphen.
unbroken="$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -E UTF-8 -l "$page" 2>/dev/null | col -b)"
missing=0
while read -r option; do
  if ! grep -qF -- "$option" <<<"$unbroken"; then
    echo "$page: $option (from $program --help) is not described" >&2
    missing=1
  fi
done < <(grep -oE -- '--[a-z][a-z0-9-]*' <<<"$help" | sort -u)
exit "$missing"

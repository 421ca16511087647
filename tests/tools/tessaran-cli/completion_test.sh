#!/bin/bash
# The bash completion of tessaran-cli, sourced as bash-completion sources it:
# commands, options, choices, files, and the COM ports of a private ports
# folder. Usage: completion_test.sh COMPLETION-FILE
set -u
source "$1" || exit 1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ports" "$work/rel"
ln -s /dev/null "$work/ports/COM3"
: >"$work/ports/COM9"  # not a link: not a mapped port
: >"$work/rel/firmware.dat"
export ZVP_PORTS_DIR="$work/ports"

failures=0
# check "LINE BEING TYPED" "EXPECTED REPLIES, one per line" [exact|has|lacks]
check() {
    local line=$1 expected=$2 how=${3:-exact}
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _tessaran_cli
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}")
    local ok=1 want
    case $how in
        exact) [[ $got == "$expected" ]] || ok=0 ;;
        has) while IFS= read -r want; do grep -qxF -- "$want" <<<"$got" || ok=0; done <<<"$expected" ;;
        lacks) while IFS= read -r want; do grep -qxF -- "$want" <<<"$got" && ok=0; done <<<"$expected" ;;
    esac
    if ((ok == 0)); then
        printf 'FAIL: "%s" (%s)\n  expected: %s\n  got: %s\n' "$line" "$how" "${expected//$'\n'/ }" "${got//$'\n'/ }"
        failures=$((failures + 1))
    fi
}

check "tessaran-cli up" "update"
check "tessaran-cli p" $'ports\nprobe'
check "tessaran-cli --ver" "--version"
check "tessaran-cli update --parity " $'none\nodd\neven'
check "tessaran-cli probe --stop-bits " $'1\n2'
check "tessaran-cli update --dat rel --connect-baud a" "auto"
check "tessaran-cli update --port " "COM3" has
check "tessaran-cli update --port " "COM9" lacks
check "tessaran-cli probe --port C" "COM3"
check "tessaran-cli update --st" $'--stop-bits\n--stop-on-failure'
check "tessaran-cli update --pl" "--plan"
check "tessaran-cli update --plan $work/rel/f" "$work/rel/firmware.dat"
check "tessaran-cli update --ports " ""
check "tessaran-cli probe --" $'--ports\n--jobs' lacks
check "tessaran-cli update --password-f" "--password-file"
check "tessaran-cli check --" $'--dat\n--emf-dir\n--json\n--help' has
check "tessaran-cli check --" $'--port\n--yes\n--verbose' lacks
check "tessaran-cli probe -" $'-v\n-q\n--port\n--trace' has
check "tessaran-cli probe -" $'--yes\n--report' lacks
check "tessaran-cli ports " $'list\nmap\nunmap' has
check "tessaran-cli ports unmap " "COM3" has
check "tessaran-cli help u" "update"
check "tessaran-cli update --dat $work/rel/fi" "$work/rel/firmware.dat"
check "tessaran-cli update --report $work/r" "$work/rel"

if ((failures > 0)); then
    echo "$failures completion check(s) failed"
    exit 1
fi
echo "all completion checks passed"

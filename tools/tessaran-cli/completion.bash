# bash completion for tessaran-cli: commands, options, the choices of the
# options that have them, files, and for --port the COM ports that have a
# link in the ports folder and the serial devices present.

# The ports folder as libzvp finds it: $ZVP_PORTS_DIR when absolute, else
# $XDG_CONFIG_HOME (when absolute) or ~/.config, then zvp/ports.
_tessaran_cli_ports_folder() {
    if [[ ${ZVP_PORTS_DIR-} == /* ]]; then
        printf '%s\n' "$ZVP_PORTS_DIR"
    elif [[ ${XDG_CONFIG_HOME-} == /* ]]; then
        printf '%s\n' "$XDG_CONFIG_HOME/zvp/ports"
    else
        printf '%s\n' "$HOME/.config/zvp/ports"
    fi
}

# COM<N> names with a link in the ports folder, then the serial devices.
_tessaran_cli_port_words() {
    local folder link name
    folder=$(_tessaran_cli_ports_folder)
    for link in "$folder"/COM*; do
        [[ -L $link ]] || continue
        name=${link##*/}
        [[ $name =~ ^COM[0-9]+$ ]] && printf '%s\n' "$name"
    done
    for link in /dev/serial/by-id/* /dev/ttyUSB* /dev/ttyACM*; do
        [[ -e $link ]] && printf '%s\n' "$link"
    done
}

_tessaran_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local IFS=$'\n'
    COMPREPLY=()

    # The command, and for ports its action: the first words that are not options.
    local command= action= i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            -*) ;;
            *)
                if [[ -z $command ]]; then
                    command=${COMP_WORDS[i]}
                elif [[ $command == ports && -z $action ]]; then
                    action=${COMP_WORDS[i]}
                fi
                ;;
        esac
    done

    case $prev in
        --dat | --report | --trace | --password-file | --plan)
            COMPREPLY=($(compgen -f -- "$cur"))
            compopt -o filenames 2>/dev/null
            return
            ;;
        --emf-dir)
            COMPREPLY=($(compgen -d -- "$cur"))
            compopt -o filenames 2>/dev/null
            return
            ;;
        --parity)
            COMPREPLY=($(compgen -W $'none\nodd\neven' -- "$cur"))
            return
            ;;
        --stop-bits)
            COMPREPLY=($(compgen -W $'1\n2' -- "$cur"))
            return
            ;;
        --connect-baud)
            COMPREPLY=($(compgen -W $'auto\n300\n600\n1200\n2400\n4800\n9600\n19200\n38400' -- "$cur"))
            return
            ;;
        --port)
            COMPREPLY=($(compgen -W "$(_tessaran_cli_port_words)" -- "$cur"))
            return
            ;;
        --update-baud | --mtt | --t1 | --rack | --slot | --erase-timeout | --verify-timeout | --ports | --jobs)
            return
            ;;
    esac

    local release=$'--dat\n--emf-dir'
    local connection=$'--port\n--connect-baud\n--parity\n--stop-bits\n--mtt\n--t1\n--trace'
    local outputs=$'--json\n-v\n--verbose\n-q\n--quiet'
    local words
    case $command in
        '') words=$'update\ncheck\nports\nprobe\nhelp\n-h\n--help\n--version' ;;
        update)
            words="$release"$'\n'"$connection"$'\n'"$outputs"
            words+=$'\n--rack\n--slot\n--update-baud\n--erase-timeout\n--verify-timeout\n--yes\n--password-file\n--report'
            words+=$'\n--ports\n--plan\n--jobs\n--stop-on-failure\n-h\n--help'
            ;;
        probe) words="$release"$'\n'"$connection"$'\n'"$outputs"$'\n-h\n--help' ;;
        check) words="$release"$'\n--json\n-h\n--help' ;;
        help) [[ $COMP_CWORD -eq 2 ]] && words=$'update\ncheck\nports\nprobe' ;;
        ports)
            case $action in
                '') words=$'list\nmap\nunmap\n--json\n-h\n--help' ;;
                map | unmap)
                    # COM<N>, then for map the device.
                    local positional=0 j
                    for ((j = 1; j < COMP_CWORD; j++)); do
                        [[ ${COMP_WORDS[j]} != -* ]] && ((positional++))
                    done
                    if ((positional == 2)); then
                        words=$(_tessaran_cli_port_words | grep '^COM')
                    elif ((positional == 3)) && [[ $action == map ]]; then
                        words=$(_tessaran_cli_port_words | grep -v '^COM')
                    fi
                    words+=$'\n-h\n--help'
                    ;;
                *) words=$'--json\n-h\n--help' ;;
            esac
            ;;
    esac
    COMPREPLY=($(compgen -W "$words" -- "$cur"))
}

complete -F _tessaran_cli tessaran-cli

# bash completion for lkbx. Commands and options are read from lkbx's own --help, so that
# they never fall behind the program.

_lkbx_commands()
{
    "$1" --help 2>/dev/null | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p'
}

# Every option form a command's help names, -x and --long alike.
_lkbx_options()
{
    "$1" "$2" --help 2>/dev/null | sed -n '/^Options:/,$p' | grep -o -- '^  -[^ ]*\(, --[^ ]*\)\?' | tr -d ',' | tr ' ' '\n' | grep .
}

_lkbx()
{
    local program=${COMP_WORDS[0]} current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD-1]}
    COMPREPLY=()
    if [[ $COMP_CWORD -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$(_lkbx_commands "$program") --help --version" -- "$current"))
        return
    fi
    local command=${COMP_WORDS[1]}
    case $previous in
        --password-file|--new-password-file)
            COMPREPLY=($(compgen -f -- "$current")); return ;;
        -C)
            COMPREPLY=($(compgen -d -- "$current")); return ;;
        --overwrite)
            COMPREPLY=($(compgen -W "ask all skip" -- "$current")); return ;;
        --to|--max-photo|--threads)
            return ;;
    esac
    if [[ $current == -* ]]; then
        COMPREPLY=($(compgen -W "$(_lkbx_options "$program" "$command")" -- "$current"))
        return
    fi
    # The archive comes first, then the files to add; paths inside an archive need its password.
    local i positional=0
    for ((i = 2; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --password-file|--new-password-file|-C|--overwrite|--to|--max-photo|--threads) i=$((i + 1)) ;;
            -*) ;;
            *) positional=$((positional + 1)) ;;
        esac
    done
    if [[ $positional -eq 0 ]]; then
        COMPREPLY=($(compgen -o plusdirs -f -X "!*.lkbx" -- "$current"))
    elif [[ $command == add ]]; then
        COMPREPLY=($(compgen -f -- "$current"))
    fi
}

complete -o filenames -F _lkbx lkbx

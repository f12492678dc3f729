# bash completion for quorvel. The program itself says what fits ("quorvel __complete WORD..."), from
# the same tables as its --help, so a new command, option or setting completes without a change here.
_quorvel()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local IFS=$'\n'
    local -a offered
    offered=($("${COMP_WORDS[0]}" __complete "${COMP_WORDS[@]:1:COMP_CWORD}" 2>/dev/null))
    COMPREPLY=()
    local line
    for line in "${offered[@]}"; do
        case $line in
        @prj) COMPREPLY+=($(compgen -f -X '!*.[pP][rR][jJ]' -- "$cur") $(compgen -d -- "$cur")) ;;
        @files) COMPREPLY+=($(compgen -f -- "$cur")) ;;
        @dirs) COMPREPLY+=($(compgen -d -- "$cur")) ;;
        *) COMPREPLY+=("$line") ;;
        esac
    done
    # A setting's name ends in "=", a folder in "/": the value or the rest of the path follows at once.
    if [[ ${#COMPREPLY[@]} -eq 1 && ( ${COMPREPLY[0]} == *= || -d ${COMPREPLY[0]} ) ]]; then
        compopt -o nospace 2>/dev/null
        [[ -d ${COMPREPLY[0]} && ${COMPREPLY[0]} != */ ]] && COMPREPLY[0]+=/
    fi
    compopt -o filenames 2>/dev/null
    return 0
}
complete -F _quorvel quorvel

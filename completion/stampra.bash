# bash completion for stampra
# Self-contained (no bash-completion helpers), so it also works when sourced by hand.

# Adds the words of $1 that begin with $2 to COMPREPLY, letter case ignored as the program
# ignores it.
_stampra_words() {
    local w
    for w in $1; do
        [[ ${w,,} == "${2,,}"* ]] && COMPREPLY+=("$w")
    done
}

_stampra() {
    # bash splits words at "=", but "hour=", "-IGNORE=" and "-loglevel=" are one argument
    # to the program: take the whole argument from the line.
    local line=${COMP_LINE:0:COMP_POINT}
    local cur=${line##*[[:space:]]} i
    COMPREPLY=()

    # After -- every argument is a file specification.
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} == -- ]]; then
            compopt -o default 2>/dev/null
            return 0
        fi
    done

    case ${cur,,} in
        -loglevel=*)
            _stampra_words 'None Error Warn Info Debug FullDebug Disabled All' "${cur#*=}"
            COMPREPLY=("${COMPREPLY[@]/#/${cur%%=*}=}")
            ;;
        file=* | filec=* | filea=* | -restore=*)
            local IFS=$'\n'
            COMPREPLY=($(compgen -P "${cur%%=*}=" -f -- "${cur#*=}"))
            ;;
        -*)
            local opts='-R -P -C -READONLY -QUIET -ONLYFILES -ONLYDIRS -IGNOREHIDDEN -IGNORE=
                -IGNOREDIR= -DATEFORMAT= -DEPTH= -MODIFIED -CREATION -LASTACCESS -ALL -DIRFIX
                -DIROLDEST -DIRNEWEST -FILEFIX -REPORT -UTC -W -MANUAL -SUPPORT -STAMPRA
                -LUMIVAR -debug -loglevel= --help --version --'
            # Both stand only first: -RESTORE= alone, -RESTORING before a report line's words.
            [[ $COMP_CWORD -eq 1 ]] && opts+=' -RESTORING -RESTORE='
            _stampra_words "$opts" "$cur"
            ;;
        *)
            _stampra_words 'MODIFIED= CREATION= LASTACCESS= ALL= d= date= t= time= hour= min=
                sec= msec= day= month= mon= year= add= sub= file= filec= filea=
                current_modified current_created current_accessed exif' "$cur"
            # Files and folders are file specifications too.
            local IFS=$'\n' f
            for f in $(compgen -f -- "$cur"); do
                [[ -d $f ]] && f+=/
                COMPREPLY+=("$f")
            done
            ;;
    esac

    # An argument that takes a value, or a folder, goes on without a blank.
    if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *[=/] ]]; then
        compopt -o nospace 2>/dev/null
    fi
    # bash replaces only the text after the last "=" of the word: drop what comes before it.
    if [[ $cur == *=* && $COMP_WORDBREAKS == *=* ]]; then
        local before=${cur%"${cur##*=}"}
        COMPREPLY=("${COMPREPLY[@]#"$before"}")
    fi
    return 0
}
complete -F _stampra stampra

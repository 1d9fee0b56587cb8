# bash completion for kademgr and kadeext, installed under both names where bash-completion
# looks for it. The commands and options are read from the programs' own --help texts, so
# they stay as the installed programs have them; kadeext door and xarvo complete the tables
# (*.DBF, any case) and folders of the working directory.

# The command words of PROGRAM: the lines "  WORD ..." of its usage text.
_kade_commands() {
  "$1" --help 2>/dev/null | awk '/^  [a-z]/ { print $1 }'
}

# The options a command's help names (--json, -v, --verbose, ...), and --help.
_kade_options() {
  { "$1" "$2" --help 2>/dev/null | grep -oE -- '(^|[^a-z-])--?[a-z][a-z-]*' | grep -oE -- '--?[a-z][a-z-]*'
    echo --help; } | sort -u
}

_kade() {
  local program=$1 cur=${COMP_WORDS[COMP_CWORD]}
  local IFS=$'\n'
  if [ "$COMP_CWORD" -eq 1 ]; then
    COMPREPLY=($(compgen -W "$(_kade_commands "$program")"$'\n'"--help"$'\n'"--version" -- "$cur"))
    return
  fi
  local command=${COMP_WORDS[1]}
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$(_kade_options "$program" "$command")" -- "$cur"))
    return
  fi
  case "$program $command" in
    "kadeext door" | "kadeext xarvo")
      compopt -o filenames 2>/dev/null
      COMPREPLY=($(compgen -f -X '!*.[dD][bB][fF]' -- "$cur"; compgen -d -- "$cur"))
      ;;
  esac
}

complete -F _kade kademgr kadeext

#!/usr/bin/env bash
# Runs lkbx's bash completion against the built lkbx: each line of the table is the words
# typed so far (the last one being completed) and the words the completion must offer.
# Usage: check-completions.sh COMPLETION_SCRIPT LKBX_DIR
set -euo pipefail
script=$1
export PATH="$2:$PATH"
# shellcheck source=/dev/null
source "$script"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
touch a.lkbx notes.txt
mkdir out

failures=0
while IFS='|' read -r typed offered; do
  [ -n "$typed" ] || continue
  read -r -a COMP_WORDS <<<"$typed"
  [[ $typed == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _lkbx || true  # compgen fails when nothing matches
  got=" ${COMPREPLY[*]} "
  for word in $offered; do
    if [[ $got != *" $word "* ]]; then
      echo "FAIL: '$typed' offers '${got# }', not $word" >&2
      failures=$((failures + 1))
    fi
  done
done <<'TABLE'
lkbx |create ls mkdir extract verify --version --help
lkbx ex|extract
lkbx mk|mkdir
lkbx ls -|-l --long -R --json -q -v --password-file
lkbx mkdir a.lkbx --p|--parents --password-file
lkbx extract a.lkbx -C |out
lkbx extract a.lkbx --overwrite |ask all skip
lkbx ls |a.lkbx out
lkbx add a.lkbx n|notes.txt
lkbx add a.lkbx --to docs n|notes.txt
TABLE

# The archive's place takes archives and folders only.
COMP_WORDS=(lkbx ls n) COMP_CWORD=2
_lkbx || true
[ ${#COMPREPLY[@]} = 0 ] || { echo "FAIL: 'lkbx ls n' offers ${COMPREPLY[*]}, which is no archive" >&2; failures=$((failures + 1)); }
[ "$failures" = 0 ]

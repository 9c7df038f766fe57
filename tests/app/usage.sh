#!/bin/sh
# A request for help prints the usage on standard output and ends with status 0, without starting
# anything; help asked after a refused option does not hide the refusal.
# Usage: usage.sh PROGRAM
program=$1
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
failed=0
# Each case: the arguments of a request for help.
check_help() {
    "$program" "$@" >"$out" 2>"$err"
    status=$?
    if [ $status -ne 0 ]; then echo "$*: status $status, not 0"; failed=1; fi
    case $(head -n 1 "$out") in
        "usage: trelvoquest "*) ;;
        *) echo "$*: no usage on standard output"; cat "$out"; failed=1 ;;
    esac
    for option in "-h, --help" "--open-url URL" "--device tablet|phone" "--headless"; do
        grep -qF -- "$option" "$out" || { echo "$*: the usage does not list $option"; failed=1; }
    done
    if [ -s "$err" ]; then echo "$*: wrote to standard error:"; cat "$err"; failed=1; fi
}
check_help --help
check_help -h
# Help wins over what follows it, even a link or a wrong option: nothing is started or refused.
check_help --headless --help --colour blue
check_help -h --open-url https://www.trelvoquest.com/circuit/12/slug

# A refusal before it still names itself, with the usage on standard error.
"$program" --colour -h >"$out" 2>"$err"
status=$?
if [ $status -ne 2 ]; then echo "--colour -h: status $status, not 2"; failed=1; fi
if [ "$(head -n 1 "$err")" != 'trelvoquest: unknown option "--colour"' ]; then
    echo "--colour -h: the refusal is not named first"; cat "$err"; failed=1
fi
exit $failed

#!/bin/sh
# The program, started as a person would, quits on Ctrl-C even when many arrive at once.
# Usage: quit-on-signals.sh PROGRAM
. "$(dirname "$0")/../support/time-scale.sh"
program=$1
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$program" --headless --run-for 300 2>"$log" &
pid=$!

started() { grep -q "is running" "$log" || ! kill -0 $pid 2>/dev/null; }
if ! wait_until 60 started || ! grep -q "is running" "$log"; then
    echo "the program did not start"; cat "$log"; kill -9 $pid 2>/dev/null; exit 1
fi

sent=0
while [ $sent -lt 100 ] && kill -INT $pid 2>/dev/null; do sent=$((sent + 1)); done

ended() { ! kill -0 $pid 2>/dev/null; }
if ! wait_until 20 ended; then
    echo "the program did not quit after $sent signals"; kill -9 $pid; exit 1
fi
wait $pid
status=$?
# A signal that arrives after the handler is gone, in the last instant of the exit, ends the
# program the default way (130); any other status is a failure.
if [ $status -ne 0 ] && [ $status -ne 130 ]; then
    echo "the program ended with status $status"; cat "$log"; exit 1
fi
echo "quit after $sent signals"

#!/bin/sh
# The program on a display that goes away (its X server ends) says so in one line before it ends,
# rather than vanishing without a word. The program's X server is this script's own, so that it can
# end it; the rest of the session (its buses) is the runner's.
# Usage: lost-display.sh PROGRAM (in a test session: tests/support/run-under-xvfb)
. "$(dirname "$0")/../support/time-scale.sh"
program=$1
work=$(mktemp -d)
chmod 700 "$work"
xvfb_pid=
pid=
cleanup() {
    if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
listening() { grep -q . "$work/display" 2>/dev/null || ! kill -0 "$xvfb_pid" 2>/dev/null; }
if ! wait_until 30 listening || ! grep -q . "$work/display"; then
    echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1
fi

DISPLAY=":$(head -n1 "$work/display")" "$program" --device phone --run-for 300 --report-first-frame >"$work/out" 2>"$work/log" &
pid=$!
drawn() { grep -q "first frame" "$work/out" || ! kill -0 "$pid" 2>/dev/null; }
if ! wait_until 60 drawn || ! grep -q "first frame" "$work/out"; then
    echo "the window was not drawn"; cat "$work/log"; exit 1
fi

kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=
ended() { ! kill -0 "$pid" 2>/dev/null; }
if ! wait_until 20 ended; then echo "the program goes on without its display"; exit 1; fi
wait "$pid"
status=$?
pid=
if [ $status -eq 0 ]; then echo "the program ended with status 0, as if it had been closed"; exit 1; fi
if ! grep -q "^trelvoquest: the connection to the display :[0-9]* was lost" "$work/log"; then
    echo "the program did not say why it ended (status $status):"; cat "$work/log"; exit 1
fi
echo "said: $(grep '^trelvoquest: the connection' "$work/log")"

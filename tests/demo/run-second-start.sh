#!/usr/bin/env bash
# scripts/run while the program already runs in its window: a second start that hands a link over,
# and starts refused for a bad option, start no demo service and leave the state folder as it was;
# the first program's service keeps answering with the authority its program trusts.
# Usage: run-second-start.sh SCRIPTS_RUN BUILD_DIR (on a display: tests/support/run-under-xvfb)
set -u
. "$(dirname "$0")/../support/time-scale.sh"
run=$1
build=$2
work=$(mktemp -d)
first=
cleanup() {
  if [ -n "$first" ] && kill -0 "$first" 2>/dev/null; then kill -TERM "$first"; wait "$first"; fi
  rm -rf "$work"
}
trap cleanup EXIT
export TQ_DEMO_STATE=$work/state
export XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
export TQ_AUDIO_SINK="fakesink sync=true" TQ_VIDEO_SINK="fakesink sync=true"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every file of the state folder with its bytes' digest: what a start must not change.
state_now() { (cd "$TQ_DEMO_STATE" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
services() { pgrep -f -- "--state $TQ_DEMO_STATE" | sort; }

"$run" --no-build --build-dir "$build" --run-for 600 >"$work/first.log" 2>&1 &
first=$!
if ! wait_until 60 grep -qs 'is running' "$work/first.log" ||
   ! wait_until 10 test -S "$XDG_RUNTIME_DIR/trelvoquest-links"; then
  fail "the first start did not come up"; sed 's/^/  | /' "$work/first.log"; exit 1
fi
address=$(sed -n 's/.*demo service at \([0-9.]*:[0-9]*\) (pid.*/\1/p' "$work/first.log")
before=$(state_now)
running=$(services)
[ -n "$address" ] && [ -n "$running" ] || fail "the first start named no service"

# Each case: a name, the status expected, a text its output must hold, then the arguments.
check() {
  local name=$1 expected=$2 text=$3 status
  shift 3
  "$run" --no-build --build-dir "$build" "$@" >"$work/second.log" 2>&1
  status=$?
  [ "$status" -eq "$expected" ] || fail "$name: status $status, not $expected"
  grep -qF -- "$text" "$work/second.log" || fail "$name: no \"$text\""
  grep -q 'demo service at' "$work/second.log" && fail "$name: a demo service was started"
  [ "$(services)" = "$running" ] || fail "$name: the services running changed"
  [ "$(state_now)" = "$before" ] || fail "$name: the state folder changed"
  [ "$status" -eq "$expected" ] || sed 's/^/  | /' "$work/second.log"
}
check "a link handed over" 0 "the link went to the program already running" \
  --open-url https://www.trelvoquest.com/circuit/9101/la-presqu-ile
check "a link handed over, tours to mark" 0 "no tour was marked as updated" \
  --updated 9101 --open-url https://www.trelvoquest.com/circuit/9101/la-presqu-ile
check "an unknown option" 2 'unknown option "--colour"' --colour blue
check "a bad value" 2 '--device wants tablet|phone, not "watch"' --device watch
check "a bad tour to mark" 2 '--updated wants tour identifiers, not "x"' --updated 9101,x

# The first program's service still answers, with the authority its program was given.
curl -fsS --max-time "$(scaled 5)" --cacert "$TQ_DEMO_STATE/authority.pem" "https://$address/" >/dev/null ||
  fail "the first service no longer answers with the state folder's authority"
kill -0 "$first" 2>/dev/null || fail "the first program has ended"

[ $failures -eq 0 ] && echo "scripts/run, second starts: all cases passed"
exit $failures

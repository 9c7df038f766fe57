# Sourced by the shell tests (POSIX sh). Every real-time bound is given for a quiet machine and
# multiplied by one factor: TQ_TEST_TIME_SCALE when it is set, otherwise the build's default, which
# ctest hands every test as TQ_TEST_TIME_SCALE_DEFAULT. A wait for a state ends as soon as the
# state holds, so the factor costs time only when a test fails.

time_scale=${TQ_TEST_TIME_SCALE:-${TQ_TEST_TIME_SCALE_DEFAULT:-3}}
if ! awk -v k="$time_scale" 'BEGIN { exit !(k ~ /^[0-9]*\.?[0-9]+$/ && k + 0 > 0) }'; then
  echo "TQ_TEST_TIME_SCALE must be a number above 0, not \"$time_scale\"" >&2
  exit 2
fi

# scaled SECONDS: the bound on this machine, in seconds.
scaled() {
  awk -v s="$1" -v k="$time_scale" 'BEGIN { printf "%.2f\n", s * k }'
}

# wait_until SECONDS COMMAND [ARGUMENT...]: runs the command until it succeeds; fails (status 1)
# once the bound, scaled, has passed without it.
wait_until() {
  _end=$(awk -v b="$(scaled "$1")" '{ printf "%.2f\n", $1 + b }' /proc/uptime)
  shift
  until "$@"; do
    if awk -v e="$_end" '{ exit !($1 >= e) }' /proc/uptime; then return 1; fi
    sleep 0.05
  done
}

#!/usr/bin/env bash
# Checks that the ctest entries a GoogleTest program is split into run each of its tests exactly
# once: a test that no entry's filter picks would never run, one that two pick would run twice.
#   check-test-entries.sh PROGRAM FILTER...
# Each FILTER is one entry's --gtest_filter; entries that share a filter as GoogleTest shards
# (GTEST_TOTAL_SHARDS) give it once, as the shards split what the filter picks between them.
set -euo pipefail
program=$1
shift

# The full names of the tests that `--gtest_list_tests` prints: a suite line ("Suite." or
# "Prefix/Suite.", perhaps with a "# TypeParam" comment) and under it its tests, indented.
list_tests() {
  "$program" --gtest_list_tests "$@" | awk '
    /^[^ ]/ { suite = $1; next }
    /^  [^ ]/ { print suite $1 }'
}

all=$(mktemp)
picked=$(mktemp)
trap 'rm -f "$all" "$picked"' EXIT
list_tests >"$all"
if [ ! -s "$all" ]; then
  echo "check-test-entries: $program lists no test" >&2
  exit 1
fi
for filter in "$@"; do
  list_tests --gtest_filter="$filter" >>"$picked"
done

status=0
while read -r test; do
  count=$(grep -cxF -- "$test" "$picked" || true)
  if [ "$count" -ne 1 ]; then
    echo "check-test-entries: $test runs in $count entries of $(basename "$program"), not 1" >&2
    status=1
  fi
done <"$all"
if [ "$status" -eq 0 ]; then
  echo "every one of the $(wc -l <"$all") tests of $(basename "$program") runs in exactly one entry"
fi
exit "$status"

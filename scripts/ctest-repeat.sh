#!/usr/bin/env bash
# Runs the whole CTest step of the sanitizer build again and again, as the
# test command runs it, and counts the runs that failed. Shows whether the
# suite ever fails by chance.
#   scripts/ctest-repeat.sh [RUNS [CPUS]]   e.g. 30, or 30 0,1 to pin to two cores
# Expects build-test from scripts/test.sh. The log of every failed run is kept
# in build-test/repeat/.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS="${1:-30}"
CPUS="${2:-}"
# Counted before the test environment: it limits OpenMP, which nproc obeys.
JOBS="$(nproc)"
source scripts/lib/test-env.sh
source scripts/lib/xvfb.sh
PIN=()
if [ -n "$CPUS" ]; then
  PIN=(taskset -c "$CPUS")
  JOBS="$(awk -F, '{print NF}' <<<"$CPUS")"
fi
mkdir -p build-test/repeat
failed=0
start=$(date +%s)
for i in $(seq 1 "$RUNS"); do
  log="build-test/repeat/run-$i.log"
  if "${PIN[@]}" ctest --test-dir build-test --output-on-failure -j"$JOBS" >"$log" 2>&1; then
    rm -f "$log"
    echo "run $i: passed"
  else
    failed=$((failed + 1))
    echo "run $i: FAILED (log: $log)"
    grep -E "Failed|\*\*\*|Sanitizer|Tracer" "$log" | head -n 8 || true
  fi
done
echo "$((RUNS - failed)) passed, $failed failed ($RUNS runs${CPUS:+ on CPUs $CPUS}, $(( $(date +%s) - start )) s)"
[ "$failed" = 0 ]

#!/usr/bin/env bash
# Installs, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs
# every test (display tests under an Xvfb of our own), then runs each fuzz
# target for a bounded time. Any failure or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
bash scripts/install-deps.sh

# Counted before the test environment: it limits OpenMP, which nproc obeys.
JOBS="$(nproc)"
FUZZ_SECONDS="${FRL_FUZZ_SECONDS:-30}"

source scripts/lib/test-env.sh

# ---- sanitizer build and tests ----
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-O1 -g" -DCMAKE_C_FLAGS="-O1 -g" \
  -DFRL_SANITIZE=ON -DFRL_WERROR=ON -DFRL_TESTS=ON
cmake --build build-test -j"$JOBS"

# An X server of our own for the tests that draw.
source scripts/lib/xvfb.sh

ctest --test-dir build-test --output-on-failure -j"$JOBS"

# The scaled full screen once more on a wide display (the picture gets bars
# at the sides there, above and below on the first one).
frl_xvfb_start 141 190 1920x1080x24
wide="$FRL_XVFB_PID"
( cd build-test/test-run && DISPLAY="$FRL_XVFB_DISPLAY" FRL_LOG_FILE=Report-wide.html ../tests/test_render \
    --gtest_filter='WindowOnDisplay.ScaledFullScreen*' )
frl_xvfb_stop "$wide"

# ---- what a player's machine does to the game (short versions) ----
# Kills during saves, a sample of damaged data sets (the seed rotates with
# the day and is printed), and two minutes of play with its memory watched.
bash scripts/kill-saves.sh build-test "${FRL_KILLS:-100}"
FRL_DAMAGE_JOBS="$JOBS" bash scripts/damaged-data.sh build-test sample "$(date +%-j)"
bash scripts/soak.sh build-test "${FRL_SOAK_SECONDS:-120}" build-test/soak

# ---- fuzz targets ----
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFRL_FUZZ=ON -DFRL_TESTS=OFF
cmake --build build-fuzz --target fuzz_all -j"$JOBS"
shopt -s nullglob
fuzzers=(build-fuzz/fuzz/fuzz_*)
pids=()
names=()
for f in "${fuzzers[@]}"; do
  name="$(basename "$f")"
  work="build-fuzz/run/$name"
  rm -rf "$work"; mkdir -p "$work/corpus"
  if [ -d "tests/fuzz/corpus/${name#fuzz_}" ]; then cp -r "tests/fuzz/corpus/${name#fuzz_}/." "$work/corpus/"; fi
  ( cd "$work" && FRL_LOG_FILE=/dev/null "$ROOT/$f" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 corpus > log.txt 2>&1 ) &
  pids+=($!)
  names+=("$name")
done
failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: clean ($(grep -m1 'stat::number_of_executed_units' "build-fuzz/run/${names[$i]}/log.txt" | awk '{print $2}') runs)"
  else
    echo "fuzz ${names[$i]}: FAILED"; tail -n 60 "build-fuzz/run/${names[$i]}/log.txt"; failed=1
  fi
done
if [ "$failed" != 0 ]; then echo "fuzzing found problems"; exit 1; fi
echo "${#fuzzers[@]} fuzz targets ran ${FUZZ_SECONDS}s each without findings"

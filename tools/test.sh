#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   tools/test.sh                 normal build in build/
#   ORV_SANITIZE=1 tools/test.sh  AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   ORV_TSAN=1 tools/test.sh      ThreadSanitizer build in build-tsan/: the engine's and the
#                                 foundation's test programs only (tools/tsan.supp says what is
#                                 left out of third-party libraries and why)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)
targets=()
labels=()
run=()
if [ "${ORV_TSAN:-0}" = "1" ]; then
  dir=build-tsan
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_TSAN=ON -DORV_BUILD_BENCH=OFF >/dev/null
  export TSAN_OPTIONS="halt_on_error=0:exitcode=66:second_deadlock_stack=1:suppressions=$PWD/tools/tsan.supp"
  targets=(--target tests_engine tests_foundation)
  labels=(-L '^(engine|foundation)$')
  # ThreadSanitizer needs the usual address-space layout; kernels with more randomisation break it.
  if command -v setarch >/dev/null; then run=(setarch "$(uname -m)" -R); fi
elif [ "${ORV_SANITIZE:-0}" = "1" ]; then
  dir=build-asan
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON -DORV_BUILD_BENCH=OFF >/dev/null
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS="suppressions=$(pwd)/tools/lsan.supp:print_suppressions=0"
else
  dir=build
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
if ! cmake --build "$dir" -j "$jobs" "${targets[@]}" >"$dir/build.log" 2>&1; then
  grep -E -B2 -A12 "error|FAILED" "$dir/build.log" | head -n 200
  echo "build failed (full log: $dir/build.log)"
  exit 1
fi
cd "$dir"
"${run[@]}" ctest --output-on-failure -j "$jobs" --timeout 300 "${labels[@]}"

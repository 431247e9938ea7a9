#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   tools/test.sh                 normal build in build/
#   ORV_SANITIZE=1 tools/test.sh  AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)
if [ "${ORV_SANITIZE:-0}" = "1" ]; then
  dir=build-asan
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON -DORV_BUILD_BENCH=OFF >/dev/null
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  dir=build
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
if ! cmake --build "$dir" -j "$jobs" >"$dir/build.log" 2>&1; then
  grep -E -B2 -A12 "error|FAILED" "$dir/build.log" | head -n 200
  echo "build failed (full log: $dir/build.log)"
  exit 1
fi
cd "$dir"
ctest --output-on-failure -j "$jobs" --timeout 300

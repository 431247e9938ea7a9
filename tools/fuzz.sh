#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers) in build-fuzz/
# and fuzzes the root-document conversion for ORV_FUZZ_SECONDS (default 60) from a seed corpus of
# the conversion fixtures and the demo project. Fails on any crash, hang or sanitizer report; the
# failing input is kept in build-fuzz/fuzz-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null; then
  echo "fuzz: clang is not installed; skipped"
  exit 0
fi
dir=build-fuzz
seconds="${ORV_FUZZ_SECONDS:-60}"
# Sanitizers and libFuzzer's coverage in every library; clang 14's function sanitizer cannot compile
# coroutines, so it is left out.
sanitizers="-fsanitize=address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined"
flags="$sanitizers -fsanitize=fuzzer-no-link -fno-omit-frame-pointer"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORV_BUILD_FUZZ=ON -DORV_SANITIZE=OFF -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=OFF \
  "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=$sanitizers" >/dev/null
if ! cmake --build "$dir" --target fuzz_root_document -j "$(nproc)" >"$dir/fuzz-build.log" 2>&1; then
  grep -E -B2 -A12 "error" "$dir/fuzz-build.log" | head -n 100
  echo "fuzz: build failed (full log: $dir/fuzz-build.log)"
  exit 1
fi

corpus="$dir/fuzz-corpus/root_document"
mkdir -p "$corpus" "$dir/fuzz-artifacts"
cp tests/content/fixtures/*.json assets/demo/root.json "$corpus/"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$dir/fuzz/fuzz_root_document" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -dict=fuzz/root_document.dict -artifact_prefix="$dir/fuzz-artifacts/" -print_final_stats=1 "$corpus"

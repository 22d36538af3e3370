#!/usr/bin/env bash
# Builds and runs every test: the fuzz targets for a bounded time each
# (clang, libFuzzer) and the tests that cross threads under the thread
# sanitizer first; then the whole suite once optimised with warnings as
# errors and once with the address and undefined-behaviour sanitizers, so
# that CTest's summary of the whole suite closes the output. Every test runs
# once: one that fails now and then has a fault to find, not a retry.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
# Compiled objects are shared with earlier builds of the same sources (ccache).
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=20G
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Configures DIR with the options that follow and builds only TARGETS.
build_targets() {
  local dir=$1 targets=$2
  shift 2
  cmake -S . -B "$dir" -G Ninja -Wno-dev $(bash scripts/compiler_cache.sh) "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" --target $targets
}
export QT_QPA_PLATFORM=offscreen

status=0
echo "== fuzz targets (libFuzzer, about 20 s each)"
CC=clang CXX=clang++ build_targets build/fuzz fuzzers -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
  -DDORVIK_FUZZ=ON -DDORVIK_TESTS=OFF -DDORVIK_BENCH=OFF
(cd build/fuzz && ctest --output-on-failure -j "$jobs") || status=1

echo "== thread sanitizer (the tests that cross threads)"
build_targets build/tsan "core_tests agent_tests mcp_tests http_server_tests events_tests" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
  -DDORVIK_TSAN=ON -DDORVIK_BENCH=OFF
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
for t in core_tests agent_tests mcp_tests http/http_server_tests events/events_tests; do
  "build/tsan/tests/$t" --gtest_brief=1 || status=1
done
unset TSAN_OPTIONS

echo "== build (warnings are errors)"
bash scripts/build.sh build/test -DCMAKE_BUILD_TYPE=Release -DDORVIK_WERROR=ON
echo "== benchmarks build; tests run"
(cd build/test && ctest --output-on-failure -j "$jobs" --timeout 300) || status=1

echo "== sanitizer build"
# Line tables are enough for the sanitizers' stack traces, and much cheaper.
bash scripts/build.sh build/asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DDORVIK_SANITIZE=ON \
  -DDORVIK_WERROR=ON -DDORVIK_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build/asan && ctest --output-on-failure -j "$jobs" --timeout 600) || status=1

exit $status

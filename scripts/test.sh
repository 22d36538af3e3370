#!/usr/bin/env bash
# Builds and runs every test: once optimised with warnings as errors, once
# with the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== build (warnings are errors)"
bash scripts/build.sh build/test -DCMAKE_BUILD_TYPE=Release -DDORVIK_WERROR=ON
echo "== benchmarks build; tests run"
status=0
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

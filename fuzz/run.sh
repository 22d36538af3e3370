#!/usr/bin/env bash
# A longer fuzz run by hand: fuzz/run.sh NAME [SECONDS] (default 1800).
# Builds the fuzz tree when needed; new inputs go to build/fuzz/fuzz/found/NAME,
# a failing input next to them (NAME-crash-..., NAME-timeout-...).
set -euo pipefail
cd "$(dirname "$0")/.."
name=$1
seconds=${2:-1800}
if [ ! -f build/fuzz/CMakeCache.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DDORVIK_FUZZ=ON -DDORVIK_TESTS=OFF -DDORVIK_BENCH=OFF >/dev/null
fi
cmake --build build/fuzz --target "$name"
mkdir -p "build/fuzz/fuzz/found/$name"
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
exec "build/fuzz/fuzz/$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="build/fuzz/fuzz/found/$name-" \
  "build/fuzz/fuzz/found/$name" "fuzz/corpus/$name"

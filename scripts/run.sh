#!/usr/bin/env bash
# Builds Stock Manager and starts it (under Xvfb when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DDORVIK_TESTS=OFF -DDORVIK_BENCH=OFF
program=build/release/stockmanager/StockManager
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # Nobody could see a browser there: the client is opened by hand.
  echo "No display: starting under Xvfb, without a browser."
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$program" -nobrowser "$@"
fi
exec "$program" "$@"

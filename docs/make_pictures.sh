#!/usr/bin/env bash
# Takes the guide's pictures (docs/pictures/) through the agent itself, so
# that they show the program as it is: Stock Manager started under Xvfb by
# the end-to-end runner, its main form by /screenshot, the browser client
# and its snapshot view in Debian's chromium (pictures.mjs).
# Usage: docs/make_pictures.sh [BUILD_DIR]
# BUILD_DIR (default build/test) has the targets StockManager and
# StockManagerWeb built; port 8080 and 8081 must be free.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath "${1:-$ROOT/build/test}")
OUTPUT=$ROOT/docs/pictures
mkdir -p "$OUTPUT"
"$ROOT/tests/e2e/with_demo.sh" "$BUILD/stockmanager/StockManager" node "$ROOT/docs/pictures.mjs" "$OUTPUT"

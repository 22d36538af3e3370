#!/usr/bin/env bash
# Runs the browser client's tests; started by with_demo.sh beside the demo.
# Exit 77 (skipped) without Debian's chromium.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
export CHROMIUM_PATH=${CHROMIUM_PATH:-/usr/bin/chromium}
if [ ! -x "$CHROMIUM_PATH" ]; then
    echo "skipped: $CHROMIUM_PATH is not installed"
    exit 77
fi
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
cd "$HERE"
exec node_modules/.bin/playwright test --config playwright.config.mjs "$@"

#!/usr/bin/env bash
# Starts dorvik-webdriver under Xvfb on a free port, waits until it answers
# /status, runs a client command against it, and ends the driver (and with it
# every program its sessions started).
# Usage: with_webdriver.sh DORVIK_WEBDRIVER COMMAND [ARGS...]
# The client gets WEBDRIVER_URL. Exit 77 (skipped) when a tool it needs is
# missing.
set -euo pipefail

DRIVER=${1:?usage: with_webdriver.sh DORVIK_WEBDRIVER COMMAND [ARGS...]}
shift
HERE=$(cd "$(dirname "$0")" && pwd)
START_SECONDS=20

# shellcheck source=runner_common.sh
. "$HERE/runner_common.sh"
skip_unless_installed node npm curl xvfb-run setsid

WORK=$(mktemp -d)
GROUP=
end_group_on_exit "$WORK/driver.pid" "$WORK/driver.log" "the driver's output"

"$HERE/install_clients.sh" "$WORK/npm.log"

# Stock Manager's agent has the fixed port 8080: another program there would
# be tested in its place.
if curl -s -o /dev/null --max-time 2 http://127.0.0.1:8080/nop; then
    echo "port 8080 is already taken - stop whatever listens there first" >&2
    exit 1
fi

# The programs keep their settings in a home of their own.
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config
mkdir -p "$XDG_CONFIG_HOME"
setsid xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    bash -c 'echo $$ >"$0"; exec "$@"' "$WORK/driver.pid" \
    env "${PRELOAD[@]}" QT_QPA_PLATFORM=xcb "$DRIVER" --port 0 >"$WORK/driver.log" 2>&1 &
GROUP=$!

wait_for_port "$WORK/driver.log" "listening on" "the driver"
export WEBDRIVER_URL=http://127.0.0.1:$PORT
"$@"

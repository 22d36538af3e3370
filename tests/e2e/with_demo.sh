#!/usr/bin/env bash
# Starts the demo program under Xvfb, waits until its agent answers, runs a
# client command against it, and ends the program again.
# Usage: with_demo.sh PATH_TO_STOCKMANAGER COMMAND [ARGS...]
# The client gets DEMO_BASE_URL and STOCKMANAGER_TOKEN (the program's token),
# and DEMO_DISPLAY and DEMO_XAUTHORITY to open windows on the program's screen.
# With DEMO_WINDOW_MANAGER set (openbox), that window manager runs there too.
# Exit 77 (skipped) when a tool it needs is missing.
set -euo pipefail

PROGRAM=${1:?usage: with_demo.sh PATH_TO_STOCKMANAGER COMMAND [ARGS...]}
shift
HERE=$(cd "$(dirname "$0")" && pwd)
export DEMO_BASE_URL=http://127.0.0.1:8080
export STOCKMANAGER_TOKEN=${STOCKMANAGER_TOKEN:-e2e-$$-$RANDOM}
START_SECONDS=60

# shellcheck source=runner_common.sh
. "$HERE/runner_common.sh"
skip_unless_installed node npm curl xvfb-run setsid ${DEMO_WINDOW_MANAGER:-}
if [ ! -x "$PROGRAM" ]; then
    echo "not built: $PROGRAM" >&2
    exit 1
fi

WORK=$(mktemp -d)
GROUP=

stop_program() {
    local STATUS=$?
    if [ -n "$GROUP" ]; then
        end_process_group "$GROUP" "$WORK/program.pid"
    fi
    rm -rf "$WORK"
    exit "$STATUS"
}
trap stop_program EXIT
trap 'exit 1' INT TERM

# The clients, installed at the versions the lock file pins, once.
"$HERE/install_clients.sh" "$WORK/npm.log"

# Another program on the port would be tested in our place.
if curl -s -o /dev/null --max-time 2 "$DEMO_BASE_URL/nop"; then
    echo "port 8080 is already taken - stop whatever listens there first" >&2
    exit 1
fi

# The launcher writes the program's own process id, so that it can be ended by
# id, and the display it runs on.
setsid xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    bash -c 'echo $$ >"$1"; printf "%s\n%s\n" "$DISPLAY" "$XAUTHORITY" >"$2"
             if [ -n "$3" ]; then "$3" >/dev/null 2>&1 & fi
             exec "$0" -nobrowser' \
    "$PROGRAM" "$WORK/program.pid" "$WORK/display" "${DEMO_WINDOW_MANAGER:-}" >"$WORK/program.log" 2>&1 &
GROUP=$!

# Through a file, so the token does not show in the process list.
(umask 077 && printf 'Authorization: Bearer %s\n' "$STOCKMANAGER_TOKEN" >"$WORK/auth.header")
STARTED=
for _ in $(seq $((START_SECONDS * 4))); do
    if [ "$(curl -s -H "@$WORK/auth.header" -o /dev/null -w '%{http_code}' --max-time 2 "$DEMO_BASE_URL/nop" 2>/dev/null)" = 200 ]; then
        STARTED=1
        break
    fi
    if ! kill -0 "$GROUP" 2>/dev/null; then
        break
    fi
    sleep 0.25
done
if [ -z "$STARTED" ]; then
    echo "the program did not answer GET /nop with 200 within $START_SECONDS s; its output:" >&2
    cat "$WORK/program.log" >&2
    exit 1
fi

{ read -r DEMO_DISPLAY; read -r DEMO_XAUTHORITY; } <"$WORK/display"
export DEMO_DISPLAY DEMO_XAUTHORITY
"$@"

#!/usr/bin/env bash
# Starts the demo program under Xvfb, fetches its /openapi.json and validates
# it with an independent OpenAPI validator.
# Usage: openapi_validate.sh PATH_TO_STOCKMANAGER
# Sends "Authorization: Bearer $STOCKMANAGER_TOKEN" when that variable is set.
# Exit 77 (skipped) when a tool it needs is missing.
set -euo pipefail

PROGRAM=${1:?usage: openapi_validate.sh PATH_TO_STOCKMANAGER}
HERE=$(cd "$(dirname "$0")" && pwd)
BASE=http://127.0.0.1:8080
START_SECONDS=60

for TOOL in node npm curl xvfb-run setsid; do
    if ! command -v "$TOOL" >/dev/null 2>&1; then
        echo "skipped: $TOOL is not installed"
        exit 77
    fi
done
if [ ! -x "$PROGRAM" ]; then
    echo "not built: $PROGRAM" >&2
    exit 1
fi

WORK=$(mktemp -d)
GROUP=

stop_program() {
    local STATUS=$?
    if [ -n "$GROUP" ]; then
        # Ending the program lets xvfb-run take its X server and files down.
        if [ -s "$WORK/program.pid" ]; then
            kill -TERM "$(cat "$WORK/program.pid")" 2>/dev/null || true
        else
            kill -TERM -- "-$GROUP" 2>/dev/null || true
        fi
        for _ in $(seq 50); do
            kill -0 "$GROUP" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL -- "-$GROUP" 2>/dev/null || true
        wait "$GROUP" 2>/dev/null || true
    fi
    rm -rf "$WORK"
    exit "$STATUS"
}
trap stop_program EXIT
trap 'exit 1' INT TERM

# The validator, installed once at the pinned version.
WANTED=$(node -p 'require(process.argv[1]).dependencies["@apidevtools/swagger-parser"]' "$HERE/package.json")
INSTALLED=$(node -p 'require(process.argv[1]).version' \
    "$HERE/node_modules/@apidevtools/swagger-parser/package.json" 2>/dev/null || true)
if [ "$INSTALLED" != "$WANTED" ]; then
    if ! npm install --prefix "$HERE" --no-audit --no-fund --loglevel=error >"$WORK/npm.log" 2>&1; then
        cat "$WORK/npm.log" >&2
        echo "npm install failed" >&2
        exit 1
    fi
fi

CURL=(curl -sS --max-time 10)
if [ -n "${STOCKMANAGER_TOKEN:-}" ]; then
    # Through a file, so the token does not show in the process list.
    (umask 077 && printf 'Authorization: Bearer %s\n' "$STOCKMANAGER_TOKEN" >"$WORK/auth.header")
    CURL+=(-H "@$WORK/auth.header")
fi

# Another program on the port would be validated in our place.
if curl -s -o /dev/null --max-time 2 "$BASE/nop"; then
    echo "port 8080 is already taken - stop whatever listens there first" >&2
    exit 1
fi

# The launcher writes the program's own process id, so that it can be ended by id.
setsid xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    bash -c 'echo $$ >"$1"; exec "$0"' "$PROGRAM" "$WORK/program.pid" >"$WORK/program.log" 2>&1 &
GROUP=$!

STARTED=
for _ in $(seq $((START_SECONDS * 4))); do
    if [ "$("${CURL[@]}" -o /dev/null -w '%{http_code}' --max-time 2 "$BASE/nop" 2>/dev/null)" = 200 ]; then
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

if ! "${CURL[@]}" -f -o "$WORK/openapi.json" "$BASE/openapi.json"; then
    echo "GET /openapi.json failed" >&2
    exit 1
fi
node "$HERE/validate_openapi.mjs" "$WORK/openapi.json"

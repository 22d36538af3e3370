#!/usr/bin/env bash
# Configures and builds examples/ against the installed package, starts it
# on a free port and checks that its agent answers /ping; then once more
# through the installed dorvik-run, whose probe must stay out.
# Usage: installed_example.sh PREFIX EXAMPLE_SOURCE WORK_DIR GENERATOR CXX
set -euo pipefail
PREFIX=$1 SOURCE=$2 WORK=$3 GENERATOR=$4 CXX=$5
if ! command -v curl >/dev/null 2>&1; then
    echo "skipped: curl is not installed"
    exit 77
fi
rm -rf "$WORK"
mkdir -p "$WORK"
run_logged() {
    local LOG=$1
    shift
    if ! "$@" >"$LOG" 2>&1; then
        cat "$LOG" >&2
        exit 1
    fi
}
run_logged "$WORK/configure.log" cmake -S "$SOURCE" -B "$WORK/build" -G "$GENERATOR" -Wno-dev \
    -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_PREFIX_PATH="$PREFIX"
# The package found is the installed one.
FOUND=$(sed -n 's/^DorvikAgent_DIR:PATH=//p' "$WORK/build/CMakeCache.txt")
case "$FOUND" in
"$PREFIX"/*) ;;
*)
    echo "DorvikAgent was found in '$FOUND', not below $PREFIX" >&2
    exit 1
    ;;
esac
run_logged "$WORK/build.log" cmake --build "$WORK/build"

TOKEN=example-$$-$RANDOM
APP=
trap '[ -n "$APP" ] && kill "$APP" 2>/dev/null; wait 2>/dev/null || true' EXIT

# Starts the example (through the command given first, if any), waits for
# its agent's port and asks for /ping.
ping_example() {
    local LOG=$1
    shift
    EXAMPLE_PORT=0 EXAMPLE_TOKEN=$TOKEN "$@" "$WORK/build/app" >"$LOG" 2>&1 &
    APP=$!
    local PORT=
    for _ in $(seq 100); do
        PORT=$(sed -n 's/^agent on port \([0-9]*\)$/\1/p' "$LOG")
        [ -n "$PORT" ] && break
        kill -0 "$APP" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$PORT" ] || [ "$PORT" = 0 ]; then
        echo "the example did not start its agent:" >&2
        cat "$LOG" >&2
        exit 1
    fi
    local ANSWER
    ANSWER=$(curl -s --max-time 10 -H "Authorization: Bearer $TOKEN" "http://127.0.0.1:$PORT/ping")
    echo "GET /ping: $ANSWER"
    case "$ANSWER" in
    '{"ok":true,"data":{"application":"app",'*) ;;
    *)
        echo "unexpected answer to /ping" >&2
        exit 1
        ;;
    esac
}
ping_example "$WORK/app.log"
kill "$APP"
wait "$APP" 2>/dev/null || true

# The installed launcher finds the installed probe, which stays out of a
# program that has an agent of its own.
# PROBE_PRELOAD (a sanitizer's runtime) goes before the probe.
ping_example "$WORK/launched.log" env ${PROBE_PRELOAD:+LD_PRELOAD=$PROBE_PRELOAD} "$PREFIX/bin/dorvik-run" --port 0
for _ in $(seq 50); do
    grep -q 'the program already has an agent; the probe stays out' "$WORK/launched.log" && break
    sleep 0.1
done
if ! grep -q 'the program already has an agent; the probe stays out' "$WORK/launched.log"; then
    echo "the probe did not step aside for the program's own agent:" >&2
    cat "$WORK/launched.log" >&2
    exit 1
fi
echo "the installed probe stayed out of a program with its own agent"

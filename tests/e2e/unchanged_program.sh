#!/usr/bin/env bash
# The program behaves the same with the probe as without it: the same output
# of its own exception handling, the same exit code, nothing of the probe in
# the environment it hands on; and the probe's agent did start, saying once
# that exceptions leaving event handlers are not hooked. A console Qt program
# (Qt's qtpaths) runs through the launcher as it runs alone, without an agent.
# SIGTERM to the launcher ends the program; the launcher ends with 143.
# Usage: unchanged_program.sh DORVIK_RUN THROWING_PROGRAM
set -euo pipefail
LAUNCHER=$1 PROGRAM=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen
# PROBE_PRELOAD (a sanitizer's runtime) goes before the probe of the launcher.
PRELOAD=()
if [ -n "${PROBE_PRELOAD:-}" ]; then
    PRELOAD=("LD_PRELOAD=$PROBE_PRELOAD")
fi

run() {
    local NAME=$1
    shift
    set +e
    "$@" --self-test >"$WORK/$NAME.out" 2>"$WORK/$NAME.err"
    echo $? >"$WORK/$NAME.status"
    set -e
}
run plain "$PROGRAM"
run probed env "${PRELOAD[@]}" "$LAUNCHER" --port 0 "$PROGRAM"

fail() {
    echo "$1" >&2
    for F in plain.out plain.err probed.out probed.err; do
        echo "--- $F (exit $(cat "$WORK/${F%.*}.status"))" >&2
        cat "$WORK/$F" >&2
    done
    exit 1
}
[ "$(cat "$WORK/plain.status")" = 3 ] || fail "the program alone did not end with its own exit code 3"
[ "$(cat "$WORK/probed.status")" = 3 ] || fail "dorvik-run did not pass the program's exit code 3 through"
grep -q '^caught: thrown from a slot (2)$' "$WORK/plain.out" || fail "the program's own handling did not run"
cmp -s "$WORK/plain.out" "$WORK/probed.out" || fail "the program's output differs with the probe"
grep -q '^probe traces in the environment: 0$' "$WORK/probed.out" || fail "the probe left traces in the environment"
# Its warnings pass the agent's message log unchanged.
WARNED=$(grep -c '^the button is about to throw$' "$WORK/plain.err" || true)
[ "$WARNED" = 2 ] && [ "$(grep -c '^the button is about to throw$' "$WORK/probed.err" || true)" = 2 ] ||
    fail "the program's own warnings differ with the probe"
grep -q 'REST service started: http://127.0.0.1:' "$WORK/probed.err" || fail "the probe's agent did not start"
[ "$(grep -c 'Unhandled exceptions are not hooked' "$WORK/probed.err")" = 1 ] ||
    fail "the agent should say once that exceptions are not hooked"
grep -q '^dorvik-run: token [0-9a-f]\{32\}$' "$WORK/probed.err" || fail "the launcher did not print a fresh token"

# Ending the launcher ends the program, and the launcher reports the signal
# as a shell does (128 + 15).
env "${PRELOAD[@]}" "$LAUNCHER" --port 0 "$PROGRAM" >"$WORK/ended.out" 2>"$WORK/ended.err" &
LAUNCHED=$!
for _ in $(seq 100); do
    grep -q 'REST service started' "$WORK/ended.err" && break
    sleep 0.1
done
CHILD=$(pgrep -P "$LAUNCHED" || true)
[ -n "$CHILD" ] || fail "the launcher has no program running"
kill -TERM "$LAUNCHED"
set +e
wait "$LAUNCHED"
ENDED=$?
set -e
[ "$ENDED" = 143 ] || fail "the launcher ended with $ENDED after SIGTERM, not 143"
for _ in $(seq 50); do
    kill -0 "$CHILD" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$CHILD" 2>/dev/null; then
    kill -KILL "$CHILD"
    fail "the program outlived its launcher"
fi

CONSOLE=/usr/lib/qt6/bin/qtpaths6
if [ ! -x "$CONSOLE" ]; then
    echo "skipped: $CONSOLE is not installed"
    exit 77
fi
"$CONSOLE" --types >"$WORK/console-plain.out" 2>&1
env "${PRELOAD[@]}" "$LAUNCHER" --port 0 "$CONSOLE" --types >"$WORK/console-probed.out" 2>"$WORK/console-probed.err"
cmp -s "$WORK/console-plain.out" "$WORK/console-probed.out" || fail "the console program's output differs with the probe"
if grep -q 'dorvik-probe:' "$WORK/console-probed.err"; then
    cat "$WORK/console-probed.err" >&2
    fail "the probe acted in a console program"
fi
echo "the same output and exit code with and without the probe"

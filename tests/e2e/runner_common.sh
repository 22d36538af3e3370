# Sourced by the end-to-end runners.

# Ends the run as skipped (77) when one of the tools is not installed.
# Usage: skip_unless_installed TOOL...
skip_unless_installed() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "skipped: $tool is not installed"
            exit 77
        fi
    done
}

# Ends a program started with setsid under xvfb-run. A TERM to the program
# itself (its process id in PID_FILE) lets xvfb-run take its X server and
# files down; without that id the whole group
# gets the TERM. What is still there after five seconds is killed.
# Usage: end_process_group GROUP PID_FILE
end_process_group() {
    local group=$1 pid_file=$2
    if [ -s "$pid_file" ]; then
        kill -TERM "$(cat "$pid_file")" 2>/dev/null || true
    else
        kill -TERM -- "-$group" 2>/dev/null || true
    fi
    for _ in $(seq 50); do
        kill -0 "$group" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL -- "-$group" 2>/dev/null || true
    wait "$group" 2>/dev/null || true
}

# On the runner's exit: ends the process group in GROUP (its leader's id in
# PID_FILE), shows the tail of LOG when the run failed, and removes WORK.
# Usage: end_group_on_exit PID_FILE LOG LABEL
end_group_on_exit() {
    END_PID_FILE=$1 END_LOG=$2 END_LABEL=$3
    trap end_group_and_clean_up EXIT
    trap 'exit 1' INT TERM
}

end_group_and_clean_up() {
    local STATUS=$?
    if [ -n "${GROUP:-}" ]; then
        end_process_group "$GROUP" "$END_PID_FILE"
    fi
    if [ "$STATUS" -ne 0 ] && [ -s "$END_LOG" ]; then
        echo "--- $END_LABEL:" >&2
        tail -n 40 "$END_LOG" >&2
    fi
    rm -rf "$WORK"
    exit "$STATUS"
}

# Sets PORT from the first line of LOG that says "TEXT http://127.0.0.1:PORT",
# waiting up to START_SECONDS; ends the run when GROUP ends first or the
# time is up. Usage: wait_for_port LOG TEXT WHAT
wait_for_port() {
    local log=$1 text=$2 what=$3
    PORT=
    for _ in $(seq $((START_SECONDS * 4))); do
        PORT=$(sed -n "s|.*$text http://127\\.0\\.0\\.1:\\([0-9]*\\).*|\\1|p" "$log" | head -n 1)
        [ -n "$PORT" ] && return 0
        kill -0 "$GROUP" 2>/dev/null || break
        sleep 0.25
    done
    echo "$what did not start within $START_SECONDS s" >&2
    exit 1
}

# PROBE_PRELOAD (a sanitizer's runtime) goes before the probe, for the
# launcher (or driver) and the programs only.
PRELOAD=()
if [ -n "${PROBE_PRELOAD:-}" ]; then
    PRELOAD=("LD_PRELOAD=$PROBE_PRELOAD")
fi

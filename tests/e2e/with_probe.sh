#!/usr/bin/env bash
# Starts an unmodified program through dorvik-run under Xvfb (a free port, a
# token of ours), waits until the probe's agent answers, runs a client
# command against it, and ends the launcher again.
# Usage: with_probe.sh DORVIK_RUN PROGRAM [ARGS...] -- COMMAND [ARGS...]
# The client gets PROBE_BASE_URL, PROBE_TOKEN, PROBE_LAUNCHER_PID (the
# launcher's process id) and PROBE_LOG (the launcher's and program's output).
# PROBE_LAUNCH_OPTIONS adds options of dorvik-run (split at blanks).
# Exit 77 (skipped) when a tool it needs is missing or PROGRAM is not installed.
set -euo pipefail

LAUNCHER=${1:?usage: with_probe.sh DORVIK_RUN PROGRAM [ARGS...] -- COMMAND [ARGS...]}
shift
PROGRAM=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    PROGRAM+=("$1")
    shift
done
shift
HERE=$(cd "$(dirname "$0")" && pwd)
START_SECONDS=40

# shellcheck source=runner_common.sh
. "$HERE/runner_common.sh"
skip_unless_installed node npm curl xvfb-run setsid "${PROGRAM[0]}"

WORK=$(mktemp -d)
GROUP=
end_group_on_exit "$WORK/launcher.pid" "$WORK/program.log" "the launcher's and program's output"

"$HERE/install_clients.sh" "$WORK/npm.log"

# Exported to the client only: the program's environment gets no token from here.
PROBE_TOKEN=probe-$$-$RANDOM$RANDOM
export PROBE_LOG=$WORK/program.log
# The program's settings stay in a home of its own (Designer remembers its
# windows and recent files).
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config
mkdir -p "$XDG_CONFIG_HOME"
: >"$PROBE_LOG"
setsid xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    bash -c 'echo $$ >"$0"; exec "$@"' "$WORK/launcher.pid" \
    env "${PRELOAD[@]}" QT_QPA_PLATFORM=xcb "$LAUNCHER" --port 0 --token "$PROBE_TOKEN" ${PROBE_LAUNCH_OPTIONS:-} "${PROGRAM[@]}" >"$PROBE_LOG" 2>&1 &
GROUP=$!

wait_for_port "$PROBE_LOG" "REST service started:" "the probe's agent"
export PROBE_BASE_URL=http://127.0.0.1:$PORT PROBE_TOKEN
PROBE_LAUNCHER_PID=$(cat "$WORK/launcher.pid")
export PROBE_LAUNCHER_PID
"$@"

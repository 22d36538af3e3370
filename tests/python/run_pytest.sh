#!/usr/bin/env bash
# Makes a virtual environment from Debian's Python in WORK_DIR, installs the
# Python client there (offline, from a copy of its sources) and runs its
# pytest suite under Xvfb: Stock Manager through the plugin's dorvik_app
# fixture, Qt Designer through dorvik.launch.
# Usage: run_pytest.sh WORK_DIR STOCKMANAGER DORVIK_RUN [PYTEST ARGUMENTS...]
# Exit 77 (skipped) when Xvfb, Debian's pytest or venv is missing.
set -euo pipefail

[ $# -ge 3 ] || { echo "usage: run_pytest.sh WORK_DIR STOCKMANAGER DORVIK_RUN [PYTEST ARGUMENTS...]" >&2; exit 2; }
# Absolute: the run happens in the tests' folder.
mkdir -p "$1"
WORK_DIR=$(realpath "$1")
PROGRAM=$(realpath "$2")
LAUNCHER=$(realpath "$3")
shift 3
HERE=$(cd "$(dirname "$0")" && pwd)
SOURCE=$HERE/../../clients/python
PYTHON=${DORVIK_PYTHON:-/usr/bin/python3}

# shellcheck source=../e2e/runner_common.sh
. "$HERE/../e2e/runner_common.sh"
skip_unless_installed xvfb-run curl "$PYTHON"
if ! "$PYTHON" -c 'import ensurepip, pytest' 2>/dev/null; then
    echo "skipped: $PYTHON lacks venv (ensurepip) or pytest: python3-venv, python3-pytest"
    exit 77
fi

VENV=$WORK_DIR/venv
if [ ! -x "$VENV/bin/python" ]; then
    "$PYTHON" -m venv --system-site-packages "$VENV"
fi
# pip builds in the directory it installs from: a copy keeps the sources clean.
rm -rf "$WORK_DIR/source"
cp -r "$SOURCE" "$WORK_DIR/source"
"$VENV/bin/pip" install --no-build-isolation --no-index --quiet --disable-pip-version-check "$WORK_DIR/source"

# The demo's agent has the fixed port 8080; another program there would be tested in its place.
if curl -s -o /dev/null --max-time 2 http://127.0.0.1:8080/nop; then
    echo "port 8080 is already taken - stop whatever listens there first" >&2
    exit 1
fi

RUN=$(mktemp -d)
trap 'rm -rf "$RUN"' EXIT
# Designer remembers its windows: a home of its own for the run.
export HOME=$RUN/home XDG_CONFIG_HOME=$RUN/home/.config
mkdir -p "$XDG_CONFIG_HOME"
export DORVIK_RUN=$LAUNCHER
# The demo takes its token from the environment, the fixture from DORVIK_TOKEN.
DORVIK_TOKEN=pytest-$$-$RANDOM$RANDOM
export DORVIK_TOKEN STOCKMANAGER_TOKEN=$DORVIK_TOKEN

export PYTHONDONTWRITEBYTECODE=1
cd "$HERE"
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    env QT_QPA_PLATFORM=xcb "$VENV/bin/python" -m pytest -p no:cacheprovider -rfE . \
    --basetemp "$RUN/pytest" \
    --dorvik-program "$PROGRAM" --dorvik-arg=-nobrowser --dorvik-url http://127.0.0.1:8080 "$@"

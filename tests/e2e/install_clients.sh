#!/usr/bin/env bash
# Installs the node clients of the end-to-end tests at the versions the lock
# file pins, when they are not there yet. Usage: install_clients.sh LOG_FILE
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
LOG=${1:?usage: install_clients.sh LOG_FILE}
if ! (cd "$HERE" && node -e 'const l=require("./package-lock.json");for(const[p,i]of Object.entries(l.packages)){if(p&&require("./"+p+"/package.json").version!==i.version)process.exit(1)}' 2>/dev/null); then
    if ! npm ci --prefix "$HERE" --no-audit --no-fund --loglevel=error >"$LOG" 2>&1; then
        cat "$LOG" >&2
        echo "npm ci failed" >&2
        exit 1
    fi
fi

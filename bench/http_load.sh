#!/usr/bin/env bash
# Requests per second over loopback with wrk in a second process, 5 s a run:
# /nop (answered on the connection thread) and /ping (a round trip to the
# main thread) at 1 and 16 keep-alive connections, and /nop with every
# check on (token mode).
#   bench/http_load.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
port=18377
token=bench-token

run() { # label url [wrk options]
  local label=$1 url=$2 connections=$3
  shift 3
  local threads=$(( connections < 2 ? 1 : 2 ))
  local rate
  rate=$(wrk -t"$threads" -c"$connections" -d5s "$@" "$url" | awk '/Requests\/sec/ {print $2}')
  printf '%-22s %3d connection(s): %s requests/s\n' "$label" "$connections" "$rate"
}

start_server() { # token
  "$build/bench/bench_agent_server" "$port" "$1" >/dev/null &
  server=$!
  for _ in $(seq 50); do
    curl -s -o /dev/null "http://127.0.0.1:$port/nop" && return
    sleep 0.1
  done
}
stop_server() { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; }
trap stop_server EXIT

start_server ""
for path in /nop /ping; do
  for connections in 1 16; do
    run "$path" "http://127.0.0.1:$port$path" "$connections"
  done
done
stop_server

start_server "$token"
for connections in 1 16; do
  run "/nop (token mode)" "http://127.0.0.1:$port/nop" "$connections" -H "Authorization: Bearer $token"
done
stop_server

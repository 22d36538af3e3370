#!/usr/bin/env bash
# Requests per second for /nop (answered on the connection thread) and /ping
# (a round trip to the main thread) at 1 and 16 keep-alive connections,
# with wrk as the client in a second process. Loopback only, 5 s per run.
#   bench/http_load.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
port=18377
"$build/bench/bench_agent_server" "$port" >/dev/null &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  curl -fsS "http://127.0.0.1:$port/nop" >/dev/null 2>&1 && break
  sleep 0.1
done
for path in /nop /ping; do
  for connections in 1 16; do
    threads=$(( connections < 2 ? 1 : 2 ))
    rate=$(wrk -t"$threads" -c"$connections" -d5s "http://127.0.0.1:$port$path" | awk '/Requests\/sec/ {print $2}')
    printf '%-6s %3d connection(s): %s requests/s\n' "$path" "$connections" "$rate"
  done
done

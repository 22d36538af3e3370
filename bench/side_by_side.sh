#!/usr/bin/env bash
# The demo's HTTP path next to nginx, in one run: wrk on loopback against
# nginx (one worker, a two-byte file), the demo's /nop and /ping, at 1 and 16
# keep-alive connections, with the demo's request log on and off. Prints the
# figures and their ratios in one table, and the CPU time each server spent
# per request (on 2 cores wrk and the server share the processors, so that
# time sets the rate). On a shared or virtual machine one run varies by a
# tenth or more, so every figure is measured ROUNDS times, the rounds
# interleaved, and the tables show medians.
#   bench/side_by_side.sh [BUILD_DIR] [SECONDS] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
seconds=${2:-5}
rounds=${3:-3}
program=$build/stockmanager/StockManager
token=bench-$$
nginx_port=18380
work=$(mktemp -d)
pids=()

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

for tool in nginx wrk curl; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/setup.sh installs it)"; exit 1; }
done
[ -x "$program" ] || { echo "not built: $program"; exit 1; }

mkdir -p "$work/html" "$work/logs"
printf 'ok' >"$work/html/two"
cat >"$work/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/logs/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_requests 1000000;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/html;
  }
}
CONF
nginx -c "$work/nginx.conf" -p "$work" &
pids+=($!)

wait_for() { # url [header]
  for _ in $(seq 100); do
    curl -s -o /dev/null -H "${2:-X-None: 1}" "$1" && return 0
    sleep 0.1
  done
  echo "no answer from $1"; exit 1
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; } # user + system, whole process
ticks_per_second=$(getconf CLK_TCK)

# Prints requests/s and the server's CPU time per request in microseconds.
rate() { # server-pid url connections [wrk options]
  local pid=$1 url=$2 connections=$3
  shift 3
  local threads=$(( connections < 2 ? 1 : 2 ))
  local before after
  before=$(cpu_ticks "$pid")
  wrk -t"$threads" -c"$connections" -d"${seconds}s" "$@" "$url" >"$work/wrk.out"
  after=$(cpu_ticks "$pid")
  awk -v ticks=$((after - before)) -v hz="$ticks_per_second" '
    /requests in/ { requests = $1 }
    /Requests\/sec/ { rate = $2 }
    END { printf "%.0f %.1f", rate, (requests > 0 ? ticks / hz * 1e6 / requests : 0) }' "$work/wrk.out"
}

start_demo() { # log: 1 or 0
  STOCKMANAGER_LOG_REQUESTS=$1 QT_QPA_PLATFORM=offscreen "$program" -nobrowser --token "$token" \
    >"$work/demo.log" 2>&1 &
  demo=$!
  pids+=($demo)
  wait_for http://127.0.0.1:8080/nop "Authorization: Bearer $token"
}
stop_demo() { kill "$demo" 2>/dev/null || true; wait "$demo" 2>/dev/null || true; }

wait_for "http://127.0.0.1:$nginx_port/two"
nginx_worker=$(pgrep -P "${pids[0]}" | head -1)
declare -A samples cpu
record() { # key rate-and-cpu
  samples[$1]+=" ${2% *}"
  cpu[$1]+=" ${2#* }"
}
for _ in $(seq "$rounds"); do
  for c in 1 16; do
    record "nginx,$c" "$(rate "$nginx_worker" "http://127.0.0.1:$nginx_port/two" "$c")"
  done
  for log in 1 0; do
    start_demo "$log"
    for path in nop ping; do
      for c in 1 16; do
        record "$path,$log,$c" \
          "$(rate "$demo" "http://127.0.0.1:8080/$path" "$c" -H "Authorization: Bearer $token")"
      done
    done
    stop_demo
  done
done
median() { # values format
  tr ' ' '\n' <<<"$1" | grep . | sort -g |
    awk -v format="$2" '{ v[NR] = $1 } END { printf format, (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
declare -A figure cpu_figure
for key in "${!samples[@]}"; do
  figure[$key]=$(median "${samples[$key]}" "%.0f")
  cpu_figure[$key]=$(median "${cpu[$key]}" "%.1f")
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
row() { printf '%-28s %12s %12s\n' "$@"; }
# The servers' rows of one table of medians.
server_rows() { # title nginx-label figures-array
  local -n values=$3
  row "$1" "1 conn" "16 conn"
  row "$2" "${values[nginx,1]}" "${values[nginx,16]}"
  for log in 1 0; do
    label=$([ "$log" = 1 ] && echo "log on" || echo "log off")
    for path in nop ping; do
      row "/$path ($label)" "${values[$path,$log,1]}" "${values[$path,$log,16]}"
    done
  done
}
echo "median of $rounds rounds of $seconds s each"
server_rows "requests/s" "nginx" figure
echo
row "ratio" "1 conn" "16 conn"
row "/nop / nginx (log on)" "$(ratio "${figure[nop,1,1]}" "${figure[nginx,1]}")" \
  "$(ratio "${figure[nop,1,16]}" "${figure[nginx,16]}")"
row "/ping / /nop (log on)" "$(ratio "${figure[ping,1,1]}" "${figure[nop,1,1]}")" \
  "$(ratio "${figure[ping,1,16]}" "${figure[nop,1,16]}")"
row "/ping log on / log off" "$(ratio "${figure[ping,1,1]}" "${figure[ping,0,1]}")" \
  "$(ratio "${figure[ping,1,16]}" "${figure[ping,0,16]}")"
echo
server_rows "server CPU us per request" "nginx (its worker)" cpu_figure

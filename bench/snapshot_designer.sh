#!/usr/bin/env bash
# Qt Designer's main window as /snapshot and as /components, side by side:
# Designer, unmodified, started through dorvik-run under Xvfb (by the
# end-to-end runner with_probe.sh), then CALLS requests of each, interleaved,
# over one kept-alive curl connection. Prints the median and mean time of
# each, the sizes, the element counts and the ratios.
#   bench/snapshot_designer.sh [BUILD_DIR] [CALLS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != --measure ]; then
    build=${1:-build/test}
    launcher=$build/probe/dorvik-run
    designer=/usr/lib/qt6/bin/designer
    [ -x "$launcher" ] || { echo "not built: $launcher"; exit 1; }
    [ -x "$designer" ] || { echo "missing: $designer (Debian's qt6-tools-dev-tools)"; exit 1; }
    exec "$here/../tests/e2e/with_probe.sh" "$launcher" "$designer" -- "$0" --measure "${2:-50}"
fi

# Started again by with_probe.sh, which gives PROBE_BASE_URL and PROBE_TOKEN.
calls=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Through a file, so the token does not show in the process list.
(umask 077 && printf 'Authorization: Bearer %s\n' "$PROBE_TOKEN" >"$work/auth.header")
get() { curl -sf -H "@$work/auth.header" "$PROBE_BASE_URL$1"; }
# A field of a JSON answer on standard input, by a JavaScript expression on d.
field() { node -e 'let s="";process.stdin.on("data",c=>s+=c).on("end",()=>{const d=JSON.parse(s).data;console.log(eval(process.argv[1]))})' "$1"; }

main=$(get /ping | field d.mainForm)
name=$(node -p 'encodeURIComponent(process.argv[1])' "$main")
snapshot="/snapshot?form=$name"
components="/components?name=$name"

# One of each first: sizes and counts, and the caches warm.
get "$snapshot" >"$work/snapshot.json"
get "$components" >"$work/components.json"
text_bytes=$(field 'Buffer.byteLength(d.text)' <"$work/snapshot.json")
elements=$(field d.elements <"$work/snapshot.json")
truncated=$(field d.truncated <"$work/snapshot.json")
nodes=$(field 'd.forms.reduce(function n(s,f){return (f.children||[]).reduce(n,s+1)},0)' <"$work/components.json")
snapshot_bytes=$(wc -c <"$work/snapshot.json")
components_bytes=$(wc -c <"$work/components.json")

# Interleaved on one connection: each line "snapshot|components seconds".
args=()
for _ in $(seq "$calls"); do
    args+=(-o /dev/null "$PROBE_BASE_URL$snapshot" -o /dev/null "$PROBE_BASE_URL$components")
done
curl -sf -H "@$work/auth.header" -w '%{url_effective} %{time_total}\n' "${args[@]}" |
    sed -e 's|^[^ ]*/snapshot?[^ ]* |snapshot |' -e 's|^[^ ]*/components?[^ ]* |components |' >"$work/times"

# Median and mean in milliseconds of one kind.
stats() {
    grep "^$1 " "$work/times" | cut -d' ' -f2 | sort -g |
        awk '{ t[NR] = $1 * 1000; sum += t[NR] }
             END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.2f %.2f %d\n", m, sum / NR, NR }'
}
read -r snap_median snap_mean snap_n < <(stats snapshot)
read -r comp_median comp_mean comp_n < <(stats components)

echo "Qt Designer's main window $main, $calls calls each, interleaved, one kept-alive connection"
printf '%-12s %10s %10s %6s %12s %10s\n' request median_ms mean_ms calls answer_bytes elements
printf '%-12s %10s %10s %6s %12s %10s\n' /snapshot "$snap_median" "$snap_mean" "$snap_n" "$snapshot_bytes" "$elements"
printf '%-12s %10s %10s %6s %12s %10s\n' /components "$comp_median" "$comp_mean" "$comp_n" "$components_bytes" "$nodes"
echo "snapshot text: $text_bytes bytes, truncated: $truncated"
awk -v s="$snap_median" -v c="$comp_median" -v sb="$snapshot_bytes" -v cb="$components_bytes" \
    'BEGIN { printf "ratio snapshot/components: time %.2f, answer bytes %.3f\n", s / c, sb / cb }'
echo "goals: snapshot text <= 16384 bytes, median <= 20 ms, time ratio <= 0.5"

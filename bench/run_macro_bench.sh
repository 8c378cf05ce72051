#!/usr/bin/env bash
# Builds macro_bench (the native preset) when needed and runs it pinned to
# one CPU (the last one unless VXQ_BENCH_CPU names another): medians of the
# repetitions, then each row's Evaluate / Yardstick ratio. Arguments go to
# macro_bench (e.g. --benchmark_repetitions=20).
#
#   bench/run_macro_bench.sh --instructions
#
# counts instructions per call of each instead (valgrind's callgrind over
# macro_calls, 100,000 calls a row, the callees included).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset native >/dev/null
cmake --build --preset native --target macro_bench macro_calls >/dev/null
if [ "${1:-}" = --instructions ]; then
  calls=100000
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
  printf '%-20s%12s%12s%8s\n' row Evaluate Yardstick ratio
  for row in days daysleft left leftex refused_date refused_separator refused_command; do
    counts=()
    for fn in 'vxq::EvaluateMacro*' 'vxq::bench::EvaluateYardstick*'; do
      valgrind --tool=callgrind --callgrind-out-file="$out/cg" --collect-atstart=no \
        --toggle-collect="$fn" build/native/bench/macro_calls "$row" "$calls" 2>/dev/null
      counts+=("$(callgrind_annotate "$out/cg" | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')")
    done
    python3 -c "
import sys
row, e, y, n = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
print(f'{row:<20}{e / n:>12.0f}{y / n:>12.0f}{e / y:>7.2f}x')" "$row" "${counts[0]}" "${counts[1]}" "$calls"
  done
  exit 0
fi
cpu=${VXQ_BENCH_CPU:-$(($(nproc) - 1))}
json=$(mktemp)
log=$(mktemp)
trap 'rm -f "$json" "$log"' EXIT
# The agreement check's lines first (the program times nothing when the two
# differ), then the table.
status=0
taskset -c "$cpu" build/native/bench/macro_bench --benchmark_repetitions=15 \
  --benchmark_report_aggregates_only=true --benchmark_out="$json" \
  --benchmark_out_format=json "$@" >/dev/null 2>"$log" || status=$?
grep -E '^(agreement|differs|the yardstick)' "$log" || true
[ "$status" -eq 0 ] || exit "$status"
echo "median of 15 repetitions, CPU $cpu"
python3 - "$json" <<'PY'
import json, sys
rows = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    kind, row = b["run_name"].split("/", 1)
    rows.setdefault(row, {})[kind] = b["real_time"]
print(f"{'row':<20}{'Evaluate':>12}{'Yardstick':>12}{'ratio':>8}")
for row, t in rows.items():
    print(f"{row:<20}{t['Evaluate']:>9.1f} ns{t['Yardstick']:>9.1f} ns{t['Evaluate'] / t['Yardstick']:>7.2f}x")
PY

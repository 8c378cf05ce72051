#!/usr/bin/env bash
# Builds macro_bench (the native preset) when needed and runs it pinned to
# one CPU (the last one unless VXQ_BENCH_CPU names another): medians of the
# repetitions, then each row's Evaluate / Yardstick ratio. Arguments go to
# macro_bench (e.g. --benchmark_repetitions=20).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset native >/dev/null
cmake --build --preset native --target macro_bench >/dev/null
cpu=${VXQ_BENCH_CPU:-$(($(nproc) - 1))}
json=$(mktemp)
trap 'rm -f "$json"' EXIT
taskset -c "$cpu" build/native/bench/macro_bench --benchmark_repetitions=15 \
  --benchmark_report_aggregates_only=true --benchmark_out="$json" \
  --benchmark_out_format=json "$@" >/dev/null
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

#!/usr/bin/env bash
# Builds vxqaevum.vxq and wine_bench (the mingw preset) when needed, warms
# the build tree's Wine prefix, and runs the benchmark with the ANSI code
# page 1251. Arguments go to wine_bench (calls per round, 300000 unless
# given).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/setup.sh
vxq_require "${VXQ_BUILD_PACKAGES[@]}" "${VXQ_WINE_PACKAGES[@]}"
cmake --preset mingw >/dev/null
cmake --build --preset mingw --target vxqaevum wine_bench
build="$PWD/build/mingw"
# (called as a condition: "wineserver -p" fails when a server already runs
# for the prefix, and that must not end the script)
vxq_wine_up "$build" || true
trap vxq_wine_down EXIT
vxq_wine wine "$build/wine_bench.exe" "$@"

#!/usr/bin/env bash
# Builds vxqaevum.vxq and wine_bench (the mingw preset) when needed, warms
# the build tree's Wine prefix, and runs the benchmark with the ANSI code
# page 1251. Arguments go to wine_bench (calls per round, 300000 unless
# given).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/setup.sh
vxq_require "${VXQ_BUILD_PACKAGES[@]}" "${VXQ_WINE_PACKAGES[@]}"
# Under the lock ./vxq and ./run-tests build the same tree with.
bench_build() {
  cmake --preset mingw >/dev/null && cmake --build --preset mingw --target vxqaevum wine_bench
}
vxq_build_locked bench_build
build="$PWD/build/mingw"
vxq_wine_up "$build"
trap vxq_wine_down EXIT
vxq_wine wine "$build/wine_bench.exe" "$@"

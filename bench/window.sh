#!/usr/bin/env bash
# The window at library scale: drives the real main component under Xvfb over
# generated libraries of tiny files and compares it with chanfold-cli (see
# tools/windowbench). Usage: bench/window.sh [SIZE...]   (default: 1000 10000 100000)
#
# The libraries are written once into $CHANFOLD_BENCH_DIR (default /tmp/chanfold-bench-small)
# and reused; their output folders are deleted after each run. Runs per size:
# $CHANFOLD_BENCH_RUNS (default 3 below 100,000 files, 1 from there on).
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000 100000)
data=${CHANFOLD_BENCH_DIR:-/tmp/chanfold-bench-small}

[ -x build/src/cli/chanfold-cli ] || { echo "Build first: scripts/test.sh or scripts/run.sh" >&2; exit 1; }
cmake --build build -j2 --target chanfold_window_bench >/dev/null

for size in "${sizes[@]}"; do
    folder="$data/small$size"

    if [ ! -d "$folder" ]; then
        echo "Writing $size tiny files into $folder" >&2
        python3 bench/make-small-library.py "$folder" "$size"
    fi

    runs=${CHANFOLD_BENCH_RUNS:-$([ "$size" -ge 100000 ] && echo 1 || echo 3)}
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        build/tools/windowbench/chanfold_window_bench --cli build/src/cli/chanfold-cli --runs "$runs" "$folder"
done

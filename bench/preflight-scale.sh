#!/usr/bin/env bash
# The preflight's time per file as the library grows: chanfold-cli preflight over
# generated libraries of tiny files, the median of a few runs at each size, and
# each size's time per file over the smallest one's.
# Usage: bench/preflight-scale.sh [SIZE...]   (default: 1000 10000 100000)
# Libraries as in bench/window.sh ($CHANFOLD_BENCH_DIR); runs per size:
# $CHANFOLD_BENCH_RUNS (default 5 below 100,000 files, 3 from there on).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000 100000)
data=${CHANFOLD_BENCH_DIR:-/tmp/chanfold-bench-small}
cli=build/src/cli/chanfold-cli

[ -x "$cli" ] || { echo "Build first: scripts/test.sh or scripts/run.sh" >&2; exit 1; }

# The engine's own reading: the measurement cache (bench/cache.sh) is left out.
no_cache=$("$cli" preflight --help 2>&1 | grep -q -- --no-cache && echo --no-cache || true)

first_per_file=""
printf '%8s  %10s  %12s  %s\n' files "median s" "ms per file" "per file / first size"

for size in "${sizes[@]}"; do
    folder="$data/small$size"
    [ -d "$folder" ] || python3 bench/make-small-library.py "$folder" "$size"
    runs=${CHANFOLD_BENCH_RUNS:-$([ "$size" -ge 100000 ] && echo 3 || echo 5)}

    times=()
    for _ in $(seq "$runs"); do
        start=$(date +%s.%N)
        "$cli" preflight $no_cache "$folder" >/dev/null
        end=$(date +%s.%N)
        times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")
    done

    median=$(printf '%s\n' "${times[@]}" | median)
    per_file=$(awk -v m="$median" -v n="$size" 'BEGIN { print m * 1000 / n }')
    [ -n "$first_per_file" ] || first_per_file=$per_file
    printf '%8d  %10.3f  %12.4f  %.2f\n' "$size" "$median" "$per_file" "$(awk -v a="$per_file" -v b="$first_per_file" 'BEGIN { print a / b }')"
done

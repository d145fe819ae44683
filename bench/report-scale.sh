#!/usr/bin/env bash
# What the machine-readable reports cost beside the text report, as the library
# grows: chanfold-cli preflight in each form over generated libraries of tiny files,
# runs of the forms interleaved, the median time and peak RSS (/usr/bin/time -v) of
# each, and each form's time over the text report's in the same runs.
# Usage: bench/report-scale.sh [SIZE...]   (default: 10000 100000)
# Libraries as in bench/preflight-scale.sh ($CHANFOLD_BENCH_DIR); runs per size:
# $CHANFOLD_BENCH_RUNS (default 5 below 100,000 files, 3 from there on); forms:
# $CHANFOLD_BENCH_FORMS (default "text jsonl json csv"). The runs use a measurement
# cache of their own, filled by one untimed run per size, so every form is timed on an
# unchanged library as a second look; CHANFOLD_BENCH_CACHE=off times them without it.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000)
data=${CHANFOLD_BENCH_DIR:-/tmp/chanfold-bench-small}
cli=${CLI:-build/src/cli/chanfold-cli}
read -r -a forms <<< "${CHANFOLD_BENCH_FORMS:-text jsonl json csv}"

[ -x "$cli" ] || { echo "Build first: scripts/test.sh or scripts/run.sh" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "Needs /usr/bin/time (Debian package time)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if [ "${CHANFOLD_BENCH_CACHE:-on}" = off ]; then
    cache=(--no-cache)
else
    cache=(--cache-dir "$scratch/cache")
fi

printf '%8s  %-6s  %10s  %8s  %12s\n' files form "median s" "/ text" "peak RSS MB"

for size in "${sizes[@]}"; do
    folder="$data/small$size"
    [ -d "$folder" ] || python3 bench/make-small-library.py "$folder" "$size"
    runs=${CHANFOLD_BENCH_RUNS:-$([ "$size" -ge 100000 ] && echo 3 || echo 5)}

    # Files are remembered only once their times lie a little in the past (a library
    # just written).
    if [ "${cache[0]}" != --no-cache ]; then
        sleep 3.2
        "$cli" preflight "${cache[@]}" "$folder" >/dev/null
    fi

    for _ in $(seq "$runs"); do
        for form in "${forms[@]}"; do
            /usr/bin/time -v -o "$scratch/time" "$cli" preflight "${cache[@]}" --format "$form" "$folder" >"$scratch/out" 2>/dev/null || true
            awk -F': ' '/Elapsed \(wall clock\)/ { n = split ($2, p, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + p[i]; print s }' \
                "$scratch/time" >> "$scratch/$size-$form-s"
            awk -F': ' '/Maximum resident set size/ { print $2 / 1024 }' "$scratch/time" >> "$scratch/$size-$form-rss"
        done
    done

    text=$(median < "$scratch/$size-text-s")
    for form in "${forms[@]}"; do
        s=$(median < "$scratch/$size-$form-s")
        rss=$(median < "$scratch/$size-$form-rss")
        printf '%8d  %-6s  %10.3f  %8.2f  %12.1f\n' "$size" "$form" "$s" "$(awk -v a="$s" -v b="$text" 'BEGIN { print a / b }')" "$rss"
    done
done

# Peak RSS from the first size to the last, per form.
if [ ${#sizes[@]} -gt 1 ]; then
    first=${sizes[0]}
    last=${sizes[${#sizes[@]} - 1]}
    for form in "${forms[@]}"; do
        a=$(median < "$scratch/$first-$form-rss")
        b=$(median < "$scratch/$last-$form-rss")
        printf 'peak RSS %s: %.1f MB at %d files, %.1f MB at %d files (%.2fx)\n' "$form" "$a" "$first" "$b" "$last" \
            "$(awk -v a="$a" -v b="$b" 'BEGIN { print b / a }')"
    done
fi

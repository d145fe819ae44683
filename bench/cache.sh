#!/usr/bin/env bash
# The measurement cache: chanfold-cli preflight of a library against the cost of just
# looking at its files (find -printf '%s %T@') and against the preflight without the
# cache, for a first run that fills an empty cache, a second run of the unchanged
# library, and a run after 1% of the files were touched. Each is timed with the page
# cache warm and, when the machine lets this script drop it (as root), cold. Not a
# test: the figures depend on the machine and on what else runs.
#
#   bench/cache.sh [LIBRARY...]
#
# Default libraries: the 1 GB benchmark library and 100,000 tiny files, written under
# $CHANFOLD_BENCH_DIR (default /tmp/chanfold-bench) the first time. ROUNDS (default 5)
# interleaved rounds; medians are printed with their ratios. BEFORE names the
# chanfold-cli to time as the preflight without the cache (default: this build with
# --no-cache); CLI another build to time with it.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
measure_strict=yes

cli=${CLI:-build/src/cli/chanfold-cli}
before=${BEFORE:-}
rounds=${ROUNDS:-5}
data=${CHANFOLD_BENCH_DIR:-/tmp/chanfold-bench}
writer=build/tools/bench-library/chanfold-bench-library

for tool in "$cli" "$writer"; do
    [ -x "$tool" ] || { echo "Build first (scripts/test.sh): $tool is missing" >&2; exit 1; }
done
command -v /usr/bin/time >/dev/null 2>&1 || { echo "Needs /usr/bin/time (Debian package time)" >&2; exit 1; }

libraries=("$@")
if [ ${#libraries[@]} -eq 0 ]; then
    libraries=("$data/library" "$data/small100000")
    [ -d "$data/library" ] || "$writer" "$data/library" --size-mb 1000
    [ -d "$data/small100000" ] || python3 bench/make-small-library.py "$data/small100000" 100000
fi

cache=$(mktemp -d)
timing=$(mktemp)
trap 'rm -rf "$cache" "$timing"' EXIT

# Drops the page cache when this script may; says whether it did.
can_drop=no
if [ -w /proc/sys/vm/drop_caches ] && sync && echo 1 >/proc/sys/vm/drop_caches 2>/dev/null; then can_drop=yes; fi
drop() { sync; echo 3 >/proc/sys/vm/drop_caches; }

# Files are remembered once their times lie a little in the past.
settle() { sleep 3.2; }

preflight_before() { if [ -n "$before" ]; then "$before" preflight "$1"; else "$cli" preflight --no-cache "$1"; fi; }
preflight_cached() { "$cli" preflight --cache-dir "$cache" "$1"; }
look() { find "$1" -type f -printf '%s %T@\n'; }
export -f preflight_before preflight_cached look
export cli before cache

for library in "${libraries[@]}"; do
    files=$(find "$library" -type f | wc -l)
    echo "$library: $(du -sh "$library" | cut -f1), $files files; $(nproc) cores; $rounds rounds; page cache dropped for cold runs: $can_drop"

    declare -A times=() rss=()
    record() { times[$1]+="$2"$'\n'; rss[$1]=$3; }

    temperatures=(warm)
    [ "$can_drop" = yes ] && temperatures+=(cold)

    settle
    for ((r = 1; r <= rounds; ++r)); do
        for t in "${temperatures[@]}"; do
            run()
            {
                local name=$1; shift
                [ "$t" = cold ] && drop
                record "$t $name" $(measure "$@")
            }

            [ "$t" = warm ] && look "$library" >/dev/null && preflight_before "$library" >/dev/null

            run find bash -c 'look "$0"' "$library"
            run before bash -c 'preflight_before "$0"' "$library"

            rm -rf "${cache:?}"/*
            run first bash -c 'preflight_cached "$0"' "$library"
            run second bash -c 'preflight_cached "$0"' "$library"

            # 1% of the files touched (a different 1% each round), then a run that
            # measures them again.
            find "$library" -type f | awk -v r="$r" 'NR % 100 == r % 100' | xargs -d '\n' touch
            run touched bash -c 'preflight_cached "$0"' "$library"
            settle
        done
    done

    m() { printf '%s' "${times[$1]}" | median; }
    ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

    printf '\n%-8s %-44s %8s %8s %8s %10s\n' "" "run (median of $rounds)" seconds "/ find" "/ before" "peak RSS"
    for t in "${temperatures[@]}"; do
        f=$(m "$t find"); b=$(m "$t before")
        for name in find before first second touched; do
            s=$(m "$t $name")
            case $name in
                find) label="find -type f -printf '%s %T@' (stat pass)" ;;
                before) label="preflight without the cache" ;;
                first) label="preflight, first (fills an empty cache)" ;;
                second) label="preflight, second (unchanged library)" ;;
                touched) label="preflight after touching 1% of the files" ;;
            esac
            printf '%-8s %-44s %8.3f %8s %8s %7s kB\n' "$t" "$label" "$s" "$(ratio "$s" "$f")" "$(ratio "$s" "$b")" "${rss[$t $name]}"
        done
    done
    echo
    unset times rss
done

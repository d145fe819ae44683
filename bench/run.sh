#!/usr/bin/env bash
# Times chanfold-cli on a benchmark library of about 1 GB against reading every byte
# once (cat of all files) and copying the library (cp -r + sync), with /usr/bin/time -v
# (wall time and peak memory), and measures the memory of resampling one long 96 kHz
# stereo file. Not a test: the figures depend on the machine and on what else runs.
#
#   bench/run.sh [WORKDIR] [ROUNDS]
#
# WORKDIR (default /tmp/chanfold-bench) holds the library (written by the benchmark
# library tool the first time), the long file and the copies; it must not be inside
# the repository. Every measurement is taken ROUNDS times (default 5), interleaved
# with its reference, and the medians are printed. Set CLI to time another build of
# chanfold-cli (for example an older one) on the same files.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh

work=${1:-/tmp/chanfold-bench}
rounds=${2:-5}
cli=${CLI:-build/src/cli/chanfold-cli}
writer=build/tools/bench-library/chanfold-bench-library
library=$work/library
long_folder=$work/long
long_seconds=${LONG_SECONDS:-1864}   # 24-bit stereo at 96 kHz: about 1 GB

for tool in "$cli" "$writer"; do
    [ -x "$tool" ] || { echo "Build first (scripts/test.sh): $tool is missing" >&2; exit 1; }
done

# These figures are the engine's own reading: the measurement cache (bench/cache.sh)
# is left out, for builds that have one.
no_cache=$("$cli" preflight --help 2>&1 | grep -q -- --no-cache && echo --no-cache || true)
command -v /usr/bin/time >/dev/null 2>&1 || { echo "Needs /usr/bin/time (Debian package time)" >&2; exit 1; }

mkdir -p "$work"
[ -d "$library" ] || "$writer" "$library" --size-mb 1000
[ -f "$long_folder/long take.wav" ] || { mkdir -p "$long_folder"; "$writer" "$long_folder/long take.wav" --long "$long_seconds" --rate 96000; }

timing=$(mktemp)
trap 'rm -f "$timing"; rm -rf "$work/copy" "$library"/cfd* "$long_folder"/cfd*' EXIT

declare -A times rss
record() { times[$1]+="$2"$'\n'; rss[$1]=$3; }

cat_all() { find "$library" -type f -not -path '*/cfd*' -print0 | xargs -0 cat >/dev/null; }
copy_all() { rm -rf "$work/copy"; cp -r "$library" "$work/copy"; sync; }
process_all() { rm -rf "$library"/cfd*; "$cli" process $no_cache "$@" "$library"; sync; }
export -f cat_all copy_all process_all
export library work cli no_cache

echo "Library: $(du -sh "$library" | cut -f1), $(find "$library" -type f | wc -l) files; $(nproc) cores; $rounds rounds"
cat_all   # warm the cache

for ((r = 1; r <= rounds; ++r)); do
    record cat $(measure bash -c cat_all)
    record preflight $(measure "$cli" preflight $no_cache "$library")
    record preflight_all $(measure "$cli" preflight $no_cache --strip-silent-side --pan-bias 12 --join-pairs "$library")
    sync
    record copy $(measure bash -c copy_all)
    record process $(measure bash -c 'process_all')
    rm -rf "$work/copy" "$library"/cfd*
done

m() { printf '%s' "${times[$1]}" | median; }

cat_s=$(m cat); copy_s=$(m copy)
printf '\n%-52s %8s %8s %10s\n' "run (median of $rounds)" "seconds" "ratio" "peak RSS"
printf '%-52s %8.2f %8s %10s\n' "cat of every file" "$cat_s" "1.00" "-"
printf '%-52s %8.2f %8.2f %7s kB\n' "preflight (defaults)" "$(m preflight)" "$(echo "$(m preflight) / $cat_s" | bc -l)" "${rss[preflight]}"
printf '%-52s %8.2f %8.2f %7s kB\n' "preflight --strip-silent-side --pan-bias 12 --join-pairs" "$(m preflight_all)" "$(echo "$(m preflight_all) / $cat_s" | bc -l)" "${rss[preflight_all]}"
printf '%-52s %8.2f %8s %10s\n' "cp -r + sync" "$copy_s" "1.00" "-"
printf '%-52s %8.2f %8.2f %7s kB\n' "process (defaults) + sync" "$(m process)" "$(echo "$(m process) / $copy_s" | bc -l)" "${rss[process]}"

# Resampling one long 96 kHz file to 48 kHz: the whole run's peak memory.
sync
read -r secs kb < <(measure "$cli" process $no_cache --sample-rate 48000 "$long_folder")
printf '\n%-52s %8.2f %8s %7s kB\n' "process --sample-rate 48000, $(du -h "$long_folder/long take.wav" | cut -f1) 96 kHz file" "$secs" "" "$kb"

# The streamed conversion writes the bytes the whole-file method writes.
"$writer" "$work/check.wav" --long "${CHECK_SECONDS:-120}" --rate 96000 >/dev/null
"$writer" "$work/check.wav" --compare-resampling 48000
rm -f "$work/check.wav"

#!/usr/bin/env bash
# Times the preflight and two processing runs over a generated library with
# /usr/bin/time -v (wall time and peak memory). Usage: bench/run.sh [FOLDER [SIZE_MB]]
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-/tmp/chanfold-bench}
size_mb=${2:-1200}
cli=build/src/cli/chanfold-cli

[ -x "$cli" ] || { echo "Build first: scripts/test.sh or scripts/run.sh" >&2; exit 1; }
[ -d "$folder" ] || bench/make-library.sh "$folder" "$size_mb"
command -v /usr/bin/time >/dev/null 2>&1 || apt-get install -y -qq --no-install-recommends time >/dev/null

measure()
{
    local label=$1; shift
    rm -rf "$folder"/cfd*
    /usr/bin/time -v "$cli" "$@" "$folder" >/dev/null 2>/tmp/chanfold-bench.time || true
    printf '%-36s %s, peak %s kB\n' "$label" \
        "$(grep 'Elapsed' /tmp/chanfold-bench.time | awk '{print $NF}')" \
        "$(grep 'Maximum resident' /tmp/chanfold-bench.time | awk '{print $NF}')"
}

du -sh "$folder"
measure "preflight" preflight --strip-silent-side --pan-bias 12
measure "process (copies and conversions)" process --strip-silent-side --pan-bias 12
measure "process, resampled to 48 kHz" process --sample-rate 48000
rm -rf "$folder"/cfd*

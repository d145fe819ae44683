# Pieces the benchmarks share; sourced by them, not run.

# The median of the numbers on stdin, one a line.
median() { sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

# Runs a command under /usr/bin/time -v, its output dropped, with the timing written to
# the file $timing names; prints "seconds peak_kB". With measure_strict=yes a command
# that fails is reported on stderr with its timing and ends the measurement.
measure()
{
    if ! /usr/bin/time -v "$@" >/dev/null 2>"$timing" && [ "${measure_strict:-no}" = yes ]; then
        echo "failed: $*" >&2
        cat "$timing" >&2
        exit 1
    fi

    local wall rss
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split ($2, t, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + t[i]; print s }' "$timing")
    rss=$(awk -F': ' '/Maximum resident/ { print $2 }' "$timing")
    echo "$wall $rss"
}

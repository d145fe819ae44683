#!/usr/bin/env bash
# Builds Chanfold and runs it. Installs what a fresh Debian machine lacks.
#
#   scripts/run.sh            with a display: writes a small demo library into a
#                             temporary folder and opens the Chanfold window
#                             (drop the library on it, or click to choose it);
#                             without one: prints the demo library's preflight
#                             report and processes it with chanfold-cli
#   scripts/run.sh FOLDER     prints the preflight report of FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh >&2

has_display=false
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then has_display=true; fi

targets=(chanfold-cli chanfold-demo-library)
if $has_display && [ $# -eq 0 ]; then targets+=(Chanfold); fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >&2
cmake --build build -j2 --target "${targets[@]}" >&2

cli=build/src/cli/chanfold-cli

if [ $# -ge 1 ]; then
    exec "$cli" preflight "$1"
fi

demo=$(mktemp -d "${TMPDIR:-/tmp}/chanfold-demo.XXXXXX")
library="$demo/Demo Library"
build/tools/demo-library/chanfold-demo-library "$library" >&2

if $has_display; then
    echo "Opening Chanfold. A demo library to drop on it (or choose with Ctrl+O):" >&2
    echo "  $library" >&2
    exec build/src/app/Chanfold
fi

# The demo shows every finding: pairs, one-sided and panned files are looked for too.
options=(--join-pairs --strip-silent-side --pan-bias 12)

echo "== No display: the command line instead of the window ==" >&2
echo "== Preflight of the demo library ($library) ==" >&2
"$cli" preflight "${options[@]}" "$library"

echo "== Processing the demo library ==" >&2
status=0
"$cli" process "${options[@]}" "$library" > "$demo/process.txt" || status=$?
tail -n 24 "$demo/process.txt"
echo "The full terminal text is in $demo/process.txt; the output went to:" >&2
ls -d "$library"/cfd* >&2
exit $status

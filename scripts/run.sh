#!/usr/bin/env bash
# Builds Chanfold and runs it. Installs what a fresh Debian machine lacks.
#
#   scripts/run.sh            writes a small demo library into a temporary folder,
#                             prints its preflight report and processes it
#   scripts/run.sh FOLDER     prints the preflight report of FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh >&2

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >&2
cmake --build build -j2 --target chanfold-cli chanfold-demo-library >&2

cli=build/src/cli/chanfold-cli

if [ $# -ge 1 ]; then
    exec "$cli" preflight "$1"
fi

demo=$(mktemp -d "${TMPDIR:-/tmp}/chanfold-demo.XXXXXX")
library="$demo/Demo Library"
build/tools/demo-library/chanfold-demo-library "$library" >&2

# The demo shows every finding: pairs, one-sided and panned files are looked for too.
options=(--join-pairs --strip-silent-side --pan-bias 12)

echo "== Preflight of the demo library ($library) ==" >&2
"$cli" preflight "${options[@]}" "$library"

echo "== Processing the demo library ==" >&2
status=0
"$cli" process "${options[@]}" "$library" > "$demo/process.txt" || status=$?
tail -n 24 "$demo/process.txt"
echo "The full terminal text is in $demo/process.txt; the output went to:" >&2
ls -d "$library"/cfd* >&2
exit $status

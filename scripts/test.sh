#!/usr/bin/env bash
# Builds Chanfold and runs every test. Installs what a fresh Debian machine lacks.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j2

# Component tests need a display; xvfb-run gives the whole run one.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j2

#!/usr/bin/env bash
# Configures (if needed), builds and runs the whole test suite in the given
# build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
jobs=$(( $(nproc) > 12 ? 12 : $(nproc) ))
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDREL_WERROR=ON
cmake --build "$dir" -j "$jobs"
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600

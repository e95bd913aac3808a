#!/bin/sh
# Runs the graphic-clip import fuzz target for a short while over a copy of its
# seed corpus and seeds made from the graphic examples' clips, with inputs as
# long as several real clips' values from the start.
#   fuzz/import/run-briefly.sh BIN_DIR [SECONDS]
# BIN_DIR holds the targets of a clang build configured with -DTANDREL_FUZZ=ON.
set -eu
bin=${1:?usage: run-briefly.sh BIN_DIR [SECONDS]}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here"/corpus/* "$work/"
python3 "$here/make-seeds.py" "$here/../../examples" "$work"
"$here/../run-target.sh" "$bin/import_graphic_clip_fuzzer" "${2:-10}" "$work" -max_len=16384 -len_control=0

#!/bin/sh
# Runs the paste fuzz target for a short while over its seed corpus and the
# exchange examples (copies of them; the repository's files are left as they are).
#   fuzz/paste/run-briefly.sh BIN_DIR [SECONDS]
# BIN_DIR holds the targets of a clang build configured with -DTANDREL_FUZZ=ON.
set -eu
bin=${1:?usage: run-briefly.sh BIN_DIR [SECONDS]}
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
cp "$here"/corpus/* "$here"/../../examples/*.tdexchange "$work/corpus/"
"$here/../run-target.sh" "$bin/paste_exchange_fuzzer" "$seconds" "$work/corpus"

#!/bin/sh
# Runs the host project JSON fuzz target for a short while over a copy of its
# seed corpus (the repository's corpus is left as it is).
#   fuzz/kvhost/run-briefly.sh BIN_DIR [SECONDS]
# BIN_DIR holds the targets of a clang build configured with -DTANDREL_FUZZ=ON.
set -eu
bin=${1:?usage: run-briefly.sh BIN_DIR [SECONDS]}
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
cp "$here"/corpus/* "$work/corpus/"
"$here/../run-target.sh" "$bin/kvhost_project_json_fuzzer" "$seconds" "$work/corpus" -dict="$here/kvhost.dict"

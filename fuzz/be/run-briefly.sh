#!/bin/sh
# Runs each project-library fuzz target for a short while over its seed corpus.
#   fuzz/be/run-briefly.sh BIN_DIR [SECONDS]
# BIN_DIR holds the targets of a clang build configured with -DTANDREL_FUZZ=ON.
set -eu
bin=${1:?usage: run-briefly.sh BIN_DIR [SECONDS]}
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
examples="$here/../../examples"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/loader" "$work/exchange"
cp "$examples"/*.tdproj "$work/loader/"
# The exchange target starts from the hand-written exchange documents and the
# exchange form of every project example.
cp "$examples"/*.tdexchange "$work/exchange/"
for f in "$examples"/*.tdproj; do
  # The exchange form of an example: the root element renamed, with the exchange name.
  sed -e 's/<tdproj version="1"/<tdexchange version="1" exchange="TandrelKovaneExchange"/' -e 's#</tdproj>#</tdexchange>#' "$f" \
    > "$work/exchange/$(basename "$f" .tdproj).xml"
done
"$here/../run-target.sh" "$bin/be_project_loader_fuzzer" "$seconds" "$work/loader"
"$here/../run-target.sh" "$bin/be_exchange_xml_fuzzer" "$seconds" "$work/exchange"

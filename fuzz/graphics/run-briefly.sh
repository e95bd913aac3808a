#!/usr/bin/env bash
# Runs each fuzz target of the graphic data for a while over copies of the seed
# corpus (the repository's corpus is left as it is).
#   fuzz/graphics/run-briefly.sh <folder with the built fuzz_* programs> [seconds per target, default 10]
set -euo pipefail
bin=${1:?usage: run-briefly.sh <bin folder> [seconds]}
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seeds_of() {
  case "$1" in
    shape_style_blob) echo "$here/corpus/shape_style_blob" ;;
    shape_path_blob) echo "$here/corpus/shape_path_blob" ;;
    mask_path_blob) echo "$here/corpus/mask_path_blob" ;;
    *) echo "$here/corpus/json" ;;
  esac
}

status=0
for target in shape_style_json shape_style_blob shape_path_blob mask_path_blob text_param_json style_sheet_json \
              json_values; do
  mkdir -p "$work/$target"
  cp "$(seeds_of "$target")"/* "$work/$target/"
  "$here/../run-target.sh" "$bin/fuzz_$target" "$seconds" "$work/$target" -dict="$here/graphics.dict" || status=1
done
exit $status

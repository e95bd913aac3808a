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
  program="$bin/fuzz_$target"
  if [ ! -x "$program" ]; then
    echo "missing $program" >&2
    status=1
    continue
  fi
  mkdir -p "$work/$target"
  cp "$(seeds_of "$target")"/* "$work/$target/"
  echo "== fuzz_$target for ${seconds}s"
  if ! "$program" "$work/$target" -dict="$here/graphics.dict" -max_total_time="$seconds" -max_len=65536 \
       -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 -artifact_prefix="$work/$target-" \
       >"$work/$target.log" 2>&1; then
    # The log's tail holds the failing input (its bytes and Base64).
    tail -n 40 "$work/$target.log" >&2
    status=1
  else
    grep -E "^#[0-9]+.*DONE|Done [0-9]+ runs" "$work/$target.log" | tail -n 1 || true
  fi
done
exit $status

#!/bin/sh
# Runs the paste fuzz target for a short while over its seed corpus and the
# exchange examples (copies of them; the repository's files are left as they are).
#   fuzz/paste/run-briefly.sh BIN_DIR [SECONDS]
# BIN_DIR holds the targets of a clang build configured with -DTANDREL_FUZZ=ON.
set -eu
bin=${1:?usage: run-briefly.sh BIN_DIR [SECONDS]}
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
program="$bin/paste_exchange_fuzzer"
if [ ! -x "$program" ]; then
  echo "missing $program" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
cp "$here"/corpus/* "$here"/../../examples/*.tdexchange "$work/corpus/"
echo "== paste_exchange_fuzzer for ${seconds}s"
# Undefined behaviour stops the run as a crash does.
if ! UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$program" "$work/corpus" -max_total_time="$seconds" -max_len=65536 \
     -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 -artifact_prefix="$work/" >"$work/log" 2>&1; then
  # The log's tail holds the failing input.
  tail -n 60 "$work/log" >&2
  exit 1
fi
grep -E "^#[0-9]+.*DONE|Done [0-9]+ runs" "$work/log" | tail -n 1 || true

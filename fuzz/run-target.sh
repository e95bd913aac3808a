#!/bin/sh
# Runs one libFuzzer target for a while over a corpus folder that the caller
# made (a copy: the target adds to it), with the limits every brief run holds
# to. Prints the run's last progress line, or the log's tail, which holds the
# failing input, and fails.
#   fuzz/run-target.sh PROGRAM SECONDS CORPUS_DIR [libFuzzer options...]
set -eu
program=${1:?usage: run-target.sh PROGRAM SECONDS CORPUS_DIR [options...]}
seconds=${2:?usage: run-target.sh PROGRAM SECONDS CORPUS_DIR [options...]}
corpus=${3:?usage: run-target.sh PROGRAM SECONDS CORPUS_DIR [options...]}
shift 3
if [ ! -x "$program" ]; then
  echo "missing $program" >&2
  exit 1
fi
name=$(basename "$program")
log="$corpus.log"
echo "== $name for ${seconds}s"
# Undefined behaviour stops the run as a crash does; artifacts land beside the
# corpus. The caller's options come last, so that they override the limits here.
if ! UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$program" "$corpus" -max_total_time="$seconds" \
     -max_len=65536 -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 -artifact_prefix="$corpus-" "$@" >"$log" 2>&1; then
  tail -n 60 "$log" >&2
  exit 1
fi
grep -E "^#[0-9]+.*DONE|Done [0-9]+ runs" "$log" | tail -n 1 || true

#!/bin/sh
# Installs the Debian packages that building and testing need (.ci/packages):
# directly when run as root (a fresh machine may have no sudo), through sudo
# otherwise. --dry-run prints the commands instead of running them.
set -eu
cd "$(dirname "$0")/.."

run=""
if [ "${1:-}" = "--dry-run" ]; then
  run="echo"
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--dry-run]" >&2
  exit 2
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1; then
  as_root="sudo"
else
  echo "$0: installing packages needs root: run it as root or install sudo" >&2
  exit 1
fi

packages=$(grep -v '^#' .ci/packages | tr '\n' ' ')
$run $as_root env DEBIAN_FRONTEND=noninteractive apt-get update
# shellcheck disable=SC2086  # one word a package
$run $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y $packages

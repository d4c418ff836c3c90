#!/usr/bin/env bash
# Installs the dependencies and builds vorn into build/ (or build-sanitize/ with --sanitize);
# VORN_JOBS caps the parallel jobs (default: every core).
#   build.sh [--sanitize] [target...]   with targets: only those (and what they need); else everything
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
dir="$root/build"
extra=(-DVORN_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
  dir="$root/build-sanitize"
  extra+=(-DVORN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  shift
fi
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake -S "$root" -B "$dir" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$dir" -j"${VORN_JOBS:-$(nproc)}" "${targets[@]}"

#!/usr/bin/env bash
# Fuzzes the parsers that read outside input with libFuzzer (clang from Debian), each target for the
# given number of seconds, starting from its saved inputs in tests/fuzz/corpus/<target>/. Inputs that
# reach new code collect in build-fuzz/corpus/<target>/; a crash leaves its input in
# build-fuzz/crashes/ and fails the run (fix it, then copy the input into the saved corpus so the
# tests replay it).
#
#   scripts/fuzz.sh [--seconds N] [--jobs J] [--parallel P] [target...]
# (default: 600 s each, one process per target (J > 1 forks more), one target at a time (P at once),
# every target)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=600
jobs=1
parallel_targets=1
targets=()
while (($#)); do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --parallel) parallel_targets=$2; shift 2 ;;
    -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done

"$root/scripts/install-deps.sh"
clang_packages=(clang-19 libfuzzer-19-dev libclang-rt-19-dev)
missing=()
for p in "${clang_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=(); [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

dir="$root/build-fuzz"
corpus_root="$root/tests/fuzz/corpus"
if ((${#targets[@]} == 0)); then
  for d in "$corpus_root"/*/; do targets+=("$(basename "$d")"); done
fi
build_targets=()
for t in "${targets[@]}"; do build_targets+=(--target "fuzz_$t"); done
CXX=clang++-19 cmake -S "$root" -B "$dir" -G Ninja -DVORN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j"$(nproc)" "${build_targets[@]}"

mkdir -p "$dir/crashes"
for t in "${targets[@]}"; do mkdir -p "$dir/corpus/$t"; done
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# One target's run; its summary (or its failure) goes to standard output when it ends.
fuzz_one() {
  local t=$1 fork=()
  if ((jobs > 1)); then fork=(-fork="$jobs"); fi
  # -rss_limit_mb keeps a target's own leaks and blow-ups visible as failures.
  if (cd "$dir" && "$dir/tests/fuzz/fuzz_$t" "$dir/corpus/$t" "$corpus_root/$t" -max_total_time="$seconds" \
      "${fork[@]}" -rss_limit_mb=2560 -max_len=65536 -timeout=25 \
      -artifact_prefix="$dir/crashes/$t-" -print_final_stats=1 2>"$dir/fuzz_$t.log"); then
    echo "== fuzz_$t: ${seconds}s, no failure"
    grep -E '^stat::(number_of_executed_units|new_units_added)' "$dir/fuzz_$t.log" || true
  else
    echo "== fuzz_$t FAILED: see $dir/fuzz_$t.log and $dir/crashes/"
    tail -40 "$dir/fuzz_$t.log"
    return 1
  fi
}

status=0
running=0
for t in "${targets[@]}"; do
  if ((running >= parallel_targets)); then
    wait -n || status=1
    running=$((running - 1))
  fi
  fuzz_one "$t" &
  running=$((running + 1))
done
while ((running > 0)); do
  wait -n || status=1
  running=$((running - 1))
done
exit $status

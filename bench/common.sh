# Shared by bench/run.sh and bench/check.sh (sourced): builds the bench programs, starts the bench
# server on a free port with a throw-away configuration directory, and serves a body to vorn.
# Expects $root and $build; sets $work, $serve_pid, $base, $shapes, $reference.

bench_build() {  # bench_build TARGET...
  if [ ! -f "$build/CMakeCache.txt" ]; then
    "$root/scripts/install-deps.sh"
    cmake -S "$root" -B "$build" -G Ninja >/dev/null
  fi
  # The bench programs are built only when asked for.
  grep -q '^VORN_BENCH:BOOL=ON' "$build/CMakeCache.txt" || cmake -S "$root" -B "$build" -DVORN_BENCH=ON >/dev/null
  cmake --build "$build" -j4 --target "$@" >/dev/null
  shapes="$build/bench/bench_shapes"
  reference="$build/bench/json_reference"
}

serve_pid=
bench_cleanup() {
  if [ -n "$serve_pid" ]; then kill "$serve_pid" 2>/dev/null || true; wait "$serve_pid" 2>/dev/null || true; fi
  [ -n "${work:-}" ] && rm -rf "$work"
}

bench_serve() {  # bench_serve VORN: starts the server, stores a credential for it in $work/config
  "$build/bench/bench_serve" >"$work/serve.out" 2>&1 &
  serve_pid=$!
  for _ in $(seq 50); do grep -q listening "$work/serve.out" 2>/dev/null && break; sleep 0.1; done
  local port
  port=$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/serve.out" | head -1)
  [ -n "$port" ] || { echo "the bench server did not start" >&2; cat "$work/serve.out" >&2; exit 1; }
  base="http://127.0.0.1:$port"
  export XDG_CONFIG_HOME="$work/config"
  export VORN_HOST="$base"
  echo test-token | "$1" auth login --hostname "$base" --with-token --skip-validate >/dev/null 2>&1
}

serve_body() {  # serve_body FILE [PATH]: GET PATH (default /vorn/keys) answers the file's bytes
  curl -sf -X PUT -d "" "$base/__body?path=${2:-/vorn/keys}&file=$(realpath "$1")" >/dev/null
}

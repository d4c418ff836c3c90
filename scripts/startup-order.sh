#!/usr/bin/env bash
# Rewrites app/startup_functions.txt: the functions of the vorn program that its short runs execute
# (--version, help, the catalog, search, errors, one GET against the stand-in gateway), as the
# linker names them. The link lays these out side by side, so a short run maps a few pages of code
# instead of touching pages all over the program. Run it after changes to what start-up does; a stale
# list costs only speed (names it no longer finds are skipped).
#
#   scripts/startup-order.sh [--build DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
[ "${1:-}" = "--build" ] && build=$2

command -v valgrind >/dev/null || {
  sudo_cmd=(); [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends valgrind >/dev/null
}
"$root/scripts/build.sh" vorn vorn-gateway >/dev/null
vorn="$build/app/vorn"

work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-order-XXXXXX")
gateway_pid=
cleanup() {
  [ -z "$gateway_pid" ] || kill "$gateway_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/gateway/vorn-gateway" --port 0 >"$work/gateway.out" 2>&1 &
gateway_pid=$!
for _ in $(seq 50); do grep -q listening "$work/gateway.out" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/gateway.out" | head -1)
[ -n "$port" ] || { echo "the gateway did not start" >&2; exit 1; }
export XDG_CONFIG_HOME="$work/config" VORN_HOST="http://127.0.0.1:$port"
echo test-token | "$vorn" auth login --hostname "$VORN_HOST" --with-token --skip-validate >/dev/null 2>&1

# The first four are the shortest runs, whose functions go first.
runs=(
  "--version" "--help" "commands --json" "search keys"
  "keys --help" "keys get-key --help" "commands" "search keys --json" "no-such-command" "keys get-key"
  "keys get-key --key-id k1" "keys get-key --key-id k1 -o raw" "keys get-key --key-id k1 -o json"
  "keys get-key --key-id k1 -o yaml" "keys list-keys" "auth status"
)
n=0
for args in "${runs[@]}"; do
  # shellcheck disable=SC2086 # each entry is a list of words
  valgrind --tool=callgrind --demangle=no --compress-strings=no --compress-pos=no \
    --callgrind-out-file="$work/run.$n" "$vorn" $args >/dev/null 2>&1 </dev/null || true
  n=$((n + 1))
done

# Function names listed under the program's own object (not libc's or libcurl's): those of the
# shortest runs first, then the others; within each, those that more of the runs execute first.
for run in "$work"/run.*; do
  short=0
  case "$run" in "$work"/run.[0-3]) short=1 ;; esac
  awk -v prog="$vorn" -v first="$short" '
    /^ob=/ { ob = substr($0, 4); next }
    /^fn=/ { if (ob == prog) print substr($0, 4) "\t" first }
  ' "$run" | grep -P '^(_Z|[A-Za-z_][A-Za-z0-9_.]*\t)' | LC_ALL=C sort -u
done | awk -F '\t' '{ runs[$1]++; if ($2 == 1) first[$1] = 1 }
  END { for (f in runs) printf "%d\t%d\t%s\n", (f in first), runs[f], f }' |
  LC_ALL=C sort -t "$(printf '\t')" -k1,1nr -k2,2nr -k3,3 | cut -f3 >"$root/app/startup_functions.txt"
echo "$(wc -l <"$root/app/startup_functions.txt") functions written to app/startup_functions.txt"

#!/usr/bin/env bash
# Rewrites app/startup_symbols.txt: the functions of the vorn program that its short runs execute
# (--version, help, the catalog, search, errors, one GET against the stand-in gateway), then the
# static data they read or write, as the linker names them. The link lays these out side by side, so
# a short run maps a few pages of code and writes a few pages of data instead of touching pages all
# over the program. Run it after changes to what start-up does; a stale list costs only speed (names
# it no longer finds are skipped).
#
#   scripts/startup-order.sh [--build DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
[ "${1:-}" = "--build" ] && build=$2

missing=()
command -v valgrind >/dev/null || missing+=(valgrind)
command -v python3 >/dev/null || missing+=(python3)
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=(); [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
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
  LC_ALL=C sort -t "$(printf '\t')" -k1,1nr -k2,2nr -k3,3 | cut -f3 >"$work/functions"

# Static data that the shortest runs and one GET read or write after the loader is done, traced
# access by access. Small objects go before large buffers, so that the small ones share pages.
data_runs=("--version" "--help" "commands --json" "search keys" "keys get-key --key-id k1")
n=0
for args in "${data_runs[@]}"; do
  # shellcheck disable=SC2086 # each entry is a list of words
  # A run that fails still traces what it touched (as the callgrind runs above).
  { valgrind --tool=lackey --trace-mem=yes --log-fd=9 "$vorn" $args 9>&1 >/dev/null 2>&1 </dev/null || true; } |
    python3 -c '
import bisect, subprocess, sys
binary = sys.argv[1]
symbols, start = [], None
for line in subprocess.run(["nm", "-S", binary], capture_output=True, text=True, check=True).stdout.splitlines():
    fields = line.split()
    if len(fields) == 4 and fields[2] in "bBdDrRuVv":
        symbols.append((int(fields[0], 16), max(int(fields[1], 16), 1), fields[3]))
    if fields[-1] == "_start":
        start = int(fields[0], 16)
symbols.sort()
starts = [s[0] for s in symbols]
# The program is entered at _start: the first run of traced instructions with the lengths of the
# first instructions of _start, a whole number of pages away from it, gives the load address.
listing = subprocess.run(["objdump", "-d", f"--start-address={start}", f"--stop-address={start + 24}", binary],
                         capture_output=True, text=True, check=True).stdout
lengths = [len(line.split("\t")[1].split()) for line in listing.splitlines() if line.count("\t") >= 2][:4]
base, seen, recent = None, set(), []
for line in sys.stdin:
    if base is None:
        if line.startswith("I  "):
            address, size = (int(part, 16) for part in line[3:].split(","))
            recent = (recent + [(address, size)])[-len(lengths):]
            first = recent[0][0]
            if ([size for _, size in recent] == lengths and first > start and (first - start) % 4096 == 0 and
                    all(a == first + sum(lengths[:k]) for k, (a, _) in enumerate(recent))):
                base = first - start
        continue
    if line[:2] not in (" L", " S", " M"):
        continue
    address = int(line[3:].split(",")[0], 16) - base
    i = bisect.bisect_right(starts, address) - 1
    if i >= 0 and address < symbols[i][0] + symbols[i][1] and symbols[i][2] not in seen:
        seen.add(symbols[i][2])
        print(f"{int(symbols[i][1] >= 4096)}\t{symbols[i][2]}")
' "$vorn" | sed "s/^/$n\t/"
  n=$((n + 1))
done | awk -F '\t' '!seen[$3]++' | LC_ALL=C sort -s -t "$(printf '\t')" -k2,2n -k1,1n | cut -f3 >"$work/data"

cat "$work/functions" "$work/data" >"$root/app/startup_symbols.txt"
echo "$(wc -l <"$work/functions") functions and $(wc -l <"$work/data") data objects written to app/startup_symbols.txt"

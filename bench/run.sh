#!/usr/bin/env bash
# Measures vorn beside its peers in one run: start-up, one small GET, a ~35 MB list answer in every
# output format, peak memory, and --all over 100 pages. Prints one table per group with medians and
# the ratio of each command to the group's reference. See bench/README.md for what the numbers mean.
#
#   bench/run.sh [--runs N] [--mb MB] [--build DIR]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
runs=20
mb=35
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --mb) mb=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    -h|--help) sed -n '2,6p' "$0"; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

# --- tools -------------------------------------------------------------------------------------
missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v jq >/dev/null || missing+=(jq)
command -v curl >/dev/null || missing+=(curl)
[ -x /usr/bin/time ] || missing+=(time)
if ((${#missing[@]})); then
  sudo_cmd=(); [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq >/dev/null
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# --- build -------------------------------------------------------------------------------------
if [ ! -f "$build/CMakeCache.txt" ]; then
  "$root/scripts/install-deps.sh"
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target vorn vorn-gateway -j2 >/dev/null
# A build leaves files to write back to disk; the disk's work would land in the first timings.
sync
vorn="$build/app/vorn"
gateway="$build/gateway/vorn-gateway"

work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-bench-XXXXXX")
gateway_pid=
cleanup() {
  if [ -n "$gateway_pid" ]; then
    kill "$gateway_pid" 2>/dev/null || true
    # A gateway busy sending a large answer may not stop on TERM.
    for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 "$gateway_pid" 2>/dev/null || break; sleep 0.2; done
    kill -9 "$gateway_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# --- helpers -----------------------------------------------------------------------------------
# hyperfine's JSON export -> one row per command: median wall, median user+sys (cpu), ratios to the
# first command of the group, and the peak memory measured separately.
report() {  # report TITLE JSON [PEAKS_FILE]
  local title=$1 json=$2 peaks=${3:-/dev/null}
  echo
  echo "## $title"
  jq -r --rawfile peaks "$peaks" --arg vorn "$vorn" --arg base "${base:-http://gateway}" '
    def short: gsub($vorn; "vorn") | gsub($base; "$GW");
    ($peaks | split("\n") | map(select(length > 0) | split("\t") | {(.[0]): .[1]}) | add // {}) as $p
    | .results as $r
    | ($r[0]) as $ref
    | def med(a): (a | sort) as $s | ($s | length) as $n
        | if $n == 0 then 0 elif $n % 2 == 1 then $s[($n - 1) / 2] else ($s[$n / 2 - 1] + $s[$n / 2]) / 2 end;
      def cpu(x): med([x.user_times // [], x.system_times // []] | transpose | map(add // 0));
      def cpuOf(x): if (x.user_times // null) == null then (x.user + x.system) else cpu(x) end;
      ["command", "wall ms", "cpu ms", "wall ×ref", "cpu ×ref", "peak MB"],
      ($r[] | . as $x | [
        ($x.command | short),
        (med($x.times) * 1000 | . * 10 | round / 10 | tostring),
        (cpuOf($x) * 1000 | . * 10 | round / 10 | tostring),
        (med($x.times) / med($ref.times) | . * 100 | round / 100 | tostring),
        (cpuOf($x) / (cpuOf($ref) | if . == 0 then 1 else . end) | . * 100 | round / 100 | tostring),
        ($p[$x.command] // "-")
      ])
    | @tsv' "$json" | column -t -s $'\t'
}

# peak resident memory in MB of one run of a shell command line, labelled as hyperfine labels it.
# The largest of the processes of the line counts (for a pipe, usually its last command).
peak() {  # peak LABEL COMMAND_LINE
  /usr/bin/time -f '%M' -o "$work/peak" sh -c "$2" >/dev/null 2>&1 || true
  printf '%s\t%s\n' "$1" "$(awk '{ kb = $1 } END { printf "%.1f", kb / 1024 }' "$work/peak")"
}

warmup=2
rounds=1
bench() {  # bench JSON [hyperfine options] COMMANDS...
  local json=$1; shift
  # In `rounds` rounds of runs/rounds runs each, the commands taking turns: a machine whose speed
  # drifts over the minutes then slows every command alike, and the ratios hold.
  local round per=$(( (runs + rounds - 1) / rounds ))
  for round in $(seq "$rounds"); do
    hyperfine --style none --warmup "$warmup" --runs "$per" --export-json "$json.$round" "$@" >/dev/null 2>"$work/hyperfine.err" ||
      { cat "$work/hyperfine.err" >&2; return 1; }
  done
  jq -s '{results: [range(0; .[0].results | length) as $i | {
      command: .[0].results[$i].command,
      times: (map(.results[$i].times) | add),
      user: (map(.results[$i].user) | add / length),
      system: (map(.results[$i].system) | add / length)}
    + (if (.[0].results[$i] | has("user_times")) then {
      user_times: (map(.results[$i].user_times) | add),
      system_times: (map(.results[$i].system_times) | add)} else {} end)]}' "$json".* >"$json"
}

echo "$("$vorn" --version 2>/dev/null | head -1)"
echo "$(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); $runs runs per command ($(( runs * 20 )) for start-up, $(( runs * 5 )) for the GET, at most 5 for the large answer); medians"

# --- 1. start-up -------------------------------------------------------------------------------
startup=("true" "jq --version" "$vorn --version" "$vorn --help")
# Completion as a shell asks for it at each Tab: a group's operations, and a path of `commands show`.
for extra in "commands --json" "search keys" "__complete keys get" "__complete commands show k" "skill install --help"; do
  # The catalog commands exist only once the catalog is built in.
  if "$vorn" $extra >/dev/null 2>&1; then startup+=("$vorn $extra"); else echo "(skipped: vorn $extra is not available)"; fi
done
# A run of a few milliseconds is at the mercy of the machine's moment: many more runs steady the median.
runs_before=$runs
runs=$(( runs * 20 ))
warmup=20 rounds=10
bench "$work/startup.json" -N "${startup[@]}"
warmup=2 rounds=1
runs=$runs_before
: >"$work/startup.peaks"
for c in "${startup[@]}"; do peak "$c" "$c" >>"$work/startup.peaks"; done
report "start-up (reference: true)" "$work/startup.json" "$work/startup.peaks"

# --- the stand-in gateway ----------------------------------------------------------------------
"$gateway" --port 0 >"$work/gateway.out" 2>&1 &
gateway_pid=$!
for _ in $(seq 50); do grep -q listening "$work/gateway.out" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/gateway.out" | head -1)
[ -n "$port" ] || { echo "the gateway did not start" >&2; cat "$work/gateway.out" >&2; exit 1; }
base="http://127.0.0.1:$port"
export XDG_CONFIG_HOME="$work/config"
export VORN_HOST="$base"
echo test-token | "$vorn" auth login --hostname "$base" --with-token --skip-validate >/dev/null 2>&1

# --- 2. one small GET --------------------------------------------------------------------------
get=("curl -s -H 'Authorization: Bearer test-token' $base/vorn/keys/k1" "$vorn keys get-key --key-id k1 -o raw")
runs_before=$runs
runs=$(( runs * 5 ))
rounds=5
bench "$work/get.json" -N "${get[@]}"
rounds=1
runs=$runs_before
: >"$work/get.peaks"
for c in "${get[@]}"; do peak "$c" "$c" >>"$work/get.peaks"; done
report "one small GET (reference: curl -s)" "$work/get.json" "$work/get.peaks"

# --- 3. a large list answer --------------------------------------------------------------------
# The rule's media type is one the gateway does not compress, so every client receives the same
# bytes (vorn asks other machines for compressed answers, curl without --compressed never does).
awk -v mb="$mb" -v wrap=/vorn/keys -v type=application/vnd.vorn+json -f "$root/bench/gen_list.awk" >"$work/rule.json"
curl -s -X POST --data-binary @"$work/rule.json" -H 'Content-Type: application/json' "$base/__control/respond" >/dev/null
rm -f "$work/rule.json"
bytes=$(curl -s "$base/vorn/keys" | wc -c)
list=("curl -s $base/vorn/keys" "curl -s $base/vorn/keys | jq -S ."
      "$vorn keys list-keys -o raw" "$vorn keys list-keys -o json" "$vorn keys list-keys -o yaml"
      "$vorn keys list-keys -o table")
runs_before=$runs
runs=$(( runs > 5 ? 5 : runs ))
bench "$work/list.json" "${list[@]}"
runs=$runs_before
: >"$work/list.peaks"
for c in "${list[@]}"; do peak "$c" "$c" >>"$work/list.peaks"; done
report "a list answer of $(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }') MB (reference: curl -s; wall includes the gateway's time to send it)" \
  "$work/list.json" "$work/list.peaks"
curl -s -X POST "$base/__control/reset" >/dev/null

# --- 4. --all over 100 pages -------------------------------------------------------------------
tokens_path=/vorn/oauth/clients/httpbin/client-1/tokens
tokens="$vorn oauth get-o-auth-client-tokens --api-id httpbin --key-name client-1"
if $tokens --help 2>/dev/null | grep -q -- '--all' && $tokens --all -o raw >/dev/null 2>&1; then
  # Before each run a rule answers the next 99 page requests with one token each; the 100th reaches
  # the gateway's own list, past its end, and is empty.
  cat >"$work/pages.sh" <<EOF_PAGES
#!/bin/sh
exec curl -s -o /dev/null -X POST -H 'Content-Type: application/json' \\
  -d '{"status":200,"count":99,"method":"GET","path":"$tokens_path","body":[{"code":"tok-1","expires":0}]}' \\
  $base/__control/respond
EOF_PAGES
  chmod +x "$work/pages.sh"
  all=("curl -s -H 'Authorization: Bearer test-token' '$base$tokens_path?page=[1-100]'" "$tokens --all -o raw")
  bench "$work/all.json" -N --prepare "$work/pages.sh" "${all[@]}"
  report "--all over 100 pages (reference: curl fetching the 100 pages over one connection)" "$work/all.json"
  curl -s -X POST "$base/__control/reset" >/dev/null
else
  echo
  echo "(skipped: --all is not available in this build)"
fi

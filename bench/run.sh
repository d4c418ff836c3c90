#!/usr/bin/env bash
# Measures vorn beside its peers in one run: start-up, one small GET, six shapes of answer of ~35 MB
# each in every output format beside curl, jq, gojq and a simdjson reference, peak memory, and --all
# over 100, 1000 and 10,000 pages beside curl over one connection. Prints one table per group with
# medians and the ratio of each command to the group's reference. See bench/README.md.
#
#   bench/run.sh [--runs N] [--mb MB] [--shapes abcdef] [--pages "100 1000 10000"] [--build DIR]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
runs=20
mb=35
shape_list=abcdef
page_counts="100 1000 10000"
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --mb) mb=$2; shift 2 ;;
    --shapes) shape_list=$2; shift 2 ;;
    --pages) page_counts=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    -h|--help) sed -n '2,6p' "$0"; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

# --- tools -------------------------------------------------------------------------------------
missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v jq >/dev/null || missing+=(jq)
command -v gojq >/dev/null || missing+=(gojq)
command -v curl >/dev/null || missing+=(curl)
[ -x /usr/bin/time ] || missing+=(time)
if ((${#missing[@]})); then
  sudo_cmd=(); [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq >/dev/null
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# --- build -------------------------------------------------------------------------------------
# shellcheck source=bench/common.sh
. "$root/bench/common.sh"
bench_build vorn vorn-gateway bench_shapes json_reference bench_serve
# A build leaves files to write back to disk; the disk's work would land in the first timings.
sync
gateway="$build/gateway/vorn-gateway"

work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-bench-XXXXXX")
# The program is timed as installed: a copy, as install(1) makes. The file the linker has just
# written starts with more page faults (measured: `--help` on the copy took 0.86x the wall time of
# the linked file, 100 paired runs), which no installed program pays.
mkdir "$work/bin"
install -m 755 "$build/app/vorn" "$work/bin/vorn"
vorn="$work/bin/vorn"
gateway_pid=
cleanup() {
  if [ -n "$gateway_pid" ]; then
    kill "$gateway_pid" 2>/dev/null || true
    # A gateway busy sending a large answer may not stop on TERM.
    for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 "$gateway_pid" 2>/dev/null || break; sleep 0.2; done
    kill -9 "$gateway_pid" 2>/dev/null || true
  fi
  bench_cleanup
}
trap cleanup EXIT

# --- helpers -----------------------------------------------------------------------------------
# hyperfine's JSON export -> one row per command: median wall, median user+sys (cpu), ratios to the
# first command of the group, and the peak memory measured separately.
report() {  # report TITLE JSON [PEAKS_FILE [BYTES]]: with BYTES, also the peak as a multiple of them
  local title=$1 json=$2 peaks=${3:-/dev/null} bytes=${4:-0}
  echo
  echo "## $title"
  jq -r --rawfile peaks "$peaks" --arg vorn "$vorn" --arg base "${base:-http://gateway}" --argjson bytes "$bytes" \
    --arg reference "$reference" --arg work "$work" '
    def short: gsub($vorn; "vorn") | gsub($reference; "reference") | gsub($work; "$W") | gsub($base; "$GW");
    ($peaks | split("\n") | map(select(length > 0) | split("\t") | {(.[0]): .[1]}) | add // {}) as $p
    | .results as $r
    | ($r[0]) as $ref
    | def med(a): (a | sort) as $s | ($s | length) as $n
        | if $n == 0 then 0 elif $n % 2 == 1 then $s[($n - 1) / 2] else ($s[$n / 2 - 1] + $s[$n / 2]) / 2 end;
      def cpu(x): med([x.user_times // [], x.system_times // []] | transpose | map(add // 0));
      def cpuOf(x): if (x.user_times // null) == null then (x.user + x.system) else cpu(x) end;
      (["command", "wall ms", "cpu ms", "wall ×ref", "cpu ×ref", "peak MB"] + (if $bytes > 0 then ["peak ×body"] else [] end)),
      ($r[] | . as $x | [
        ($x.command | short),
        (med($x.times) * 1000 | . * 10 | round / 10 | tostring),
        (cpuOf($x) * 1000 | . * 10 | round / 10 | tostring),
        (med($x.times) / med($ref.times) | . * 100 | round / 100 | tostring),
        (cpuOf($x) / (cpuOf($ref) | if . == 0 then 1 else . end) | . * 100 | round / 100 | tostring),
        ($p[$x.command] // "-")
      ] + (if $bytes > 0 then [($p[$x.command] // null | if . == null then "-" else (tonumber * 1048576 / $bytes | . * 100 | round / 100 | tostring) end)] else [] end))
    | @tsv' "$json" | column -t -s $'\t'
}

# peak resident memory in MB of a shell command line, labelled as hyperfine labels it: the median
# of RUNS runs (default 1). The largest of the processes of the line counts (for a pipe, usually its
# last command).
# PEAK_FIXED_LAYOUT=1 runs it with address-space randomisation off (setarch -R): the layout alone
# moves a small process's peak by about 230 KB from run to run.
peak() {  # peak LABEL COMMAND_LINE [RUNS]
  local i fixed=()
  [ "${PEAK_FIXED_LAYOUT:-0}" = 1 ] && fixed=(setarch -R)
  : >"$work/peaks"
  for i in $(seq "${3:-1}"); do
    /usr/bin/time -f '%M' -o "$work/peak" "${fixed[@]}" sh -c "$2" >/dev/null 2>&1 || true
    tail -1 "$work/peak" >>"$work/peaks"
  done
  printf '%s\t%s\n' "$1" "$(sort -n "$work/peaks" | awk '{ kb[NR] = $1 } END { printf "%.2f", kb[int((NR + 1) / 2)] / 1024 }')"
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

# --- 1b. the MCP server's tool list ------------------------------------------------------------
# An agent's first two messages to `vorn mcp-server` (initialize, tools/list), answered from the
# catalog the program carries, beside `commands --json`, which writes the same catalog.
if "$vorn" mcp-server --help >/dev/null 2>&1; then
  printf '%s\n' '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}}' \
    '{"jsonrpc":"2.0","method":"notifications/initialized"}' '{"jsonrpc":"2.0","id":2,"method":"tools/list"}' >"$work/mcp-list.jsonl"
  mcp=("$vorn commands --json" "$vorn mcp-server <$work/mcp-list.jsonl")
  runs_before=$runs
  runs=$(( runs * 5 ))
  rounds=5
  bench "$work/mcp.json" "${mcp[@]}"
  rounds=1
  runs=$runs_before
  : >"$work/mcp.peaks"
  for c in "${mcp[@]}"; do peak "$c" "$c" >>"$work/mcp.peaks"; done
  report "MCP tools/list (reference: vorn commands --json)" "$work/mcp.json" "$work/mcp.peaks"
else
  echo "(skipped: vorn mcp-server is not available)"
fi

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

# --- 3. six shapes of large answer -----------------------------------------------------------
# The bench server hands every client the same bytes (a media type nobody compresses) over a
# connection that stays open; vorn reads them as list-keys answers (list path "keys").
bench_serve "$vorn"
: >"$work/shapes.summary"
runs_before=$runs
runs=$(( runs > 5 ? 5 : runs ))
warmup=1
for shape in $(echo "$shape_list" | grep -o .); do
  "$shapes" "$shape" "$mb" >"$work/body.$shape"
  serve_body "$work/body.$shape"
  bytes=$(wc -c <"$work/body.$shape")
  url="$base/vorn/keys"
  group=("curl -s $url" "curl -s $url | jq -S ." "curl -s $url | gojq ." "curl -s $url | $reference"
         "$vorn keys list-keys -o raw" "$vorn keys list-keys -o json" "$vorn keys list-keys -o yaml"
         "$vorn keys list-keys -o table")
  # jq refuses shape f (nested past its limit): hyperfine is told not to stop at its failure.
  bench "$work/shape.$shape.json" -i "${group[@]}"
  : >"$work/shape.$shape.peaks"
  for c in "${group[@]}"; do peak "$c" "$c" >>"$work/shape.$shape.peaks"; done
  report "shape $shape: $(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }') MB (reference: curl -s)" \
    "$work/shape.$shape.json" "$work/shape.$shape.peaks" "$bytes"
  # The ratios the targets are stated in, from the same run.
  jq -r --arg s "$shape" --argjson bytes "$bytes" --rawfile peaks "$work/shape.$shape.peaks" '
    def med(a): (a | sort) as $x | ($x | length) as $n | if $n % 2 == 1 then $x[($n - 1) / 2] else ($x[$n / 2 - 1] + $x[$n / 2]) / 2 end;
    def r(x): x * 100 | round / 100;
    ($peaks | split("\n") | map(select(length > 0) | split("\t") | .[1] | tonumber)) as $pk
    | [.results[] | med(.times)] as $t
    | [$s, r($t[5] / $t[3]), r($t[1] / $t[5]), r($t[2] / $t[5]), r($t[6] / $t[5]), r($t[7] / $t[5]), r($t[5] / $t[4]),
       ([$pk[5], $pk[6], $pk[7]] | map(r(. * 1048576 / $bytes)) | map(tostring) | join(", "))] | @tsv' \
    "$work/shape.$shape.json" >>"$work/shapes.summary"
  rm -f "$work/body.$shape"
done
runs=$runs_before
echo
echo "## shapes: ratios from the runs above (wall medians)"
{
  printf 'shape\tjson/reference\tjq -S/json\tgojq/json\tyaml/json\ttable/json\tjson/raw\tpeak/body (json, yaml, table)\n'
  cat "$work/shapes.summary"
} | column -t -s $'\t'

# --- 4. --all over many pages ------------------------------------------------------------------
# Offset paging, ten tokens (about 1.2 KB) a page, from the bench server; curl fetches the same
# pages over one connection.
tokens_path=/vorn/oauth/clients/httpbin/client-1/tokens
tokens="$vorn oauth get-o-auth-client-tokens --api-id httpbin --key-name client-1"
for pages in $page_counts; do
  all=("curl -s -H 'Authorization: Bearer test-token' '$base$tokens_path?page=[0-$(( (pages - 1) * 10 )):10]'"
       "$tokens --all --max-pages $pages -o raw")
  merged=$($tokens --all --max-pages "$pages" -o raw | wc -c)
  runs_before=$runs
  runs=$(( pages >= 10000 ? (runs > 3 ? 3 : runs) : (runs > 10 ? 10 : runs) ))
  bench "$work/all.$pages.json" -N "${all[@]}"
  runs=$runs_before
  : >"$work/all.$pages.peaks"
  # The pages add a few hundred KB at most, as much as one run's resident size varies: medians of
  # runs with one fixed layout.
  PEAK_FIXED_LAYOUT=1
  for c in "${all[@]}"; do peak "$c" "$c" 7 >>"$work/all.$pages.peaks"; done
  report "--all over $pages pages, $(awk -v b="$merged" 'BEGIN { printf "%.2f", b / 1e6 }') MB merged (reference: curl over one connection; peak ×body: of the merged answer)" \
    "$work/all.$pages.json" "$work/all.$pages.peaks" "$merged"
  # What the pages add to the memory of a one-page run (the process itself, libcurl loaded).
  one=$(peak one "$tokens --all --max-pages 1 -o raw" 7 | cut -f2)
  unset PEAK_FIXED_LAYOUT
  many=$(sed -n 2p "$work/all.$pages.peaks" | cut -f2)
  awk -v one="$one" -v many="$many" -v merged="$merged" -v pages="$pages" 'BEGIN {
    printf "vorn --all peak over a one-page run: %.2f MB for %d pages, %.2f× the merged answer\n", many - one, pages, (many - one) * 1048576 / merged }'
done

#!/usr/bin/env bash
# The invocation matrix: runs every case of cases.txt against the built vorn and a private
# vorn-gateway, and compares each case's standard output, standard error and exit status with
# expected/<case>.txt (one file per case, so changes by several people rarely meet).
#
#   tests/matrix/run.sh --vorn BIN --gateway BIN [--update] [CASE...]
#
# --update writes the expected files from what the programs do now (and, when no CASE is named,
# removes the files of cases that are gone). Use it when a change alters output on purpose, then
# read `git diff tests/matrix/expected` before committing: every changed line should be one you
# meant. Without --update, a case that differs prints a unified diff and the run fails.
#
# Each case is one line of cases.txt: a name, then a bash command line in which `vorn` runs the
# binary with a clean environment, a fresh home (also the working directory) and a fresh copy of
# a configuration logged in to the gateway at $GW. Helpers: `control METHOD WHAT [JSON]` calls
# the gateway's test controls; `logout_all` empties the configuration. The gateway is reset before
# every case, so cases do not depend on each other or on their order.
#
# Masked in outputs, because they change from run to run and nothing else does:
#   the gateway's port          127.0.0.1:<port>          -> 127.0.0.1:PORT
#   the run's temporary folder  /tmp/vorn-matrix-XXXXXX   -> $WORK
#   the build's commit and time (<40 hex>[+dirty], <RFC 3339 time>) -> (COMMIT, DATE)
#   a request's duration in the debug trace  < 200 OK (1.2ms) -> < 200 OK (TIME)
#   curl's time to a refused connection      after 0 ms        -> after N ms
#   key ids and hashes the gateway makes     default<24 hex>, "key_hash": "<16 hex>" -> defaultKEYID, KEYHASH
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
vorn_bin= gateway_bin= update=0
selected=()
while (($#)); do
  case "$1" in
    --vorn) vorn_bin=$2; shift 2 ;;
    --gateway) gateway_bin=$2; shift 2 ;;
    --update) update=1; shift ;;
    -h|--help) sed -n '2,22p' "$0"; exit 0 ;;
    -*) echo "unknown option: $1" >&2; exit 2 ;;
    *) selected+=("$1"); shift ;;
  esac
done
[ -x "$vorn_bin" ] && [ -x "$gateway_bin" ] || { echo "usage: run.sh --vorn BIN --gateway BIN [--update] [CASE...]" >&2; exit 2; }
vorn_bin=$(cd "$(dirname "$vorn_bin")" && pwd)/$(basename "$vorn_bin")
command -v curl >/dev/null || { echo "run.sh needs curl" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-matrix-XXXXXX")
gateway_pid=
cleanup() {
  [ -n "$gateway_pid" ] && kill "$gateway_pid" 2>/dev/null && wait "$gateway_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$gateway_bin" --port 0 >"$work/gateway.out" 2>&1 &
gateway_pid=$!
for _ in $(seq 100); do grep -q listening "$work/gateway.out" 2>/dev/null && break; sleep 0.05; done
port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/gateway.out" | head -1)
[ -n "$port" ] || { echo "the gateway did not start:" >&2; cat "$work/gateway.out" >&2; exit 1; }
GW="http://127.0.0.1:$port"

# A clean environment for vorn: only what it is given here, plus the sanitizers' settings.
vorn() {
  local keep=()
  local name
  for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [ -n "${!name:-}" ] && keep+=("$name=${!name}")
  done
  env -i PATH=/usr/bin:/bin HOME="$HOME_DIR" VORN_CONFIG_DIR="$CONFIG" "${keep[@]}" "${VORN_EXTRA_ENV[@]}" \
    "$vorn_bin" "$@"
}
control() {  # control METHOD WHAT [JSON]
  curl -s -o /dev/null -X "$1" -H 'Content-Type: application/json' ${3:+--data-binary "$3"} "$GW/__control/$2"
}
logout_all() { rm -rf "$CONFIG"; mkdir -p "$CONFIG"; }

# The logged-in configuration every case starts from.
mkdir -p "$work/template" "$work/home"
CONFIG="$work/template" HOME_DIR="$work/home" VORN_EXTRA_ENV=()
if ! echo test-token | vorn auth login --hostname "$GW" --with-token >"$work/login.out" 2>&1; then
  echo "login failed:" >&2; cat "$work/login.out" >&2; exit 1
fi

mask() {
  sed -E -e "s|127\.0\.0\.1:$port|127.0.0.1:PORT|g" -e "s|$work|\$WORK|g" \
      -e 's/\([0-9a-f]{40}(\+dirty)?, [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]+Z\)/(COMMIT, DATE)/g' \
      -e 's/^(< [0-9]{3} .*) \([0-9.]+(ns|us|µs|ms|s)\)$/\1 (TIME)/' \
      -e 's/(failed to connect to .* after )[0-9]+ ms/\1N ms/' \
      -e 's/default[0-9a-f]{24}/defaultKEYID/g' -e 's/("key_hash": *")[0-9a-f]{16}"/\1KEYHASH"/g' "$1"
}

# One case's record: the command line, then each stream exactly, then the exit status. A stream
# that does not end in a newline is marked, so the record keeps its last byte.
record() {  # record NAME LINE OUT ERR STATUS
  printf '$ %s\n' "$2"
  local stream
  for stream in stdout stderr; do
    local file=$3; [ "$stream" = stderr ] && file=$4
    printf -- '--- %s\n' "$stream"
    if [ -s "$file" ]; then
      mask "$file"
      [ "$(tail -c1 "$file" | od -An -c | tr -d ' ')" = '\n' ] || printf '\n--- (no newline at the end)\n'
    fi
  done
  printf -- '--- exit %s\n' "$5"
}

declare -A seen=()
ran=0 failed=()
while IFS= read -r raw || [ -n "$raw" ]; do
  case "$raw" in ''|'#'*) continue ;; esac
  name=${raw%%[[:space:]]*}
  line=${raw#"$name"}
  line=${line#"${line%%[![:space:]]*}"}
  [ -n "${seen[$name]:-}" ] && { echo "case $name is listed twice" >&2; exit 2; }
  seen[$name]=1
  if ((${#selected[@]})) && [[ ! " ${selected[*]} " == *" $name "* ]]; then continue; fi

  control POST reset
  rm -rf "$work/case"
  mkdir -p "$work/case/home"
  cp -a "$work/template" "$work/case/config"
  (
    CONFIG="$work/case/config" HOME_DIR="$work/case/home" VORN_EXTRA_ENV=()
    cd "$HOME_DIR" || exit 125
    eval "$line"
  ) </dev/null >"$work/out" 2>"$work/err"
  status=$?
  record "$name" "$line" "$work/out" "$work/err" "$status" >"$work/actual"
  ran=$((ran + 1))
  expected="$here/expected/$name.txt"
  if ((update)); then
    cmp -s "$work/actual" "$expected" 2>/dev/null || { cp "$work/actual" "$expected"; echo "wrote $name"; }
  elif ! cmp -s "$work/actual" "$expected" 2>/dev/null; then
    failed+=("$name")
    echo "=== $name differs (expected ${expected#"$here/"}, got -):"
    diff -u "$expected" "$work/actual" 2>&1 | head -60
  fi
done <"$here/cases.txt"

if ((update)) && ((${#selected[@]} == 0)); then
  for file in "$here"/expected/*.txt; do
    [ -e "$file" ] || continue
    base=$(basename "$file" .txt)
    [ -n "${seen[$base]:-}" ] || { rm "$file"; echo "removed $base"; }
  done
fi
((ran)) || { echo "no case ran" >&2; exit 2; }
if ((${#failed[@]})); then
  echo "${#failed[@]} of $ran cases differ: ${failed[*]}"
  echo "if the change is meant, regenerate with: tests/matrix/run.sh --vorn BIN --gateway BIN --update"
  exit 1
fi
((update)) && echo "$ran cases recorded" || echo "$ran cases as expected"

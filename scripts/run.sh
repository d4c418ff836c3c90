#!/usr/bin/env bash
# Installs the dependencies, builds vorn, and gives a short guided tour against vorn-gateway, the
# in-memory stand-in of the API, on a free local port. Nothing outside a temporary folder is touched:
# the credential goes to a private config folder that is removed at the end, with the gateway stopped.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# The tour needs only the program and the stand-in gateway; the tests are built by test.sh.
"$root/scripts/build.sh" vorn vorn-gateway

vorn_bin="$root/build/app/vorn"
gateway_bin="$root/build/gateway/vorn-gateway"
for bin in "$vorn_bin" "$gateway_bin"; do
  [ -x "$bin" ] || { echo "run.sh: $bin was not built" >&2; exit 1; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/vorn-tour.XXXXXX")
gateway_pid=""
cleanup() {
  if [ -n "$gateway_pid" ]; then
    kill "$gateway_pid" 2>/dev/null || true
    wait "$gateway_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The stored credential lives here for the tour only; the real ~/.config/vorn is never read or written.
export VORN_CONFIG_DIR="$tmp/config"
unset VORN_HOST

# Narration, and each command shown before it runs, as a person would type it.
say() { printf '\n'; printf '# %s\n' "$@"; }
show() {
  local text="\$" arg
  for arg in "$@"; do
    if [[ "$arg" =~ ^[A-Za-z0-9_./:=@%+,-]+$ ]]; then text+=" $arg"; else text+=" '$arg'"; fi
  done
  printf '%s\n' "$text"
}
vorn() { "$vorn_bin" "$@"; }
run() { show vorn "$@"; vorn "$@"; }

# --port 0 lets the gateway pick a free port; its first line says which.
"$gateway_bin" --port 0 --token test-token >"$tmp/gateway.out" 2>"$tmp/gateway.err" &
gateway_pid=$!
line=""
for _ in $(seq 1 100); do
  if IFS= read -r line <"$tmp/gateway.out"; then break; fi  # only a whole line counts
  line=""
  kill -0 "$gateway_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ "$line" != "listening on 127.0.0.1:"* ]]; then
  echo "run.sh: vorn-gateway did not start: ${line:-no output} $(cat "$tmp/gateway.err")" >&2
  exit 1
fi
host="http://127.0.0.1:${line##*:}"

say "vorn-gateway, a local stand-in of the Vorn Gateway API, is $line."
say "Store a credential for it. The token is read from standard input, so it never shows in the process list."
printf '$ echo test-token | vorn auth login --hostname %s --with-token\n' "$host"
echo test-token | vorn auth login --hostname "$host" --with-token

say "With one host stored, every command uses it; no --hostname needed."
run auth status

say "Every API operation is a command. List the keys:"
run keys list-keys

say "Create a key. Each --set writes one member of the JSON body: rate=100 becomes the number 100," \
  "meta_data.owner=you a member of a nested object."
show vorn keys create-key --set alias=tour --set rate=100 --set per=60 --set meta_data.owner=you --set allowance=100 -o yaml
created=$(vorn keys create-key --set alias=tour --set rate=100 --set per=60 --set meta_data.owner=you --set allowance=100 -o yaml)
printf '%s\n' "$created"
key=$(printf '%s\n' "$created" | sed -n 's/^key: //p')
[ -n "$key" ] || { echo "run.sh: no key id in the answer" >&2; exit 1; }

say "Show the new key ($key) as JSON:"
run keys get-key --key-id "$key" -o json

say "The same key as YAML:"
run keys get-key --key-id "$key" -o yaml

say "The default format is a table. A single key holds no list of records, so it falls back to JSON;" \
  "a list of records, such as the policies, shows as a table:"
run keys get-key --key-id "$key"
run policies list-policies

say "Errors go to standard error, and the exit status tells what kind: 3 is an error answer from the API."
status=0
run keys get-key --key-id no-such-key || status=$?
echo "exit status: $status"

say "With -o json the error is a JSON envelope that scripts and agents can parse:"
status=0
run keys get-key --key-id no-such-key -o json || status=$?
echo "exit status: $status"

say "--dry-run prints the request vorn would send, with the credential masked. Nothing is sent:"
run keys get-key --key-id "$key" --dry-run

say "--all fetches every page of a paged list and prints them as one. Here 25 tokens come in pages of 10:"
run oauth get-o-auth-client-tokens --api-id httpbin --key-name client-1 --all

say "--wait follows a long-running operation. The purge answers 202 Accepted, and vorn polls until it is done:"
run oauth purge-lapsed-o-auth-tokens --scope lapsed --wait -o json

say "Agents find commands by intent, ranked, and read one command's exact contract:"
run search "rotate key" --limit 3
run commands show keys get-key --json

say "Done. The gateway stops and the temporary config folder is removed now."

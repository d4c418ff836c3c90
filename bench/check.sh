#!/usr/bin/env bash
# Proves that output bytes stay the same: every format of every benchmark shape (and of a few small
# bodies at the edges of the rules), as checksums, and that the simdjson reference writes exactly
# vorn's `-o json` bytes on every shape.
#
#   bench/check.sh --save DIR [--vorn PATH]      record the checksums of a vorn (before a change)
#   bench/check.sh --compare DIR [--vorn PATH]   fail unless this vorn gives the recorded bytes
#   bench/check.sh                               only vorn against the reference
# Options: --mb MB (size of each shape, default 35), --build DIR (default build/).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
mb=35
mode=
dir=
vorn=
while (($#)); do
  case "$1" in
    --save|--compare) mode=${1#--}; dir=$2; shift 2 ;;
    --vorn) vorn=$2; shift 2 ;;
    --mb) mb=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
# shellcheck source=bench/common.sh
. "$root/bench/common.sh"
targets=(bench_shapes json_reference bench_serve)
[ -n "$vorn" ] || { vorn="$build/app/vorn"; targets+=(vorn); }
bench_build "${targets[@]}"

work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-check-XXXXXX")
trap bench_cleanup EXIT
bench_serve "$vorn"

# Small bodies at the edges: repeated keys, a wrapped list beside other members, invalid UTF-8,
# unpaired surrogates, data after the document, nesting past the limit, scalars, empty containers.
edges="$work/edges"
mkdir -p "$edges"
printf '{"keys":[{"b":1,"a":2,"b":3},{"z":{"y":1,"y":[2]}}],"pages":1,"a":"x"}' >"$edges/duplicates"
printf '{"keys":[{"key_id":"k\xff1","alias":"\xc3\x28"},{"key_id":"\\ud800 \\udc00"}]}' >"$edges/utf8"
printf '{"keys":[1,2]} {"keys":[3]}' >"$edges/trailing"
printf '[{"a":1}] x' >"$edges/trailing-array"
printf '{"keys":[]}' >"$edges/empty-list"
printf '{"keys":[1,"two",null,[3]],"next":{"keys":[{"id":1}]}}' >"$edges/scalars"
printf '{"keys":{"items":[{"name":"n"}]},"items":[{"id":2}]}' >"$edges/items"
printf '{"big":[1.0,1e23,0.5,-0.0,1e-7,123456789012345678901234]}' >"$edges/numbers"
printf '"just a string"' >"$edges/string"
printf 'pong' >"$edges/text"
awk 'BEGIN { s = "{\"keys\":"; for (i = 0; i < 10001; i++) s = s "["; for (i = 0; i < 10001; i++) s = s "]"; printf "%s}", s }' >"$edges/too-deep"
awk 'BEGIN { s = "{\"keys\":"; for (i = 0; i < 9998; i++) s = s "["; for (i = 0; i < 9998; i++) s = s "]"; printf "%s}", s }' >"$edges/deep"

sums="$work/sums"
: >"$sums"
failed=0
for shape in a b c d e f; do
  "$shapes" "$shape" "$mb" >"$work/body"
  serve_body "$work/body"
  for format in json yaml table raw; do
    printf '%s\t%s\t%s\n' "$shape" "$format" "$("$vorn" keys list-keys -o "$format" | sha256sum | cut -d' ' -f1)" >>"$sums"
  done
  ref=$("$reference" "$work/body" | sha256sum | cut -d' ' -f1)
  json=$(awk -v s="$shape" '$1 == s && $2 == "json" { print $3 }' "$sums")
  if [ "$ref" = "$json" ]; then echo "shape $shape: the reference writes vorn's -o json bytes"
  else echo "shape $shape: the reference and vorn -o json differ" >&2; failed=1; fi
done
for edge in "$edges"/*; do
  serve_body "$edge"
  for format in json yaml table raw; do
    printf '%s\t%s\t%s\n' "$(basename "$edge")" "$format" "$("$vorn" keys list-keys -o "$format" 2>&1 | sha256sum | cut -d' ' -f1)" >>"$sums"
  done
done

case "$mode" in
  save) mkdir -p "$dir"; cp "$sums" "$dir/sums"; echo "saved $(wc -l <"$sums") checksums in $dir/sums" ;;
  compare)
    if diff <(sort "$dir/sums") <(sort "$sums") >"$work/diff"; then
      echo "every format of every shape and edge: the same bytes as recorded ($(wc -l <"$sums") outputs)"
    else
      echo "outputs differ from those recorded (< recorded, > now):" >&2; cat "$work/diff" >&2; failed=1
    fi ;;
esac
exit "$failed"

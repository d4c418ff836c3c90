#!/usr/bin/env bash
# Installs the MCP client the end-to-end test drives (the exact versions of package-lock.json, with
# npm ci) into DEST, unless DEST holds that install already.
#   install.sh DEST
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dest=${1:?usage: install.sh DEST}
stamp=$dest/node_modules/.vorn-installed-lock
if [ -f "$stamp" ] && cmp -s "$here/package-lock.json" "$stamp"; then exit 0; fi
mkdir -p "$dest"
cp "$here/package.json" "$here/package-lock.json" "$dest/"
(cd "$dest" && npm ci --no-audit --no-fund --loglevel=error)
cp "$here/package-lock.json" "$stamp"

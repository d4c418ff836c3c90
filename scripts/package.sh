#!/usr/bin/env bash
# Builds the Debian package build/package/vorn_<version>_<arch>.deb: installs the dependencies,
# builds vorn with its manual pages and completion scripts into build/ (reusing what is already
# built there), then lets cpack assemble the package from that tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
dir="$root/build"
cmake -S "$root" -B "$dir" -G Ninja -DVORN_WERROR=ON >/dev/null
cmake --build "$dir" -j"$(nproc)" --target vorn vorn_man_pages vorn_completions
out="$dir/package"
(cd "$dir" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
ls "$out"/vorn_*.deb

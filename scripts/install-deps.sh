#!/usr/bin/env bash
# Installs everything vorn needs to build and test, from Debian's packages. Safe to run again.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git lld
  libcurl4-openssl-dev rapidjson-dev libyaml-dev libyaml-cpp-dev libfmt-dev libssl-dev libarchive-dev libjq-dev
  libcpp-httplib-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
  # bench/ (built only when asked for): the simdjson reference program
  libsimdjson-dev
  openssl bash curl
  # the Debian package (cpack, dpkg-shlibdeps) and its tests (lintian, man with groff, bash's and
  # fish's own completion)
  dpkg-dev file lintian man-db groff-base bash-completion fish
  # the OS keyring (libsecret, loaded on first use) and its tests' private Secret Service
  libsecret-1-dev gnome-keyring dbus-bin dbus-daemon libsecret-tools
  # the skill installer's tests kill an install at chosen system calls
  strace
  # the MCP server's test drives it with the MCP TypeScript SDK client (tests/mcp/client)
  nodejs
)
# Debian's nodejs comes without npm; a nodejs that brings its own npm (and conflicts with Debian's)
# needs none.
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  sudo_cmd=(); [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  # Wait for another apt run (a second build started at the same time) instead of failing.
  lock=(-o DPkg::Lock::Timeout=600)
  "${sudo_cmd[@]}" apt-get "${lock[@]}" update -qq >/dev/null
  "${sudo_cmd[@]}" apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

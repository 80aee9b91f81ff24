#!/usr/bin/env bash
# Installs the Debian packages the game builds, tests and runs with.
# Idempotent: packages already present are left alone; nothing is
# downloaded when everything is there.
set -euo pipefail

packages=(
  # toolchain
  cmake g++ ninja-build pkg-config make clang libclang-rt-14-dev
  # engine, physics, network, stores, HTTP, data
  libbullet-dev libenet-dev libsqlite3-dev libsodium-dev libcurl4-openssl-dev
  libcli11-dev nlohmann-json3-dev
  # replays: compressed match recordings
  libzstd-dev
  # room server fleets: the shared directory (the client library, and the
  # server the fleet tests and `make fleet` start)
  libhiredis-dev redis-server
  # client: window, GL, UI, fonts, screenshots
  libsdl2-dev libepoxy-dev libimgui-dev libstb-dev libfreetype-dev libfontconfig-dev
  fonts-noto-cjk fonts-wqy-microhei
  # tests and benchmarks (the network fault suite needs no package: its
  # namespaces come from the kernel, its bad link from the test's own relay)
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth libgl1-mesa-dri
  # packaging: cpack's .deb takes its dependencies from dpkg-shlibdeps
  dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages are installed"
  exit 0
fi

echo "setup: installing ${#missing[@]} missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "setup: not root and no sudo; install these packages by hand: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
# A fresh machine has empty package lists: update before installing.
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
echo "setup: done"

#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test the monitor.
# Quick when everything is already there.
set -euo pipefail
PKGS=(
  cmake g++ make pkg-config
  libwxgtk3.2-dev
  cyclonedds-dev cyclonedds-tools
  libyaml-cpp-dev libmbedtls-dev
  libgtest-dev libgmock-dev
  xvfb xauth x11-utils imagemagick
  libglib2.0-dev libglib2.0-dev-bin librsvg2-bin icoutils
  iproute2 util-linux
  clang libclang-rt-14-dev
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

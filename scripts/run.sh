#!/usr/bin/env bash
# Installs what the build needs, builds the monitor and starts it from the
# repository root, so that the loopback monitor_vaduzedi.yaml is used.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ -x build/gui/vaduzedi-monitor ]; then
  exec build/gui/vaduzedi-monitor "$@"
fi
echo "The monitor window is not built yet; starting the sample publisher instead (Ctrl-C stops it)."
exec env VADUZEDI_CONFIG="$PWD/monitor_vaduzedi.yaml" build/vaduzedi/vaduzedi-sample-publisher "$@"

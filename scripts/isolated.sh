#!/usr/bin/env bash
# isolated.sh COMMAND [ARGS...]: runs COMMAND in a private network namespace
# in which only the loopback interface exists and is up, so no DDS packet can
# leave the machine. Needs root (or an unprivileged user namespace).
set -euo pipefail
if [ "${VADUZEDI_ISOLATED:-}" = 1 ]; then
  exec "$@"
fi
if [ "$(id -u)" -eq 0 ]; then
  exec unshare -n env VADUZEDI_ISOLATED=1 bash -c 'ip link set lo up && exec "$@"' isolated "$@"
else
  exec unshare -rn env VADUZEDI_ISOLATED=1 bash -c 'ip link set lo up && exec "$@"' isolated "$@"
fi

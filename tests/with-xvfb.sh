#!/bin/bash
# with-xvfb.sh COMMAND [ARGS...]: runs COMMAND against a private Xvfb whose
# display number the server picks itself, so parallel tests never clash.
set -u
fifo=$(mktemp -u -t xvfb-fd.XXXXXX)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
xpid=$!
if ! read -r -t 20 disp <"$fifo"; then
  echo "Xvfb did not start" >&2
  kill $xpid 2>/dev/null
  rm -f "$fifo"
  exit 125
fi
rm -f "$fifo"
trap 'kill $xpid 2>/dev/null; wait $xpid 2>/dev/null' EXIT
DISPLAY=":$disp" "$@"

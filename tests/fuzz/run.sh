#!/usr/bin/env bash
# Runs each fuzz target for a bounded time (default 60 s) on the corpus kept
# in tests/fuzz/corpus. New inputs go to a scratch directory; the kept corpus
# is only read. Usage: tests/fuzz/run.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$1
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for name in create deserialize; do
  target="$build/tests/fuzz/fuzz_typesupport_$name"
  mkdir -p "$scratch/$name"
  echo "== fuzzing dds_TypeSupport_$name for ${seconds}s"
  (cd "$scratch" && "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
     "$scratch/$name" "$here/corpus/$name" 2>&1 | tail -n 3) || status=1
done
exit $status

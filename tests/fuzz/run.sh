#!/usr/bin/env bash
# Runs each fuzz target for a bounded time (default 60 s) on the corpus kept
# in tests/fuzz/corpus. New inputs go to a scratch directory; the kept corpus
# is only read. Usage: tests/fuzz/run.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
failed=()
# target:corpus pairs
for pair in fuzz_typesupport_create:create fuzz_typesupport_deserialize:deserialize \
            fuzz_monitoring_record:monitoring; do
  name=${pair%%:*}
  corpus=${pair##*:}
  target="$build/tests/fuzz/$name"
  mkdir -p "$scratch/$corpus"
  echo "== fuzzing $name for ${seconds}s"
  (cd "$scratch" && "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
     "$scratch/$corpus" "$here/corpus/$corpus" 2>&1 | tail -n 3) || { status=1; failed+=("$name"); }
done
# The last line names what failed, for the caller's summary.
[ ${#failed[@]} -eq 0 ] || echo "== failed: ${failed[*]}"
exit $status

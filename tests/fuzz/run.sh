#!/usr/bin/env bash
# Runs each fuzz target for a bounded time (default 60 s) on the corpus kept
# in tests/fuzz/corpus. New inputs go to a scratch directory; the kept corpus
# is only read. A target's whole output is kept in
# BUILD_DIR/tests/fuzz/artifacts/TARGET.log, and an input that crashed it
# (or leaked, timed out or ran out of memory) stays beside it, so a failure
# can be reproduced with `BUILD_DIR/tests/fuzz/TARGET INPUT`; a failure
# prints the fuzzer's report and the input's path.
# Usage: tests/fuzz/run.sh BUILD_DIR [SECONDS]
set -uo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
artifacts="$build/tests/fuzz/artifacts"
mkdir -p "$artifacts"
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
  log="$artifacts/$name.log"
  rm -f "$artifacts/$name-"*
  mkdir -p "$scratch/$corpus"
  echo "== fuzzing $name for ${seconds}s"
  if (cd "$scratch" && "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$artifacts/$name-" "$scratch/$corpus" "$here/corpus/$corpus" >"$log" 2>&1); then
    tail -n 3 "$log"
  else
    status=1
    failed+=("$name")
    # The report without the fuzzer's progress lines.
    grep -v -E '^#[0-9]+' "$log"
    for input in "$artifacts/$name-"*; do
      [ -e "$input" ] && echo "== $name: the failing input is kept at $input"
    done
    echo "== $name: its whole output is in $log"
  fi
done
# The last line names what failed, for the caller's summary.
[ ${#failed[@]} -eq 0 ] || echo "== failed: ${failed[*]}"
exit $status

#!/usr/bin/env bash
# Installs what the build needs, builds everything, and runs every test:
# the normal build; under ThreadSanitizer the middleware layer's, the
# engine's and the window's tests that run more than one thread (the
# single-threaded widget suites are left out of that build); and every test
# (the window's included) under AddressSanitizer+UndefinedBehaviorSanitizer.
# All tests run inside a private network namespace with only loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
configure() { # dir args...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

configure build
configure build-tsan -DVADUZEDI_BUILD_BENCH=OFF -DVADUZEDI_SANITIZE=thread
configure build-asan -DVADUZEDI_BUILD_BENCH=OFF -DVADUZEDI_SANITIZE=address

for dir in build build-tsan build-asan; do
  echo "== building $dir"
  cmake --build "$dir" -j "$jobs"
done

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp"
export ASAN_OPTIONS="detect_leaks=1 abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"

# The decoding of network input under libFuzzer (clang), 60 seconds per target.
cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVADUZEDI_BUILD_GUI=OFF -DVADUZEDI_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_typesupport_create fuzz_typesupport_deserialize fuzz_monitoring_record
status=0
summary=()
# stage, then "passed" or "failed" and what failed
record() { summary+=("$1: $2${3:+: $3}"); }

echo "== fuzzing"
fuzzlog=$(mktemp)
if tests/fuzz/run.sh build-fuzz 60 2>&1 | tee "$fuzzlog"; then
  record "fuzzing" passed
else
  status=1
  record "fuzzing" failed "$(sed -n 's/^== failed: //p' "$fuzzlog")"
fi
rm -f "$fuzzlog"

for dir in build-tsan build-asan build; do
  case $dir in
    build-tsan) stage="tests under ThreadSanitizer ($dir)" ;;
    build-asan) stage="tests under AddressSanitizer+UBSan ($dir)" ;;
    *) stage="tests of the normal build ($dir)" ;;
  esac
  echo "== testing $dir"
  failedlog="$dir/Testing/Temporary/LastTestsFailed.log"
  rm -f "$failedlog"
  if scripts/isolated.sh ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300; then
    record "$stage" passed
  else
    status=1
    names=""
    [ -f "$failedlog" ] && names=$(cut -d: -f2- "$failedlog" | tr '\n' ' ')
    record "$stage" failed "${names:-see its output above}"
  fi
done

# One line per stage at the very end, so that a run's last lines tell
# which stage and which tests failed.
echo "== summary"
for line in "${summary[@]}"; do echo "$line"; done
exit $status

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
echo "== fuzzing"
tests/fuzz/run.sh build-fuzz 60 || status=1
for dir in build-tsan build-asan build; do
  echo "== testing $dir"
  scripts/isolated.sh ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300 || status=1
done
exit $status

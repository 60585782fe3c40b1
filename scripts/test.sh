#!/usr/bin/env bash
# Installs what the build needs, builds everything, and runs every test:
# the normal build; under ThreadSanitizer the middleware layer's, the
# engine's and the window's tests that run more than one thread (the
# single-threaded widget suites are left out of that build); and every test
# (the window's included) under AddressSanitizer+UndefinedBehaviorSanitizer.
# All tests run inside a private network namespace with only loopback.
# However the run ends, its last lines are a summary with one line per
# stage, and the exit status is 0 only when every stage passed.
set -uo pipefail
cd "$(dirname "$0")/.."

status=0
summary=()
# stage, then "passed", "failed" or "not run", and what failed or why
record() {
  summary+=("$1: $2${3:+: $3}")
  [ "$2" = passed ] || status=1
}
finish() {
  echo "== summary"
  for line in "${summary[@]}"; do echo "$line"; done
  exit $status
}

if bash scripts/install-deps.sh; then
  record "installing packages" passed
else
  record "installing packages" failed
  finish
fi

jobs=$(nproc)
# build DIR [CONFIGURE-ARGS...] [-- BUILD-ARGS...]: configures and builds
# one tree; records how that went.
build() {
  local dir=$1; shift
  local configure=() building=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do configure+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  building=("$@")
  echo "== building $dir"
  if ! cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure[@]}" >/dev/null; then
    record "build of $dir" failed "configure"
    return 1
  fi
  if ! cmake --build "$dir" -j "$jobs" "${building[@]}"; then
    record "build of $dir" failed "compile"
    return 1
  fi
  record "build of $dir" passed
}

built=()
build build && built+=(build)
build build-tsan -DVADUZEDI_BUILD_BENCH=OFF -DVADUZEDI_SANITIZE=thread && built+=(build-tsan)
build build-asan -DVADUZEDI_BUILD_BENCH=OFF -DVADUZEDI_SANITIZE=address && built+=(build-asan)

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp"
export ASAN_OPTIONS="detect_leaks=1 abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"

# The decoding of network input under libFuzzer (clang), 60 seconds per target.
if build build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVADUZEDI_BUILD_GUI=OFF \
     -DVADUZEDI_BUILD_BENCH=OFF -- --target fuzz_typesupport_create fuzz_typesupport_deserialize fuzz_monitoring_record; then
  echo "== fuzzing"
  fuzzlog=$(mktemp)
  if tests/fuzz/run.sh build-fuzz 60 2>&1 | tee "$fuzzlog"; then
    record "fuzzing" passed
  else
    record "fuzzing" failed "$(sed -n 's/^== failed: //p' "$fuzzlog")"
  fi
  rm -f "$fuzzlog"
else
  record "fuzzing" "not run" "its build failed"
fi

for dir in build-tsan build-asan build; do
  case $dir in
    build-tsan) stage="tests under ThreadSanitizer ($dir)" ;;
    build-asan) stage="tests under AddressSanitizer+UBSan ($dir)" ;;
    *) stage="tests of the normal build ($dir)" ;;
  esac
  if [[ " ${built[*]} " != *" $dir "* ]]; then
    record "$stage" "not run" "its build failed"
    continue
  fi
  echo "== testing $dir"
  failedlog="$dir/Testing/Temporary/LastTestsFailed.log"
  rm -f "$failedlog"
  if scripts/isolated.sh ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300; then
    record "$stage" passed
  else
    names=""
    [ -f "$failedlog" ] && names=$(cut -d: -f2- "$failedlog" | tr '\n' ' ')
    record "$stage" failed "${names:-see its output above}"
  fi
done

finish

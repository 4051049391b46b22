#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: in the normal
# build, then in a build with AddressSanitizer (leak detection included) and
# UndefinedBehaviorSanitizer. Fails when either run fails.
# The tests run in a private network namespace with only loopback up, so
# nothing they send (Art-Net, sACN, OSC) can leave the machine.
#
#   ORVALIS_BUILD_DIR       normal build folder (default ./build)
#   ORVALIS_ASAN_BUILD_DIR  sanitizer build folder (default ./build-asan)
#   ORVALIS_SKIP_ASAN=1     leave the sanitizer build and run out (local work only)
# Arguments are passed to both ctest runs (e.g. -R cues/ or -L light).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${ORVALIS_BUILD_DIR:-$root/build}
asan_dir=${ORVALIS_ASAN_BUILD_DIR:-$root/build-asan}
skip_asan=${ORVALIS_SKIP_ASAN:-0}

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

# The sanitizer build: a folder configured without the option is switched over.
asan_built=0
if [ "$skip_asan" != 1 ]; then
  # The benchmarks are left out of it: their figures mean nothing there.
  asan_options=(-DORVALIS_ASAN=ON -DORVALIS_BUILD_BENCH=OFF)
  if [ -f "$asan_dir/CMakeCache.txt" ] && ! grep -q '^ORVALIS_BUILD_BENCH:BOOL=OFF$' "$asan_dir/CMakeCache.txt"; then
    cmake -S "$root" -B "$asan_dir" "${asan_options[@]}"
  fi
  if ORVALIS_BUILD_DIR="$asan_dir" "$root/scripts/build.sh" "${asan_options[@]}"; then
    asan_built=1
  else
    echo "[test] the sanitizer build failed" >&2
  fi
fi

if unshare -n true 2>/dev/null; then
  ns=(unshare -n)
elif unshare -rn true 2>/dev/null; then
  ns=(unshare -rn)
else
  echo "[test] cannot create a private network namespace (unshare -n): refusing to run the tests on the host network" >&2
  exit 1
fi

# Both runs in one namespace; every argument after the folders goes to ctest.
# Sanitizer reports name the failing test in ctest's output; a leak or
# undefined behaviour ends the test with an error.
run_both='
  ip link set lo up || exit 1
  build_dir=$1 asan_dir=$2 supp=$3; shift 3
  ctest_args=(--output-on-failure --parallel "$(nproc)" --timeout 600 "$@")
  status=0
  scripts=${supp%/tests/lsan.supp}/scripts
  crashes=""
  echo "[test] normal build: $build_dir"
  if ! (cd "$build_dir" && ctest "${ctest_args[@]}"); then
    status=1
    crashes+="$("$scripts/crash-summary.sh" "$build_dir/Testing/Temporary/LastTest.log" || true)
"
  fi
  run_asan() {
    (cd "$asan_dir" &&
      ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
      LSAN_OPTIONS="suppressions=$supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
      UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}" \
      ctest "${ctest_args[@]}" "$@")
  }
  if [ -n "$asan_dir" ]; then
    echo "[test] AddressSanitizer and UndefinedBehaviorSanitizer build: $asan_dir"
    if ! run_asan; then
      # The tracer of LeakSanitizer itself sometimes crashes as a test exits; tests
      # that failed only so run once more. Any other failure stands.
      if "$scripts/lsan-tracer-only.sh" "$asan_dir/Testing/Temporary/LastTest.log"; then
        echo "[test] LeakSanitizer itself failed at a test exit: those tests run once more"
        run_asan --rerun-failed || status=1
      else
        status=1
      fi
      [ $status = 0 ] || crashes+="$("$scripts/crash-summary.sh" "$asan_dir/Testing/Temporary/LastTest.log" || true)
"
    fi
  fi
  # Last, so that the end of a long log still shows where a test crashed.
  [ -z "${crashes//[$IFS]/}" ] || printf "%s" "$crashes"
  exit $status
'
asan_arg=""
[ "$asan_built" = 1 ] && asan_arg=$asan_dir
status=0
"${ns[@]}" bash -c "$run_both" bash "$build_dir" "$asan_arg" "$root/tests/lsan.supp" "$@" || status=1
if [ "$skip_asan" != 1 ] && [ "$asan_built" != 1 ]; then
  status=1
fi
if [ "$skip_asan" = 1 ]; then
  echo "[test] ORVALIS_SKIP_ASAN=1: the sanitizer run was left out"
fi
exit $status

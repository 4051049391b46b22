#!/usr/bin/env bash
# Fuzzes the show loaders: builds the libFuzzer program tests/fuzz/fuzz_showload.cpp
# with clang, AddressSanitizer and UndefinedBehaviorSanitizer in its own build
# folder, then runs it on a corpus seeded from tests/fuzz/regressions/.
# Run by hand; CI never runs it.
#
#   ./scripts/fuzz.sh [seconds] [libFuzzer options...]     (default 300 s)
#   ./scripts/fuzz.sh FILE...                               (replays inputs once)
#
#   ORVALIS_FUZZ_BUILD_DIR  build folder (default ./build-fuzz)
#   ORVALIS_FUZZ_JOBS       parallel fuzzing processes (default 1)
#   ORVALIS_FUZZ_VERBOSE=1  keep the program's log lines
# New inputs collect in <build>/corpus, crashes in <build>/crashes/. Put a
# crash input, made small (libFuzzer's -minimize_crash=1), into
# tests/fuzz/regressions/ once it is fixed: the replay test keeps it fixed.
#
# The fuzzer runs with no network and sees no serial port (private network
# and mount namespaces), so no show it makes up reaches a device.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${ORVALIS_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=300
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi

if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null; then
  echo "[fuzz] clang and clang++ are needed (apt-get install clang)" >&2
  exit 1
fi

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
if [ ! -f "$build_dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVALIS_FUZZ=ON -DORVALIS_BUILD_BENCH=OFF
fi
find "$build_dir" -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build "$build_dir" --target fuzz_showload --parallel "$(nproc)"

# Settings the loaders write stay in the build folder.
home="$build_dir/fuzz-home"
mkdir -p "$build_dir/corpus" "$build_dir/crashes" "$home/config" "$home/data" "$home/cache" "$home/runtime"
chmod 700 "$home/runtime"

if unshare -nm true 2>/dev/null; then
  ns=(unshare -nm)
elif unshare -rnm true 2>/dev/null; then
  ns=(unshare -rnm)
else
  echo "[fuzz] cannot create private network and mount namespaces (unshare -nm): refusing to fuzz" >&2
  exit 1
fi

jobs=${ORVALIS_FUZZ_JOBS:-1}
if [ $# -gt 0 ] && [ -f "$1" ]; then
  # Replay: the files only, each once.
  fuzz_args=(-timeout=120 -rss_limit_mb=6144)
  inputs=()
  for file in "$@"; do inputs+=("$(cd "$(dirname "$file")" && pwd)/$(basename "$file")"); done
  set -- "${inputs[@]}"
else
  fuzz_args=(-max_total_time="$seconds" -timeout=120 -rss_limit_mb=6144 -max_len=65536
    -dict="$root/tests/fuzz/showload.dict" -artifact_prefix="$build_dir/crashes/")
  if [ "$jobs" -gt 1 ]; then
    # Every fault is kept, the run goes on.
    fuzz_args+=(-fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  set -- "$@" "$build_dir/corpus" "$root/tests/fuzz/regressions"
fi

echo "[fuzz] running $build_dir/fuzz/fuzz_showload $*"
# The serial port list comes from /sys/class/tty: an empty folder in its place.
exec "${ns[@]}" env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen \
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
  LSAN_OPTIONS="suppressions=$root/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
  bash -c 'ip link set lo up && mount -t tmpfs none /sys/class/tty && exec "$@"' bash \
  "$build_dir/fuzz/fuzz_showload" "${fuzz_args[@]}" "$@"

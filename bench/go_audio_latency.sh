#!/usr/bin/env bash
# GO to sound, end to end: a resident process presses Space in the real main
# window (Xvfb, XTest) on rows that each hold a marked clip, and notes the
# first period with sound at the program's JACK output (48 kHz, 256 frames
# unless told otherwise). It also tells each GO whose first sound was not
# the clip's start. Everything runs in a private network namespace.
# The dummy server runs without real-time priority: on a loaded machine it
# now and then misses a period of the listener or of the program, and a GO
# whose first period was missed shows as a lost start.
#
# Usage: bench/go_audio_latency.sh [build-dir [gos [fade-in-ms [period]]]]
#   build-dir   holds bench/bench_golatency (default: ./build)
#   gos         measured GOs, at most 62 (default: 60)
#   fade-in-ms  the clips' fade-in time (default: 0)
#   period      JACK frames a period (default: 256)
# Needs xvfb, jackd2, libxtst6 and iproute2 (scripts/install-deps.sh).
# Exit status: 0 when every GO was heard with its start, 1 otherwise,
# 2 on a setup error.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$(cd "${1:-$root/build}" && pwd)
gos=${2:-60}
fade_in=${3:-0}
period=${4:-256}
bench=${GO_AUDIO_LATENCY_BENCH:-$build_dir/bench/bench_golatency}

if [ ! -x "$bench" ]; then
  echo "go_audio_latency: $bench not found; build it: cmake --build $build_dir --target bench_golatency" >&2
  exit 2
fi
# shellcheck source=window_bench.sh
. "$root/bench/window_bench.sh"
need_tools go_audio_latency Xvfb jackd jack_wait ip unshare
enter_private_network GO_AUDIO_LATENCY_INSIDE "$0" "$build_dir" "$gos" "$fade_in" "$period"
start_window go_audio_latency golatency "$period" "$bench" "$fade_in"

echo "clips' fade-in: $fade_in ms; load average: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
status=0
"$bench" --probe "$gos" || status=$?
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status

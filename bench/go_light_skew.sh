#!/usr/bin/env bash
# Skew between the sound and the light of a GO, end to end: presses Space
# in the real main window (Xvfb, xdotool) on rows that hold a tone and a
# light cue, and compares the first sound at the program's JACK output with
# the first Art-Net packet (UDP 6454 on loopback) whose dimmer changed,
# apart for a new cue fading the dimmer up and for the previous cue fading
# it out.
# Everything runs in a private network namespace: nothing leaves loopback.
#
# Usage: bench/go_light_skew.sh [build-dir [gos]]
#   build-dir   holds bench/bench_goskew (default: ./build)
#   gos         measured GOs (default: 40)
# Needs xvfb, xdotool, jackd2 and iproute2 (scripts/install-deps.sh).
# Exit status: 0 when every GO was measured, 1 otherwise, 2 on a setup error.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$(cd "${1:-$root/build}" && pwd)
gos=${2:-40}
bench=$build_dir/bench/bench_goskew

if [ ! -x "$bench" ]; then
  echo "go_light_skew: $bench not found; build it: cmake --build $build_dir --target bench_goskew" >&2
  exit 2
fi
# shellcheck source=window_bench.sh
. "$root/bench/window_bench.sh"
need_tools go_light_skew Xvfb xdotool jackd jack_wait ip unshare
enter_private_network GO_LIGHT_SKEW_INSIDE "$0" "$build_dir" "$gos"
start_window go_light_skew goskew 256 "$bench"

echo "light cue fades: $(cat "$work/ready"); load average: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
status=0
"$bench" --probe "$gos" || status=$?
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status

#!/usr/bin/env bash
# Skew between the sound and the light of a GO, end to end: presses Space
# in the real main window (Xvfb, xdotool) on rows that hold a tone and a
# light cue, and compares the first sound at the program's JACK output with
# the first Art-Net packet (UDP 6454 on loopback) whose dimmer changed.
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
for tool in Xvfb xdotool jackd jack_wait ip unshare; do
  if ! command -v "$tool" >/dev/null; then
    echo "go_light_skew: $tool is not installed (scripts/install-deps.sh installs it)" >&2
    exit 2
  fi
done

if [ "${GO_LIGHT_SKEW_INSIDE:-}" != 1 ]; then
  # Root may enter a new network namespace; anyone else maps to root in
  # a user namespace first.
  flags=-n
  [ "$(id -u)" = 0 ] || flags=-rn
  GO_LIGHT_SKEW_INSIDE=1 exec unshare $flags "$0" "$build_dir" "$gos"
fi

ip link set lo up
work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_RUNTIME_DIR=$work/run DISPLAY=$display
export JACK_DEFAULT_SERVER=goskew JACK_NO_START_SERVER=1
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
jackd --no-realtime -d dummy -r 48000 -p 256 >"$work/jack.log" 2>&1 &
pids+=($!)
if ! jack_wait -w -t 10 >/dev/null 2>&1; then
  echo "go_light_skew: the JACK dummy server did not start" >&2
  cat "$work/jack.log" >&2
  exit 2
fi

"$bench" --window "$work/ready" >"$work/window.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do
  [ -s "$work/ready" ] && break
  sleep 0.1
done
if [ ! -s "$work/ready" ]; then
  echo "go_light_skew: the window did not come up" >&2
  cat "$work/window.log" >&2
  exit 2
fi

echo "light cue fade time: $(cat "$work/ready") ms; load average: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
status=0
"$bench" --probe "$gos" || status=$?
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status

#!/usr/bin/env bash
# GO to sound, end to end: a resident process presses Space in the real main
# window (Xvfb, XTest) on rows that each hold a marked clip, and notes the
# first period with sound at the program's JACK output (48 kHz, 256 frames
# unless told otherwise). It also tells each GO whose first sound was not
# the clip's start. Everything runs in a private network namespace.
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
for tool in Xvfb jackd jack_wait ip unshare; do
  if ! command -v "$tool" >/dev/null; then
    echo "go_audio_latency: $tool is not installed (scripts/install-deps.sh installs it)" >&2
    exit 2
  fi
done

if [ "${GO_AUDIO_LATENCY_INSIDE:-}" != 1 ]; then
  # Root may enter a new network namespace; anyone else maps to root in
  # a user namespace first.
  flags=-n
  [ "$(id -u)" = 0 ] || flags=-rn
  GO_AUDIO_LATENCY_INSIDE=1 exec unshare $flags "$0" "$build_dir" "$gos" "$fade_in" "$period"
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
export JACK_DEFAULT_SERVER=golatency JACK_NO_START_SERVER=1
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
jackd --no-realtime -d dummy -r 48000 -p "$period" >"$work/jack.log" 2>&1 &
pids+=($!)
if ! jack_wait -w -t 10 >/dev/null 2>&1; then
  echo "go_audio_latency: the JACK dummy server did not start" >&2
  cat "$work/jack.log" >&2
  exit 2
fi

"$bench" --window "$work/ready" "$fade_in" >"$work/window.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do
  [ -s "$work/ready" ] && break
  sleep 0.1
done
if [ ! -s "$work/ready" ]; then
  echo "go_audio_latency: the window did not come up" >&2
  cat "$work/window.log" >&2
  exit 2
fi

echo "clips' fade-in: $fade_in ms; load average: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
status=0
"$bench" --probe "$gos" || status=$?
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status

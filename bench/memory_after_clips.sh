#!/usr/bin/env bash
# Memory of the real program around a GO, seen from outside: a show of one
# scene with 20 sound clips (WAVs made with sox) and a 1080p video clip
# (ffmpeg) is the program's template; Space presses GO in its window (Xvfb,
# XTest); VmRSS is read from /proc before the GO, at its peak while the clips
# play and once they ended. Each run is a fresh process. Everything runs in a
# private network namespace with a JACK dummy server of its own.
# What it leaves out: memory given back later than the settle time. VmRSS
# counts the files the program maps too (the video back end's libraries,
# loaded at the first video clip): "stays" is split into anonymous memory
# (heaps, stacks) and mapped files.
#
# Usage: bench/memory_after_clips.sh [build-dir [runs [busy-threads]]]
#   build-dir     holds bin/orvalis and bench/bench_memoryshow (default: ./build)
#   runs          fresh processes (default: 5)
#   busy-threads  spinning shells kept busy beside the program (default: 0)
# Needs xvfb, xdotool, jackd2, sox, ffmpeg and iproute2.
# Exit status: 0 when every run pressed GO and came back within 20 MB of
# its memory before GO, 1 otherwise, 2 on a setup error.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$(cd "${1:-$root/build}" && pwd)
runs=${2:-5}
busy=${3:-0}
program=$build_dir/bin/orvalis
writer=$build_dir/bench/bench_memoryshow
sounds=20
clip_seconds=8      # the longest clip; the others are 4 to 8 s
settle_seconds=4    # VmRSS steady this long after the clips' end: the last reading
goal_kb=$((20 * 1024))

for binary in "$program" "$writer"; do
  if [ ! -x "$binary" ]; then
    echo "memory_after_clips: $binary not found; build it: cmake --build $build_dir" >&2
    exit 2
  fi
done
# shellcheck source=window_bench.sh
. "$root/bench/window_bench.sh"
need_tools memory_after_clips Xvfb xdotool jackd jack_wait sox ffmpeg ip unshare
enter_private_network MEMORY_AFTER_CLIPS_INSIDE "$0" "$build_dir" "$runs" "$busy"

ip link set lo up
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work/run JACK_DEFAULT_SERVER=orv-memory-$$ JACK_NO_START_SERVER=1
mkdir -p "$XDG_RUNTIME_DIR" "$work/media"
chmod 700 "$XDG_RUNTIME_DIR"
for display in $(seq 200 299); do
  [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] || break
done
export DISPLAY=:$display
Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 256 >"$work/jack.log" 2>&1 &
pids+=($!)
if ! jack_wait -w -t 10 >/dev/null 2>&1; then
  echo "memory_after_clips: the JACK dummy server did not start" >&2
  cat "$work/jack.log" >&2
  exit 2
fi

# The media: 44.1 kHz stereo 16-bit sounds of 4 to 8 s, and 8 s of 1080p
# H.264 at 30 fps.
soundFiles=()
for i in $(seq "$sounds"); do
  file=$work/media/sound_$i.wav
  sox -n -r 44100 -c 2 -b 16 "$file" synth $((4 + i % 5)) sine $((200 + 20 * i)) gain -12
  soundFiles+=("$file")
done
video=$work/media/video_1080p.mp4
ffmpeg -loglevel error -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=$clip_seconds" \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p "$video"

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }
# RssAnon and RssFile, kB: the program's own memory and the files it maps.
rss_parts() { awk '/^RssAnon:/ { a = $2 } /^RssFile:/ { f = $2 } END { print a + 0, f + 0 }' "/proc/$1/status"; }

busy_pids=()
for _ in $(seq "$busy"); do
  sh -c 'while :; do :; done' &
  busy_pids+=($!)
  pids+=($!)
done

echo "$(nproc) cores, $busy busy threads; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "run  before MB  peak MB  after MB  added at GO  returned  stays  (anon  files)"
befores=() peaks=() afters=() anons=() files=() status=0
for run in $(seq "$runs"); do
  export HOME=$work/home_$run XDG_CONFIG_HOME=$work/home_$run/config
  mkdir -p "$HOME" "$XDG_CONFIG_HOME"
  if ! "$writer" "$video" "${soundFiles[@]}" >"$work/writer_$run.log" 2>&1; then
    echo "memory_after_clips: the show could not be written" >&2
    cat "$work/writer_$run.log" >&2
    exit 2
  fi
  "$program" >"$work/program_$run.log" 2>&1 &
  pid=$!
  pids+=($pid)
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" --name . 2>/dev/null | head -n 1 || true)
  if [ -z "$window" ]; then
    echo "memory_after_clips: the window did not come up" >&2
    tail -n 30 "$work/program_$run.log" >&2
    exit 2
  fi
  # Settled: two readings a second apart within 1 MB, at most 20 s.
  last=0
  for _ in $(seq 20); do
    sleep 1
    now=$(rss_kb "$pid")
    [ $((now > last ? now - last : last - now)) -lt 1024 ] && break
    last=$now
  done
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep 0.5
  before=$(rss_kb "$pid")
  read -r anon_before file_before < <(rss_parts "$pid")
  xdotool key --clearmodifiers space
  peak=$before
  start=$(date +%s%N)
  end=$((start + (clip_seconds + settle_seconds) * 1000000000))
  give_up=$((start + 60 * 1000000000))
  # Past the clips' length, until VmRSS held within 1 MB for settle_seconds
  # (a machine under load may play the clips late), at most 60 s.
  stable_since=$start stable_at=$before
  while now_ns=$(date +%s%N) && [ "$now_ns" -lt "$give_up" ]; do
    now=$(rss_kb "$pid")
    [ "$now" -gt "$peak" ] && peak=$now
    if [ $((now > stable_at ? now - stable_at : stable_at - now)) -ge 1024 ]; then
      stable_since=$now_ns stable_at=$now
    elif [ "$now_ns" -ge "$end" ] && [ $((now_ns - stable_since)) -ge $((settle_seconds * 1000000000)) ]; then
      break
    fi
    sleep 0.05
  done
  after=$(rss_kb "$pid")
  read -r anon_after file_after < <(rss_parts "$pid")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [ $((peak - before)) -lt $((10 * 1024)) ]; then
    echo "memory_after_clips: run $run: no growth at GO; was GO pressed? (log: $work/program_$run.log)" >&2
    status=1
  fi
  [ $((after - before)) -le $goal_kb ] || status=1
  befores+=("$before") peaks+=("$peak") afters+=("$after")
  anons+=($((anon_after - anon_before))) files+=($((file_after - file_before)))
  awk -v r="$run" -v b="$before" -v p="$peak" -v a="$after" -v an="${anons[-1]}" -v fi="${files[-1]}" 'BEGIN {
    printf "%3d  %9.1f  %7.1f  %8.1f  %11.1f  %8.1f  %5.1f  (%4.1f  %5.1f)\n", r, b / 1024, p / 1024, a / 1024,
           (p - b) / 1024, (p - a) / 1024, (a - b) / 1024, an / 1024, fi / 1024 }'
done

# median min max of the numbers on stdin, in MB
summary() { sort -n | awk '{ v[NR] = $1 } END {
  m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "median %.1f MB (min %.1f, max %.1f)\n", m / 1024, v[1] / 1024, v[NR] / 1024 }'; }
echo "before GO:          $(printf '%s\n' "${befores[@]}" | summary)"
echo "peak:               $(printf '%s\n' "${peaks[@]}" | summary)"
echo "after the clips:    $(printf '%s\n' "${afters[@]}" | summary)"
echo "added at GO:        $(for i in "${!befores[@]}"; do echo $((peaks[i] - befores[i])); done | summary)"
echo "returned:           $(for i in "${!befores[@]}"; do echo $((peaks[i] - afters[i])); done | summary)"
echo "stays (goal <= 20): $(for i in "${!befores[@]}"; do echo $((afters[i] - befores[i])); done | summary)"
echo "  of it anonymous:  $(printf '%s\n' "${anons[@]}" | summary)"
echo "  of it files:      $(printf '%s\n' "${files[@]}" | summary)"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status

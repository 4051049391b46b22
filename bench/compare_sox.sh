#!/usr/bin/env bash
# Renders the audio bench's 64-file graph twice: with one single-threaded sox
# command and with the engine (bench_audioengine --write), checks that both
# outputs agree and compares the CPU time of the two processes.
#
# Usage: bench/compare_sox.sh [build-dir [source-dir]]
#   build-dir   holds bench/bench_audioengine (default: ./build)
#   source-dir  keeps the 64 source files between runs (default: a temporary
#               folder, removed at the end)
# Environment: BLOCK (engine block size, default 256), RUNS (timed runs of
# each, default 3).
# Exit status: 0 when the outputs agree, 1 when they do not, 2 on a setup error.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-$root/build}
bench=$build_dir/bench/bench_audioengine
block=${BLOCK:-256}
runs=${RUNS:-3}
skip=1024    # frames: past the engine's 64-frame ramp-in and the filters' settling
limit=1e-4   # RMS of the difference

if [ ! -x "$bench" ]; then
  echo "compare_sox: $bench not found; build it: cmake --build $build_dir --target bench_audioengine" >&2
  exit 2
fi
if ! command -v sox >/dev/null || ! command -v soxi >/dev/null; then
  echo "compare_sox: sox is not installed (scripts/install-deps.sh installs it)" >&2
  exit 2
fi
case $block in ''|*[!0-9]*) echo "compare_sox: BLOCK must be a number" >&2; exit 2 ;; esac
case $runs in ''|*[!0-9]*|0) echo "compare_sox: RUNS must be a positive number" >&2; exit 2 ;; esac

tmp=$(mktemp -d "${TMPDIR:-/tmp}/orv_compare_sox.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
src=${2:-$tmp/src}
mkdir -p "$src"

# The graph, as bench_audioengine builds it: source k (0..7) of track t (0..7)
# is file src<t*8+k>.wav at volume 0.1 with the matrix
# (left, right) = (cos p * L + 0.2 * R, 0.2 * L + sin p * R), p = k / 7 * pi / 2;
# track t has eight biquad bands b at 31.5 Hz * 2^b, -4 dB on even and +3 dB
# on odd bands, q 0.707, b 0 a low shelf and b 7 a high shelf with slope
# 0.707; its left side goes to output t and its right side to output t + 1
# (mod 8), at 0.8; the device output stage applies 0.98.
inputs=()
for ((n = 0; n < 64; n++)); do
  inputs+=("$(printf '%s/src%02d.wav' "$src" "$n")")
done
# 128 merged input channels (file n: 2n+1 left, 2n+2 right) to 16 track
# channels (track t: 2t+1 left, 2t+2 right). Gains below 1e-6 (the far side
# at k = 7) are left out.
read -r -a track_mix <<<"$(awk 'BEGIN {
  for (t = 0; t < 8; t++) {
    for (side = 0; side < 2; side++) {
      spec = ""
      for (k = 0; k < 8; k++) {
        n = t * 8 + k; p = k / 7 * 1.5707963
        gl = side == 0 ? 0.1 * cos(p) : 0.1 * 0.2
        gr = side == 0 ? 0.1 * 0.2 : 0.1 * sin(p)
        if (gl > 1e-6 || gl < -1e-6) spec = spec (spec == "" ? "" : ",") sprintf("%dv%.9f", 2 * n + 1, gl)
        if (gr > 1e-6 || gr < -1e-6) spec = spec (spec == "" ? "" : ",") sprintf("%dv%.9f", 2 * n + 2, gr)
      }
      printf "%s ", spec
    }
  }
}')"
# Eight bands on each of the 16 channels; sox's bass/treble take the slope
# with the s suffix, equalizer the q with the q suffix.
read -r -a bands <<<"$(awk 'BEGIN {
  for (b = 0; b < 8; b++) {
    f = 31.5 * 2 ^ b; g = b % 2 ? 3 : -4
    if (b == 0) printf "bass %g %g 0.707s ", g, f
    else if (b == 7) printf "treble %g %g 0.707s ", g, f
    else printf "equalizer %g 0.707q %g ", f, g
  }
}')"
# 16 track channels to 8 outputs.
out_mix=()
for ((o = 0; o < 8; o++)); do
  out_mix+=("$((2 * o + 1))v0.8,$((2 * ((o + 7) % 8) + 2))v0.8")
done
sox_cmd=(sox --single-threaded -D -M "${inputs[@]}" -e floating-point -b 32 "$tmp/sox.wav"
         remix -m "${track_mix[@]}" "${bands[@]}" remix -m "${out_mix[@]}" vol 0.98)
engine_cmd=("$bench" --dir "$src" --write "$tmp/engine.wav" --block "$block" --volume 0.98)

# Runs a command and sets cpu to its user + system CPU seconds; its output
# goes to $tmp/last.out and $tmp/last.err.
TIMEFORMAT='%3U %3S'
cpu=0
run_timed() {
  if ! { time "$@" >"$tmp/last.out" 2>"$tmp/last.err"; } 2>"$tmp/time"; then
    echo "compare_sox: failed: $1" >&2
    cat "$tmp/last.out" "$tmp/last.err" >&2
    exit 2
  fi
  cpu=$(awk '{ printf "%.3f", $1 + $2 }' "$tmp/time")
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# "median (min, max)" of the numbers on standard input.
spread() { sort -g | awk '{ v[NR] = $1 } END { printf "%s (min %s, max %s)", v[int((NR + 1) / 2)], v[1], v[NR] }'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
# sox warns about the fmt chunk of the extensible float WAVs libsndfile writes;
# anything else (clipping above all) is worth seeing.
sox_warnings() { grep -v 'wave header missing extended part of fmt chunk' "$1" || true; }

echo "sources: $src"
load_before=$(load)
# First run: makes the sources if needed and brings them into the page cache.
"${engine_cmd[@]}" >"$tmp/first.out"
sed 's/^/engine: /' "$tmp/first.out"

sox_times=() engine_times=()
for ((i = 0; i < runs; i++)); do
  run_timed "${sox_cmd[@]}"
  sox_times+=("$cpu")
  warnings=$(sox_warnings "$tmp/last.err")
  if [ -n "$warnings" ]; then
    echo "$warnings" | sed 's/^/sox: /'
    if grep -qi clip <<<"$warnings"; then
      echo "compare_sox: sox clipped: the comparison would be wrong" >&2
      exit 1
    fi
  fi
  run_timed "${engine_cmd[@]}"
  engine_times+=("$cpu")
done
load_after=$(load)
sox_cpu=$(printf '%s\n' "${sox_times[@]}" | median)
engine_cpu=$(printf '%s\n' "${engine_times[@]}" | median)

frames_engine=$(soxi -s "$tmp/engine.wav" 2>/dev/null)
frames_sox=$(soxi -s "$tmp/sox.wav" 2>/dev/null)
chans_sox=$(soxi -c "$tmp/sox.wav" 2>/dev/null)
if [ "$frames_engine" != "$frames_sox" ] || [ "$chans_sox" != 8 ]; then
  echo "compare_sox: the outputs differ in shape: engine $frames_engine frames, sox $frames_sox frames of $chans_sox channels" >&2
  exit 1
fi

# Difference engine - sox past the ramp-in; sox's stats give the RMS and peak
# over all channels in dB.
sox -m -v 1 "$tmp/engine.wav" -v -1 "$tmp/sox.wav" -n trim "${skip}s" stats 2>"$tmp/diff.txt"
sox "$tmp/engine.wav" -n trim "${skip}s" stats 2>"$tmp/level.txt"
db_of() { # file, "RMS" or "Pk": the overall level in dB
  awk -v what="$2" '$1 == what && $2 == "lev" && $3 == "dB" { print $4; exit }' "$1"
}
amp() { awk -v d="$1" 'BEGIN { if (d == "-inf") print 0; else printf "%.3g\n", exp(d / 20 * log(10)) }'; }
diff_rms=$(amp "$(db_of "$tmp/diff.txt" RMS)")
diff_peak=$(amp "$(db_of "$tmp/diff.txt" Pk)")
level_rms=$(amp "$(db_of "$tmp/level.txt" RMS)")
if [ -z "$diff_rms" ] || [ -z "$level_rms" ]; then
  echo "compare_sox: cannot read sox's stats:" >&2
  cat "$tmp/diff.txt" >&2
  exit 2
fi

echo
echo "graph: 64 stereo 48 kHz sources -> 8 stereo tracks x 8 biquads -> 8 outputs, 10 s, engine block $block"
echo "engine output: RMS $level_rms"
echo "difference engine - sox after the first $skip frames: RMS $diff_rms, peak $diff_peak (limit RMS $limit)"
ratio=$(awk -v e="$engine_cpu" -v s="$sox_cpu" 'BEGIN { printf "%.2f", (s > 0 ? e / s : 0) }')
at_most=$(awk -v e="$engine_cpu" -v s="$sox_cpu" 'BEGIN { print (e <= s ? "met" : "NOT met") }')
half=$(awk -v e="$engine_cpu" -v s="$sox_cpu" 'BEGIN { print (e <= s / 2 ? "met" : "NOT met") }')
echo "process CPU, user + sys, seconds, median of $runs runs (min, max), the two alternating:"
echo "  sox    $(printf '%s\n' "${sox_times[@]}" | spread)  runs: ${sox_times[*]}"
echo "  engine $(printf '%s\n' "${engine_times[@]}" | spread)  runs: ${engine_times[*]}"
echo "engine / sox = $ratio (at most sox's: $at_most; at most half of sox's: $half)"
echo "load average (1, 5, 15 min): $load_before before the runs, $load_after after"
if awk -v d="$diff_rms" -v l="$limit" 'BEGIN { exit !(d <= l) }'; then
  echo "outputs agree"
else
  echo "outputs DISAGREE" >&2
  exit 1
fi

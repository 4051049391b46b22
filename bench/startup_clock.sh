#!/usr/bin/env bash
# Start-up of the real program timed from outside it: a fresh process per
# run, its window's map and first paint as the X server sees them
# (startup_watch), with half the cores kept busy. Cases:
#   template  a fresh home: whatever template the program ships loads
#   show      a 1,000-scene x 32-track show (a clip in every second cell,
#             16,000 clips) as the user's template.orv
#   clips     the same with 6,250 scenes (100,000 clips): the cost per clip
#             beside the 16,000-clip show's (both less the empty start-up)
#   idle      the 1,000 x 32 show open (and the shipped template's window,
#             with the template case): CPU time (utime+stime) over --idle
#             seconds after the paint, the paints into the window meanwhile,
#             and the resident memory at the end
# With --peer "COMMAND", a peer's start-up (map and first paint of the
# window COMMAND opens) is timed beside the shipped template, run by run.
# Prints the median, min and max of each figure and the load average before
# and after. Run by hand, never by CI; needs the build of ./scripts/build.sh.
#
# Usage: bench/startup_clock.sh [--runs N] [--cases template,show,clips,idle]
#          [--peer "COMMAND"] [--idle SECONDS] [--busy LOOPS]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=window_bench.sh
. "$root/bench/window_bench.sh"
name=startup_clock
build_dir=${ORVALIS_BUILD_DIR:-$root/build}
arguments=("$@")

runs=9
cases=template,show,clips,idle
peer=
idle=10
busy=$(($(nproc) / 2))
usage() {
  sed -n '2,/^set -euo/p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case $1 in
    --runs) runs=$2 ;;
    --cases) cases=$2 ;;
    --peer) peer=$2 ;;
    --idle) idle=$2 ;;
    --busy) busy=$2 ;;
    *) usage ;;
  esac
  shift 2
done
[[ $runs =~ ^[1-9][0-9]*$ && $idle =~ ^[1-9][0-9]*$ && $busy =~ ^[0-9]+$ ]] || usage
has_case() { [[ ,$cases, == *,$1,* ]]; }
for c in ${cases//,/ }; do
  [[ $c =~ ^(template|show|clips|idle)$ ]] || usage
done
# The cost per clip is measured against the empty start-up and the 16,000 clips.
if has_case clips; then cases=$cases,template,show; fi

need_tools "$name" Xvfb unshare ip awk sort
watch=$build_dir/bench/startup_watch
program=$build_dir/bin/orvalis
make_show=$build_dir/bench/make_large_show
for tool in "$program" "$make_show" "$watch"; do
  if [ ! -x "$tool" ]; then
    echo "$name: $tool is missing: build first (./scripts/build.sh; startup_watch needs libxcb-damage0-dev, which scripts/install-deps.sh installs)" >&2
    exit 2
  fi
done

enter_private_network ORVALIS_STARTUP_CLOCK_NETNS bash "${BASH_SOURCE[0]}" "${arguments[@]}"

ip link set lo up
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own, free in 200-299 from a random start; Xvfb exits
# when another server took it meanwhile.
display=
for i in $(seq 0 99); do
  n=$((200 + (RANDOM + i) % 100))
  [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ] || continue
  Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  pids+=("$xvfb")
  for _ in $(seq 100); do
    [ -S "/tmp/.X11-unix/X$n" ] || ! kill -0 "$xvfb" 2>/dev/null && break
    sleep 0.1
  done
  if kill -0 "$xvfb" 2>/dev/null && [ -S "/tmp/.X11-unix/X$n" ]; then
    display=$n
    break
  fi
done
if [ -z "$display" ]; then
  echo "$name: Xvfb did not start on a display between :200 and :299" >&2
  cat "$work/xvfb.log" >&2
  exit 2
fi

# The program as a user starts it, on the null sound output, with nothing
# of this user's: a private home, configuration and data.
export DISPLAY=:$display XDG_RUNTIME_DIR=$work/run
export JACK_DEFAULT_SERVER=orvalis-ci-none JACK_NO_START_SERVER=1
unset QT_QPA_PLATFORM WAYLAND_DISPLAY XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
home=$work/home
template_dir=$home/.local/share/Orvalis/Orvalis/template

# make_show SCENES: the show file, generated once before the runs.
make_show() {
  local show=$work/show-$1/template.orv
  if [ ! -f "$show" ]; then
    mkdir -p "$work/show-$1" "$work/make-home"
    echo "generating the $1-scene x 32-track show..." >&2
    if ! HOME=$work/make-home "$make_show" "$1" 32 "$show" >"$work/make.log" 2>&1; then
      echo "$name: the show was not generated" >&2
      tail -20 "$work/make.log" >&2
      exit 1
    fi
  fi
  echo "$show"
}

# measure LABEL SHOW TIMEOUT WATCH-OPTION... -- COMMAND...: one fresh run
# (retried when the watcher came too late), its figures appended to
# $work/fig/LABEL.KEY. SHOW, unless "-", is the user's template.
mkdir -p "$work/fig"
measure() {
  local label=$1 show=$2 timeout=$3 line="" status=0 try
  shift 3
  for try in 1 2 3; do
    rm -rf "$home" && mkdir -p "$home"
    if [ "$show" != - ]; then
      mkdir -p "$template_dir"
      ln "$show" "$template_dir/template.orv" 2>/dev/null || cp "$show" "$template_dir/template.orv"
    fi
    status=0
    line=$(HOME=$home "$watch" --timeout "$timeout" "$@" 2>"$work/run.log") || status=$?
    [ "$status" = 3 ] || break
    echo "$name: $label: the watcher came too late to see the first paint; running again" >&2
  done
  if [ "$status" != 0 ]; then
    echo "$name: $label: the run failed (status $status)" >&2
    tail -20 "$work/run.log" >&2
    exit 1
  fi
  # The program says which template it loaded; an unread show is no figure.
  if [ "$show" != - ] && { ! grep -F "loadTemplate" "$work/run.log" | grep -qF "\"$template_dir/template.orv\"" ||
    grep -q "template not loaded" "$work/run.log"; }; then
    echo "$name: $label: the program did not load the show as its template" >&2
    grep -F -e "loadTemplate" -e "template not loaded" "$work/run.log" >&2 || echo "(its log does not say which template it loaded)" >&2
    exit 1
  fi
  local field
  for field in $line; do
    echo "${field#*=}" >>"$work/fig/$label.${field%%=*}"
  done
}

# figure LABEL KEY: "median min max" of a figure.
figure() {
  sort -n "$work/fig/$1.$2" | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.1f %.1f %.1f\n", m, v[1], v[NR] }'
}
median() { figure "$1" "$2" | cut -d' ' -f1; }
megabytes() { wc -c <"$1" | awk '{ printf "%.1f", $1 / 1e6 }'; }
# line TEXT LABEL KEY UNIT [GOAL]: a printed figure, with its goal met or not.
line() {
  local text=$1 label=$2 key=$3 unit=$4 goal=${5:-} m lo hi verdict=""
  read -r m lo hi <<<"$(figure "$label" "$key")"
  [ -z "$goal" ] || verdict=$(awk -v m="$m" -v g="$goal" -v u="$unit" \
    'BEGIN { printf "   goal < %s %s: %s", g, u, (m < g ? "met" : "MISSED") }')
  printf "%-48s median %8.1f %-3s min %8.1f   max %8.1f%s\n" "$text" "$m" "$unit" "$lo" "$hi" "$verdict"
}

has_case show || has_case idle && show16=$(make_show 1000)
has_case clips && show100=$(make_show 6250)

load_before=$(cat /proc/loadavg)
for _ in $(seq "$busy"); do
  (while :; do :; done) &
  pids+=($!)
done
sleep 1

idle_opts=()
has_case idle && idle_opts=(--idle "$idle")
for run in $(seq "$runs"); do
  echo "run $run of $runs..." >&2
  if has_case template; then
    measure template - 60 "${idle_opts[@]}" -- "$program"
    [ -z "$peer" ] || measure peer - 60 -- sh -c "exec $peer"
  fi
  if has_case show || has_case idle; then
    measure show "$show16" 300 "${idle_opts[@]}" -- "$program"
  fi
  has_case clips && measure clips "$show100" 1800 -- "$program"
done
load_after=$(cat /proc/loadavg)

echo "start-up from outside: fresh process per run, map and first paint of the main window as the X server sees them"
echo "machine: $(nproc) cores, $busy kept busy; load average before: ${load_before% * *}, after: ${load_after% * *}"
echo "build: $build_dir ($(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo "no git")); Xvfb :$display; $runs runs"
if has_case template; then
  line "shipped template: map" template map_ms ms
  line "shipped template: first paint" template paint_ms ms 800
  if [ -n "$peer" ]; then
    line "peer: map" peer map_ms ms
    line "peer: first paint" peer paint_ms ms
    awk -v o="$(median template paint_ms)" -v p="$(median peer paint_ms)" \
      'BEGIN { printf "first paint, ours / peer: %.2f\n", (p > 0 ? o / p : 0) }'
  fi
fi
if has_case show || has_case idle; then
  line "1,000 x 32 show ($(megabytes "$show16") MB): map" show map_ms ms
  line "1,000 x 32 show: first paint" show paint_ms ms 1000
fi
if has_case clips; then
  line "6,250 x 32 show ($(megabytes "$show100") MB): map" clips map_ms ms
  line "6,250 x 32 show: first paint" clips paint_ms ms
  awk -v e="$(median template paint_ms)" -v a="$(median show paint_ms)" -v b="$(median clips paint_ms)" 'BEGIN {
    pa = (a - e) * 1000 / 16000; pb = (b - e) * 1000 / 100000
    printf "cost per clip (paint less the empty start-up): 16,000 clips %.1f us, 100,000 clips %.1f us\n", pa, pb
    printf "100,000 / 16,000 per clip: %.2f   goal <= 1: %s\n", (pa > 0 ? pb / pa : 0), (pb <= pa ? "met" : "MISSED") }'
fi
if has_case idle; then
  has_case template && line "idle $idle s, shipped template: CPU" template cpu_pct "%" 1
  line "idle $idle s, 1,000 x 32 show open: CPU" show cpu_pct "%" 1
  line "idle: paints into the window" show idle_paints ""
  line "idle: resident memory" show rss_mb MB
fi
fills=$(cat "$work"/fig/*.fill_at_map | awk '$1 > 0 { n++ } END { print n + 0 }')
echo "runs whose window the server filled at its map (a background, before any drawing): $fills"

#!/usr/bin/env bash
# CPU of the idle main window, from outside: bench_idlewindow runs the real
# program (fresh process, private home) under its own Xvfb in a private
# network namespace and reads /proc/PID/stat over 10 s, with the shipped
# template and with a 1,000-scene x 32-track show as the template.
#
# Usage: bench/idle_cpu.sh [build-dir [runs [settle-seconds]]]
# Needs xvfb and iproute2 (scripts/install-deps.sh). Exit status 2 on a
# setup error.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$(cd "${1:-$root/build}" && pwd)
runs=${2:-5}
settle=${3:-8}
bench=$build_dir/bench/bench_idlewindow

# shellcheck source=bench/window_bench.sh
. "$root/bench/window_bench.sh"
need_tools idle_cpu Xvfb unshare ip
if [ ! -x "$bench" ]; then
  echo "idle_cpu: $bench not found; build it: cmake --build $build_dir --target bench_idlewindow orvalis_program" >&2
  exit 2
fi
enter_private_network IDLE_CPU_INSIDE "$0" "$@"

ip link set lo up
work=$(mktemp -d)
xvfb=
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=:$((200 + RANDOM % 100))
Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
sleep 1
HOME=$work "$bench" "$runs" "$settle"

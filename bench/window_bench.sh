# Sourced by the benchmark scripts that drive the real main window: a
# private network namespace, Xvfb, a JACK dummy server and the window.

# need_tools NAME TOOL...: exits 2 naming the first tool missing.
need_tools() {
  local name=$1 tool
  shift
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "$name: $tool is not installed (scripts/install-deps.sh installs it)" >&2
      exit 2
    fi
  done
}

# enter_private_network MARKER SCRIPT ARG...: runs the script again in a new
# network namespace, once (MARKER names the variable that tells it is in).
# Root may enter one; anyone else maps to root in a user namespace first.
enter_private_network() {
  local marker=$1
  shift
  [ "${!marker:-}" = 1 ] && return 0
  local flags=-n
  [ "$(id -u)" = 0 ] || flags=-rn
  export "$marker=1"
  exec unshare $flags "$@"
}

# start_window NAME SERVER PERIOD BENCH ARG...: loopback up, a scratch home
# in $work (removed at exit with every process started), Xvfb, a JACK dummy
# server SERVER at 48 kHz and PERIOD frames, then "BENCH --window
# $work/ready ARG..." until it writes its ready file. Exits 2 on a failure.
start_window() {
  local name=$1 server=$2 period=$3 bench=$4
  shift 4
  ip link set lo up
  work=$(mktemp -d)
  pids=()
  trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"' EXIT

  export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_RUNTIME_DIR=$work/run
  export DISPLAY=:$((90 + RANDOM % 100))
  export JACK_DEFAULT_SERVER=$server JACK_NO_START_SERVER=1
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"

  Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  jackd --no-realtime -d dummy -r 48000 -p "$period" >"$work/jack.log" 2>&1 &
  pids+=($!)
  if ! jack_wait -w -t 10 >/dev/null 2>&1; then
    echo "$name: the JACK dummy server did not start" >&2
    cat "$work/jack.log" >&2
    exit 2
  fi

  "$bench" --window "$work/ready" "$@" >"$work/window.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 300); do
    [ -s "$work/ready" ] && break
    sleep 0.1
  done
  if [ ! -s "$work/ready" ]; then
    echo "$name: the window did not come up" >&2
    cat "$work/window.log" >&2
    exit 2
  fi
}

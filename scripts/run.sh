#!/usr/bin/env bash
# Installs what is missing, builds, and starts Orvalis.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${ORVALIS_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

app="$build_dir/bin/orvalis"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$app" "$@"
elif command -v xvfb-run >/dev/null 2>&1; then
  echo "[run] no display found: starting Orvalis on a virtual X server (Xvfb)."
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$app" "$@"
else
  echo "[run] no display found: starting Orvalis offscreen."
  QT_QPA_PLATFORM=offscreen exec "$app" "$@"
fi

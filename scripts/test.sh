#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# The tests run in a private network namespace with only loopback up, so
# nothing they send (Art-Net, sACN, OSC) can leave the machine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${ORVALIS_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

cd "$build_dir"
ctest_cmd=(ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@")
if unshare -n true 2>/dev/null; then
  ns=(unshare -n)
elif unshare -rn true 2>/dev/null; then
  ns=(unshare -rn)
else
  echo "[test] cannot create a private network namespace (unshare -n): refusing to run the tests on the host network" >&2
  exit 1
fi
exec "${ns[@]}" bash -c 'ip link set lo up && exec "$@"' bash "${ctest_cmd[@]}"

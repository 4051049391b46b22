#!/usr/bin/env bash
# Configures and builds Orvalis into ./build (Ninja, ccache when present).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${ORVALIS_BUILD_DIR:-$root/build}

# ccache hits across clones only with these settings (precompiled headers too).
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
# The compiler's own dependency list instead of a preprocessor run, and each
# precompiled header hashed once rather than once per source file.
export CCACHE_DEPEND=1
export CCACHE_INODECACHE=1

if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${ORVALIS_BUILD_TYPE:-RelWithDebInfo} "$@"
fi
# AUTOMOC can miss headers added to an existing build folder: make every
# autogen step look again (it only re-runs moc where something changed).
find "$build_dir" -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build "$build_dir" --parallel "$(nproc)"

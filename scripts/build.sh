#!/usr/bin/env bash
# Configures (once) and builds the whole tree into build/ (or BUILD_DIR); with SANITIZE=1
# the tree is built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
if [ ! -f "$build_dir/build.ninja" ]; then
    sanitize=OFF
    [ "${SANITIZE:-0}" = 1 ] && sanitize=ON
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE="$sanitize"
fi
cmake --build "$build_dir" --parallel "${BUILD_JOBS:-$(nproc)}"

#!/usr/bin/env bash
# Configures and builds into build/: the targets named, or everything.
#   bash scripts/build.sh            every target (program, tests, benchmarks)
#   bash scripts/build.sh tamolu     only the program and what it needs
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build build -j"$(nproc)" "${targets[@]}"

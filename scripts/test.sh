#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Tests that need an X
# server or a D-Bus bus start their own.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
cd build
exec ctest --output-on-failure -j"$(nproc)"

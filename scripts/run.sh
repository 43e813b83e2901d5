#!/usr/bin/env bash
# Installs what is missing, builds the program (only it: the tests and
# benchmarks are built by scripts/test.sh), and starts Tamolu on this desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh tamolu
exec build/tamolu "$@"

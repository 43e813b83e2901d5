#!/usr/bin/env bash
# Builds the Rust aho-corasick yardstick offline from Debian's packaged crate
# sources and runs it next to matcher_bench on the same files, set by set.
#
#   bench/aho_corasick_peer/run.sh [SETS_DIR] [ROUNDS]
#
# SETS_DIR (default build/bench/sets) holds the files that
# `matcher_bench --write-sets` writes; they are written there when missing.
# ROUNDS (default 1) repeats ours and the peer in turn, so that a shared
# machine's load falls on both alike. Needs build/bench/matcher_bench
# (bash scripts/build.sh). Without cargo or the crate it says what to
# install and exits cleanly: nothing else in the project needs Rust.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
sets="${1:-$root/build/bench/sets}"
rounds="${2:-1}"

export PATH="$PATH:${CARGO_HOME:-$HOME/.cargo}/bin"
if ! command -v cargo >/dev/null; then
  echo "aho_corasick_peer: cargo is missing; install it with 'apt-get install cargo' (or rustup). Skipped."
  exit 0
fi
if ! compgen -G "/usr/share/cargo/registry/aho-corasick-*" >/dev/null ||
   ! compgen -G "/usr/share/cargo/registry/memchr-*" >/dev/null; then
  echo "aho_corasick_peer: the crate sources are missing; install them with" \
       "'apt-get install librust-aho-corasick-dev librust-memchr-dev'. Skipped."
  exit 0
fi
bench="$root/build/bench/matcher_bench"
if [[ ! -x $bench ]]; then
  echo "aho_corasick_peer: $bench is missing; build it first with 'bash scripts/build.sh'." >&2
  exit 1
fi

# Build output stays under build/, never in the source tree.
export CARGO_TARGET_DIR="$root/build/aho_corasick_peer"
(cd "$here" && cargo build --release --offline --quiet)
peer="$CARGO_TARGET_DIR/release/aho_corasick_peer"

if [[ ! -f $sets/haystacks.txt ]]; then
  mkdir -p "$sets"
  "$bench" --write-sets "$sets"
fi
for set in seeded synthetic10k; do
  for ((r = 1; r <= rounds; ++r)); do
    echo "== $set, round $r: ours"
    "$bench" --patterns "$sets/${set}_patterns.txt" --haystacks "$sets/haystacks.txt"
    echo "== $set, round $r: aho-corasick"
    "$peer" --patterns "$sets/${set}_patterns.txt" --haystacks "$sets/haystacks.txt"
  done
done

#!/usr/bin/env bash
# Installs what the build and the tests need and is missing; safe to re-run.
# System packages come from Debian with apt-get, front-end packages with
# `npm ci` from the committed lock file.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config git
  libsqlite3-dev sqlite3 nlohmann-json3-dev libcurl4-openssl-dev libbrotli-dev brotli
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev libnotify-dev libsodium-dev
  libxcb1-dev libxcb-res0-dev libxcb-screensaver0-dev libxcb-xtest0-dev libatspi2.0-dev libglib2.0-dev
  xvfb xauth dbus dbus-x11 at-spi2-core x11-utils xdotool python3 python3-gi
  webkit2gtk-driver chromium firefox-esr libhyperscan-dev minisign openbox desktop-file-utils
  faketime libfaketime
  nodejs npm
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node may come from elsewhere than Debian's package; only fall back to it
# when no node is on the PATH at all.
if command -v node >/dev/null && command -v npm >/dev/null; then
  tmp=(); for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || tmp+=("$p"); done
  missing=("${tmp[@]+"${tmp[@]}"}")
fi
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [[ -f frontend/package-lock.json ]]; then
  stamp=frontend/node_modules/.lock-stamp
  if [[ ! -f $stamp ]] || ! cmp -s frontend/package-lock.json "$stamp"; then
    (cd frontend && npm ci --no-audit --no-fund)
    cp frontend/package-lock.json "$stamp"
  fi
fi

#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks (Debian packages, Node modules), builds the page,
# then the desktop program into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(chromium xvfb xauth
  cmake g++ pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libbrotli-dev googletest libgtest-dev
  webkit2gtk-driver x11-utils xdotool imagemagick)
missing=()
# Node.js may come from elsewhere than Debian (with its own npm): look for the commands, not the packages.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

npm ci --no-audit --no-fund
npm run build
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"

#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks (Debian packages, Node modules), builds the page,
# then the desktop program into build/. Each step that is already done and current is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(chromium xvfb xauth
  cmake g++ clang clang-format pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libbrotli-dev googletest
  libgtest-dev webkit2gtk-driver x11-utils xdotool imagemagick libxtst-dev)
missing=()
# Node.js may come from elsewhere than Debian (with its own npm): look for the commands, not the packages.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
for p in "${packages[@]}"; do
  grep -qx "$p install ok installed" <<<"$installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

# A stamp holds what a step was last done from; it is replaced, never changed in place, because a copy of the
# modules may share its files through hard links.
stamp_is() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }
write_stamp() { printf '%s\n' "$2" >"$1.new" && mv -f "$1.new" "$1"; }

modules_from=$(sha256sum package-lock.json)
if ! stamp_is node_modules/.installed-from "$modules_from"; then
  npm ci --no-audit --no-fund
  write_stamp node_modules/.installed-from "$modules_from"
fi

# The page is rebuilt when its sources, its build settings or its modules changed, or when dist/ is not the
# build made from them.
page_inputs() {
  find frontend -type f -print0 | sort -z | xargs -0 sha256sum
  sha256sum package.json package-lock.json tsconfig.json svelte.config.js vite.config.ts
  sha256sum dist/index.html 2>/dev/null || echo 'no page built'
}
mkdir -p build
if ! stamp_is build/page-built-from "$(page_inputs | sha256sum)"; then
  npm run build
  write_stamp build/page-built-from "$(page_inputs | sha256sum)"
fi

# A first configuration leaves the test programs out; scripts/test.sh adds them.
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build --target tessaline -j"$(nproc)"

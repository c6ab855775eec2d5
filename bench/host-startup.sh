#!/usr/bin/env bash
# Prints the desktop program's start-up figures over several runs (default 7) on a virtual
# 1920 × 1080 screen: exec → window mapped, exec → first frame of the page's content, and PSS.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DBUILD_TESTING=ON >/dev/null
cmake --build build --target tessaline startup_probe >/dev/null
exec xvfb-run -a -s "-screen 0 1920x1080x24" build/startup_probe build/tessaline "${1:-7}"

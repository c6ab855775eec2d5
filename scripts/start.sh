#!/usr/bin/env bash
# Sets up, builds and starts Tessaline.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/tessaline

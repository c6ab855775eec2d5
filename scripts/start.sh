#!/usr/bin/env bash
# Installs and builds what is missing or out of date, then starts Tessaline.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/tessaline

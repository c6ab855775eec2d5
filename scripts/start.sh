#!/usr/bin/env bash
# Sets up, builds and starts Tessaline.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
echo "Tessaline is at http://localhost:4173/"
exec npx vite preview --strictPort --port 4173

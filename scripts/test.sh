#!/usr/bin/env bash
# Sets up, builds the test programs, then runs every check and test suite; exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DBUILD_TESTING=ON >/dev/null
cmake --build build -j"$(nproc)"

npm run format:check
npm run lint
npm run check
find src tests/host \( -name '*.cpp' -o -name '*.h' \) -exec clang-format --dry-run --Werror {} +
# The browser tests run after the unit tests, so that neither slows the other down.
npm run test:unit
npx vitest run --project e2e
ctest --test-dir build --output-on-failure -j"$(nproc)"
# The host builds without a warning under clang as well (warnings are errors).
cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-clang -j"$(nproc)"
xvfb-run -a -s "-screen 0 1920x1080x24" npx vitest run --config tests/host/vitest.config.ts
xvfb-run -a -s "-screen 0 1920x1080x24" npx vitest run --config tests/desktop/vitest.config.ts

#!/usr/bin/env bash
# Installs what is missing, builds the client optimised and starts it on the project's data tree.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEX_TESTS=OFF
cmake --build build/release -j "$(nproc)"
exec build/release/tarvex "$@"

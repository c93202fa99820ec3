#!/usr/bin/env bash
# Installs what is missing, builds the client optimised and starts it on the project's data tree.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEX_TESTS=OFF -DTARVEX_BENCHMARKS=OFF
cmake --build build/release -j "$(nproc)"
# Without arguments: the loader's switch, a guest login and an authorization server on this machine,
# so that the client goes straight to its first screen without a server.
if [[ $# -eq 0 ]]; then
  set -- -a guest guest 127.0.0.1 7000
fi
exec build/release/tarvex "$@"

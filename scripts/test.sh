#!/usr/bin/env bash
# Builds the project and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VAQ_BUILD_DIR:-$root/build}"
bash "$root/scripts/setup.sh"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"

# A bounded libFuzzer run of the barcode decoder where clang is on the machine.
if command -v clang++ >/dev/null 2>&1; then
  bash "$root/scripts/fuzz.sh" "${VAQ_FUZZ_SECONDS:-20}"
else
  echo "clang++ not found: libFuzzer run skipped (the random-input test above covers the decoder)"
fi

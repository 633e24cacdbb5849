#!/usr/bin/env bash
# Builds the project and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VAQ_BUILD_DIR:-$root/build}"
bash "$root/scripts/setup.sh"

# A bounded libFuzzer run of the barcode decoder where clang is on the machine.
if command -v clang++ >/dev/null 2>&1; then
  bash "$root/scripts/fuzz.sh" "${VAQ_FUZZ_SECONDS:-20}" 2>&1 | tail -n 5
else
  echo "clang++ not found: libFuzzer run skipped (the random-input test covers the decoder)"
fi

cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"

#!/usr/bin/env bash
# Builds the project and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VAQ_BUILD_DIR:-$root/build}"
bash "$root/scripts/setup.sh"

# Bounded libFuzzer runs of every reader of server or stored input where clang is on the
# machine (VAQ_FUZZ_SECONDS each, 20 by default); CTest runs after them either way.
fuzz_status=0
if command -v clang++ >/dev/null 2>&1; then
  bash "$root/scripts/fuzz.sh" "${VAQ_FUZZ_SECONDS:-20}" || fuzz_status=$?
else
  echo "clang++ not found: libFuzzer runs skipped (the random-input tests cover the readers)"
fi

cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
exit "$fuzz_status"

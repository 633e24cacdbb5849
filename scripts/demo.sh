#!/usr/bin/env bash
# Builds the project, starts the test application server with sample data and
# the client against it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VAQ_BUILD_DIR:-$root/build}"
bash "$root/scripts/setup.sh"
"$build/app/vaqTarn64" "$@" || "$build/app/vaqTarn32" "$@"

#!/usr/bin/env bash
# Builds the barcode decoder's libFuzzer target with clang in its own build
# folder and runs it for a bounded time.
#   scripts/fuzz.sh [seconds] [further libFuzzer options]
# seconds: default VAQ_FUZZ_SECONDS or 60. Build folder: VAQ_FUZZ_BUILD_DIR or build-fuzz.
# Inputs found to break the decoder are written to <build>/fuzz-artifacts/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/scripts/apt-install.sh"
build="${VAQ_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${VAQ_FUZZ_SECONDS:-60}"
if [ $# -gt 0 ]; then
  seconds="$1"
  shift
fi
case "$seconds" in
  ''|*[!0-9]*) echo "fuzz.sh: seconds must be a whole number, got '$seconds'" >&2; exit 2 ;;
esac

# clang with its libFuzzer runtime (Debian: clang, libclang-rt-dev).
missing=()
command -v clang++ >/dev/null || missing+=(clang)
if command -v clang++ >/dev/null; then
  probe="$(mktemp -d)"
  trap 'rm -rf "$probe"' EXIT
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }\n' > "$probe/p.cpp"
  clang++ -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" 2>/dev/null || missing+=(libclang-rt-dev)
fi
apt_install "${missing[@]}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++
cmake --build "$build" --target fuzz_ean128

corpus="$build/fuzz-corpus/ean128"
artifacts="$build/fuzz-artifacts"
mkdir -p "$corpus" "$artifacts"
# New inputs go to the build folder's corpus; the seeds in the source tree stay untouched.
"$build/tests/fuzz/fuzz_ean128" \
  -max_total_time="$seconds" -timeout=10 \
  -dict="$root/tests/fuzz/ean128.dict" \
  -artifact_prefix="$artifacts/" \
  "$@" "$corpus" "$root/tests/fuzz/corpus/ean128"

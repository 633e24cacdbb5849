#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz/fuzz_*.cpp: barcode decoder, answer check and
# answer-table read, CSV load, grid layout stream, display format) with clang in their own
# build folder and runs each for a bounded time, one after the other.
#   scripts/fuzz.sh [seconds per target] [further libFuzzer options]
# seconds: default VAQ_FUZZ_SECONDS or 60. Build folder: VAQ_FUZZ_BUILD_DIR or build-fuzz.
# VAQ_FUZZ_TARGETS (e.g. "answer csv") runs only those. Inputs found to break a reader are
# written to <build>/fuzz-artifacts/<target>-*; the run fails when one is found.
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

targets="${VAQ_FUZZ_TARGETS:-}"
if [ -z "$targets" ]; then
  for source in "$root"/tests/fuzz/fuzz_*.cpp; do
    name="$(basename "$source" .cpp)"
    targets="$targets ${name#fuzz_}"
  done
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ >/dev/null
build_targets=()
for target in $targets; do
  build_targets+=("fuzz_$target")
done
if ! cmake --build "$build" --target "${build_targets[@]}" > "$build/fuzz-build.log" 2>&1; then
  tail -n 30 "$build/fuzz-build.log" >&2
  exit 1
fi

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
failed=()
for target in $targets; do
  corpus="$build/fuzz-corpus/$target"
  mkdir -p "$corpus"
  echo "fuzz_$target: ${seconds} s"
  # New inputs go to the build folder's corpus; the seeds in the source tree stay untouched.
  if ! QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan.supp:leak_check_at_exit=0" \
      "$build/tests/fuzz/fuzz_$target" \
      -max_total_time="$seconds" -timeout=10 \
      -dict="$root/tests/fuzz/$target.dict" \
      -artifact_prefix="$artifacts/$target-" \
      "$@" "$corpus" "$root/tests/fuzz/corpus/$target" > "$build/fuzz-$target.log" 2>&1; then
    failed+=("$target")
  fi
  tail -n 2 "$build/fuzz-$target.log"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: a broken input was found by: ${failed[*]} (see $artifacts and $build/fuzz-<target>.log)" >&2
  exit 1
fi

#!/usr/bin/env bash
# Positions-view benchmark side by side: an older commit's bench_positionen_bench (built in a
# scratch folder) against the one of this tree, alternated in one run.
#
#   bench/compare_positionen.sh [old-commit] [rounds]
#
# old-commit defaults to the state before the grid's whole-text measuring (b1d086f^), rounds to 4.
# VAQ_BUILD_DIR: this tree's build folder (default build); VAQ_COMPARE_DIR: scratch folder
# (default /tmp/vaq-compare-<commit>); VAQ_JOBS: build jobs (default 3).
set -euo pipefail

repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
old=$(git -C "$repo" rev-parse --short "${1:-b1d086f^}")
rounds=${2:-4}
jobs=${VAQ_JOBS:-3}
newBuild=${VAQ_BUILD_DIR:-$repo/build}
scratch=${VAQ_COMPARE_DIR:-/tmp/vaq-compare-$old}
target=bench_positionen_bench

# The older commit: its tree unpacked once, its own build folder, ccache through the project's cmake.
if [[ ! -f $scratch/src/CMakeLists.txt ]]; then
    mkdir -p "$scratch/src"
    git -C "$repo" archive "$old" | tar -x -C "$scratch/src"
    # b1d086f^ calls the grid's delegate in the test support before the grid gives it out (the
    # commit after it does); the benchmark does not use that code, so the call takes the
    # delegate the Qt way. The program's own code stays as it was.
    support=$scratch/src/tests/support/VaqGridText.cpp
    if [[ -f $support ]] && ! grep -q "gridDelegate()" "$scratch/src/src/toolkit/grid/GridView.h"; then
        sed -i 's/AView->gridDelegate()/static_cast<GridDelegate *>(AView->itemDelegate())/' "$support"
    fi
fi
if [[ ! -f $scratch/build/build.ninja ]]; then
    cmake -S "$scratch/src" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
echo "building $target of $old in $scratch/build"
cmake --build "$scratch/build" -j"$jobs" --target "$target" >/dev/null
echo "building $target of this tree in $newBuild"
if [[ ! -f $newBuild/build.ninja ]]; then
    cmake -S "$repo" -B "$newBuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$newBuild" -j"$jobs" --target "$target" >/dev/null

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
newName="new $(git -C "$repo" rev-parse --short HEAD)$(git -C "$repo" diff --quiet HEAD -- src bench || echo '+')"
log=$(mktemp)
for ((i = 1; i <= rounds; ++i)); do
    for side in old new; do
        if [[ $side == old ]]; then exe=$scratch/build/bench/$target; else exe=$newBuild/bench/$target; fi
        echo "== round $i, $side"
        # The benchmark's exit code says whether its own target was met; the figures are what counts here.
        out=$("$exe" 2>/dev/null) || true
        echo "$out"
        sed "s/^/$side|/" <<<"$out" >>"$log"
    done
done

# Per step: every round's milliseconds and the median, old beside new.
echo
echo "old: $old, $newName, $rounds rounds alternated"
awk -F'|' '
    match($2, /^[a-z][a-z ]+[a-z] +[0-9]+ ms /) {
        step = $2; sub(/ +[0-9]+ ms.*/, "", step)
        ms = $2; sub(/^[a-z][a-z ]+[a-z] +/, "", ms); sub(/ ms.*/, "", ms)
        if (!(step in seen)) { seen[step] = 1; order[++n] = step }
        v[$1, step] = v[$1, step] " " ms
    }
    function median(list,    a, k, i, j, t) {
        k = split(list, a, " ")
        for (i = 1; i <= k; ++i) for (j = i + 1; j <= k; ++j) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
        return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
    }
    END {
        for (i = 1; i <= n; ++i) {
            s = order[i]
            printf "%-28s old:%s (median %s)   new:%s (median %s)\n", s, v["old", s], median(v["old", s]), v["new", s], median(v["new", s])
        }
    }' "$log"
rm -f "$log"

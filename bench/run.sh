#!/usr/bin/env bash
# Times both programs on large generated inputs against the floor of the
# machine (cat writing the same number of bytes) and shows peak memory.
#   bench/run.sh [RECORDS] [FRAMES]     defaults: 200000 variable records, 20000 frames
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
records="${1:-200000}"
frames="${2:-20000}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTOOLS_TESTS=OFF >/dev/null
cmake --build "$build" -j4 >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/project" "$work/check"
"$build/bench/make_inputs" project "$work/project" "$records"
"$build/bench/make_inputs" check "$work/check/QX_check.txt" "$frames"

measure="$build/bench/measure"
row() {  # name, program time+memory, floor time+memory
  read -r t m <<< "$2"
  read -r ft fm <<< "$3"
  awk -v n="$1" -v t="$t" -v m="$m" -v ft="$ft" -v fm="$fm" \
    'BEGIN { printf "%-8s %8.3f s %8.1f MB   floor %8.3f s %6.1f MB   ratio %5.2f\n", n, t, m/1024, ft, fm/1024, (ft > 0 ? t/ft : 0) }'
}

size=$(wc -c < "$work/project/varexp.dat")
echo "twingen: varexp.dat $((size / 1048576)) MB, $records records"
cd "$work/project"
rm -f varexp.OOO
sync
floor=$("$measure" -o "$work/floor.out" cat varexp.dat varexp.dat varexp.dat)
rm -f "$work/floor.out"
prog=$("$measure" "$build/twingen/twingen")
row twingen "$prog" "$floor"

size=$(wc -c < "$work/check/QX_check.txt")
echo "frame: QX_check.txt $((size / 1048576)) MB, $frames frames"
cd "$work/check"
floor=$("$measure" -o "$work/floor.out" cat QX_check.txt)
rm -f "$work/floor.out"
prog=$("$measure" "$build/frame/frame")
row frame "$prog" "$floor"

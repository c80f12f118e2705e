#!/usr/bin/env bash
# Times both programs on large generated inputs against the floor of the
# machine (cat writing the same number of bytes) and shows peak memory.
#   bench/run.sh [RECORDS] [FRAMES] [ROUNDS]
#     defaults: 200000 variable records, 20000 frames, 5 rounds
# Every timed run starts with the system's cache written out (sync), so
# that no run pays for the writing of an earlier one; each round times the
# floor and the program one after the other, and the medians are shown.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
records="${1:-200000}"
frames="${2:-20000}"
rounds="${3:-5}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTOOLS_TESTS=OFF >/dev/null
cmake --build "$build" -j4 >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/project" "$work/check"
"$build/bench/make_inputs" project "$work/project" "$records"
"$build/bench/make_inputs" check "$work/check/QX_check.txt" "$frames"

measure="$build/bench/measure"

# Median time and largest peak memory of the lines "<seconds> <KB>" on stdin.
summary() { sort -n | awk '{t[NR] = $1; if ($2 > m) m = $2} END {print t[int((NR + 1) / 2)], m}'; }

row() {  # name, program "time KB", floor "time KB"
  read -r t m <<< "$2"
  read -r ft fm <<< "$3"
  awk -v n="$1" -v t="$t" -v m="$m" -v ft="$ft" -v fm="$fm" \
    'BEGIN { printf "%-8s %8.3f s %8.1f MB   floor %8.3f s %6.1f MB   ratio %5.2f\n", n, t, m/1024, ft, fm/1024, (ft > 0 ? t/ft : 0) }'
}

# bench NAME OUTPUT_FILES PROGRAM FLOOR_ARGS...: rounds of the floor and the program.
bench() {
  local name="$1" outputs="$2" program="$3"
  shift 3
  : > "$work/floor.times"
  : > "$work/program.times"
  for _ in $(seq "$rounds"); do
    rm -f "$work/floor.out"
    sync
    "$measure" -o "$work/floor.out" cat "$@" >> "$work/floor.times"
    rm -f "$work/floor.out" $outputs
    sync
    "$measure" "$program" >> "$work/program.times"
  done
  row "$name" "$(summary < "$work/program.times")" "$(summary < "$work/floor.times")"
}

size=$(wc -c < "$work/project/varexp.dat")
echo "twingen: varexp.dat $((size / 1048576)) MB, $records records; median of $rounds rounds"
cd "$work/project"
bench twingen "com_slav.dat param.sim prog.sim script.sim varexp.eqt varexp.int varexp.opc varexp.OOO simul.err" \
  "$build/twingen/twingen" varexp.dat varexp.dat varexp.dat

size=$(wc -c < "$work/check/QX_check.txt")
echo "frame: QX_check.txt $((size / 1048576)) MB, $frames frames; median of $rounds rounds"
cd "$work/check"
bench frame "QX_Map.csv" "$build/frame/frame" QX_check.txt

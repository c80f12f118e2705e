#!/usr/bin/env bash
# frame's instructions a variable line, counted by callgrind: the figure
# that does not move with the machine's load.  Runs a Release build of
# frame over a generated check file of FRAMES frames of 50 variables with
# every fast path on and with every one off (TOOLS_FAST_PATHS=0), and
# prints the instructions of each run divided by its variable lines.
#   bench/instructions.sh [FRAMES]
#     default: 2000 frames (100,000 variable lines)
# Needs valgrind.  Not part of CTest.
set -euo pipefail
. "$(dirname "$0")/setup.sh"
frames="${1:-2000}"

bench_build frame make_inputs

"$build/bench/make_inputs" check "$work/QX_check.txt" "$frames"
lines=$((frames * 50))
cd "$work"

count() {  # prints the instructions of one run of frame
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$build/frame/frame" 2>&1 |
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}

echo "frame on $frames frames, $lines variable lines"
for mask in "" 0; do
  total=$(TOOLS_FAST_PATHS=$mask count)
  awk -v t="$total" -v n="$lines" -v m="${mask:-all on}" \
    'BEGIN { printf "fast paths %-7s %12d instructions, %6.0f a variable line\n", m, t, t / n }'
done

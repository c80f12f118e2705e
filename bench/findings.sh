#!/usr/bin/env bash
# The findings of a check file with 10,000 conflicts: frame --format json
# (every finding, written as found) against --format text (20 listed and a
# count), both into a findings file, and the peak memory of each; then the
# same on standard error sent to /dev/null, which leaves out the kernel's
# part of writing the file; then that part alone: the JSON Lines copied by
# dd, in the writers' 64 KB blocks, into a new file and into /dev/null, and
# the ratio it alone leaves JSON above the text.
#   bench/findings.sh [CONFLICTS] [ROUNDS]
#     defaults: 10,000 conflicts (10 frames of 1,001 lines that all want
#     the same bits), 11 rounds; BENCH_CPU chooses the processor (default:
#     the last one this shell may use)
# Not part of CTest: the figures depend on the machine.
set -euo pipefail
. "$(dirname "$0")/setup.sh"
conflicts="${1:-10000}"
rounds="${2:-11}"

bench_build

frames=10
per_frame=$(( (conflicts + frames - 1) / frames ))
awk -v frames="$frames" -v n="$per_frame" 'BEGIN {
  printf "English\r\nSTART_EQT\r\nPLC1,1,S7\r\n"
  for (f = 0; f < frames; f++) {
    printf "START_FRAME\r\nNET1,PLC1,FR%d,\r\n2,100,X,10,DB WORD,,4#1\r\n\r\n\r\n", f
    for (i = 0; i <= n; i++) printf "REG,C,Z,P%d,S,,,,\"Pump %d\",NET1,PLC1,FR%d,I,0,0,16,\r\n", i, i, f
  } }' > "$work/QX_check.txt"
measure="$build/bench/measure"
cd "$work"

median() { sort -n | awk '{t[NR] = $1} END {print t[int((NR + 1) / 2)]}'; }
: > text.times
: > json.times
: > text.null
: > json.null
: > copy.file
: > copy.null
for _ in $(seq "$rounds"); do
  for format in text json; do
    rm -f QX_Map.csv found
    sync
    taskset -c "$cpu" "$measure" "$build/frame/frame" -q --format "$format" --findings found >> "$format.times"
    [ "$format" = json ] && lines=$(wc -l < found) && bytes=$(wc -c < found)
    rm -f QX_Map.csv
    sync
    taskset -c "$cpu" "$measure" "$build/frame/frame" --format "$format" 2>/dev/null >> "$format.null"
  done
  rm -f copy
  sync
  taskset -c "$cpu" "$measure" dd if=found of=copy bs=64k status=none >> copy.file
  taskset -c "$cpu" "$measure" dd if=found of=/dev/null bs=64k status=none >> copy.null
done
pair_ratio=$(paste -d' ' text.times json.times | awk '{print ($1 > 0 ? $3 / $1 : 0)}' | median)
text_t=$(median < text.times)
json_t=$(median < json.times)
text_k=$(sort -k2 -n text.times | tail -1 | awk '{print $2}')
json_k=$(sort -k2 -n json.times | tail -1 | awk '{print $2}')
awk -v n="$((lines - 1))" -v s="$bytes" -v a="$text_t" -v b="$json_t" -v ka="$text_k" -v kb="$json_k" -v r="$pair_ratio" -v c="$cpu" 'BEGIN {
  printf "%d findings (JSON Lines: %.1f MB), on processor %s, into a findings file: --format text %.4f s (%.1f MB peak), --format json %.4f s (%.1f MB peak): ratio %.2f (median of the rounds: %.2f)\n", n, s/1048576, c, a, ka/1024, b, kb/1024, (a > 0 ? b/a : 0), r }'
null_ratio=$(paste -d' ' text.null json.null | awk '{print ($1 > 0 ? $3 / $1 : 0)}' | median)
awk -v a="$(median < text.null)" -v b="$(median < json.null)" -v r="$null_ratio" 'BEGIN {
  printf "on standard error into /dev/null: --format text %.4f s, --format json %.4f s: ratio %.2f (median of the rounds: %.2f)\n", a, b, (a > 0 ? b/a : 0), r }'
awk -v f="$(median < copy.file)" -v z="$(median < copy.null)" -v a="$text_t" 'BEGIN {
  printf "the kernel writing the JSON Lines into a file: %.4f s over /dev/null (dd, 64 KB blocks), which alone puts json at %.2f times text\n", f - z, (a > 0 ? (a + f - z) / a : 0) }'

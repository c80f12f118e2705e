#!/usr/bin/env bash
# Times both programs on one processor, on large generated inputs, against
# the floor that moves the same bytes, and shows peak memory.
#   bench/run.sh [RECORDS] [FRAMES] [ROUNDS]
#     defaults: 200000 variable records, 20000 frames (one million variable
#     lines), 7 rounds; BENCH_CPU chooses the processor (default: the last
#     one this shell may use).
# The floor of a program is `cat` reading its inputs once plus `cat`
# writing as many bytes as its outputs hold (twingen: the three variable
# lists; frame: the map).  Every timed run starts with the system's cache
# written out (sync), so that no run pays for the writing of an earlier
# one; each round times the floor and the program one after the other, and
# the medians are shown with their ratio.  Last, frame on a check file of
# one language line that holds 100 MB of NUL bytes (the line rules drop
# them), against reading it.
set -euo pipefail
. "$(dirname "$0")/setup.sh"
records="${1:-200000}"
frames="${2:-20000}"
rounds="${3:-7}"

bench_build twingen frame make_inputs measure

mkdir "$work/project" "$work/check" "$work/written"
"$build/bench/make_inputs" project "$work/project" "$records"
"$build/bench/make_inputs" check "$work/check/QX_check.txt" "$frames"

measure="$build/bench/measure"
on_cpu() { taskset -c "$cpu" "$@"; }

# Median time and largest peak memory of the lines "<seconds> <KB>" on stdin.
summary() { sort -n | awk '{t[NR] = $1; if ($2 > m) m = $2} END {print t[int((NR + 1) / 2)], m}'; }

row() {  # name, program "time KB", floor "time KB"
  read -r t m <<< "$2"
  read -r ft fm <<< "$3"
  awk -v n="$1" -v t="$t" -v m="$m" -v ft="$ft" -v fm="$fm" \
    'BEGIN { printf "%-8s %8.3f s %8.1f MB   floor %8.3f s   ratio %5.2f\n", n, t, m/1024, ft, (ft > 0 ? t/ft : 0) }'
}

# bench NAME "INPUTS" "FLOOR OUTPUTS" "OTHER OUTPUTS" PROGRAM: in the current
# directory, one run to make the outputs (those the floor writes are kept
# in $work/written), then the rounds of the floor and the program.
bench() {
  local name="$1" inputs="$2" floor_outputs="$3" program="$5"
  local outputs="$3 $4"
  rm -f $outputs varexp.OOO simul.err
  "$program" || true
  local written=()
  for f in $floor_outputs; do
    [ -f "$f" ] || continue
    cp "$f" "$work/written/$f"
    written+=("$work/written/$f")
  done
  : > "$work/floor.times"
  : > "$work/program.times"
  for _ in $(seq "$rounds"); do
    rm -f "$work/floor.out"
    sync
    on_cpu "$measure" sh -c 'cat "$@" > /dev/null' sh $inputs >> "$work/floor.times.read"
    on_cpu "$measure" -o "$work/floor.out" cat "${written[@]}" >> "$work/floor.times.write"
    paste -d' ' <(tail -n1 "$work/floor.times.read") <(tail -n1 "$work/floor.times.write") |
      awk '{print $1 + $3, ($2 > $4 ? $2 : $4)}' >> "$work/floor.times"
    rm -f $outputs varexp.OOO simul.err
    sync
    on_cpu "$measure" "$program" >> "$work/program.times"
  done
  row "$name" "$(summary < "$work/program.times")" "$(summary < "$work/floor.times")"
}

echo "on processor $cpu; median of $rounds rounds"
size=$(wc -c < "$work/project/varexp.dat")
echo "twingen: varexp.dat $((size / 1048576)) MB, $records records"
cd "$work/project"
bench twingen "varexp.dat RemoteIP.txt param.dat script.dat comm.dat" "varexp.int varexp.eqt varexp.opc" \
  "com_slav.dat param.sim prog.sim script.sim" "$build/twingen/twingen"

size=$(wc -c < "$work/check/QX_check.txt")
echo "frame: QX_check.txt $((size / 1048576)) MB, $frames frames"
cd "$work/check"
bench frame "QX_check.txt" "QX_Map.csv" "" "$build/frame/frame"

mkdir "$work/nul"
{ printf 'Eng'; head -c 104857600 /dev/zero; printf 'lish\r\n'; } > "$work/nul/QX_check.txt"
echo "frame: QX_check.txt of 100 MB of NUL bytes"
cd "$work/nul"
bench NULs "QX_check.txt" "QX_Map.csv" "" "$build/frame/frame"

#!/usr/bin/env bash
# The page of frame --html on a large check file: its size against the
# check file and the map, the time of frame --html against frame alone,
# the time headless Chromium needs to make a screenshot of its top, and
# how fast the page's search answers a keystroke (bench/page_search.mjs,
# with node and playwright-core: npm ci --prefix tests/browser).
#   bench/page.sh [FRAMES] [ROUNDS]
#     defaults: 2000 frames of 50 variables (100,000 variables), 5 rounds;
#     BENCH_CPU chooses the processor of the two programs (default: the
#     last one this shell may use)
# Chromium is taken from CHROMIUM or found on PATH; without it that line
# is left out.  Not part of CTest: the figures depend on the machine.
set -euo pipefail
. "$(dirname "$0")/setup.sh"
frames="${1:-2000}"
rounds="${2:-5}"

bench_build

"$build/bench/make_inputs" check "$work/QX_check.txt" "$frames"
measure="$build/bench/measure"
cd "$work"

median() { sort -n | awk '{t[NR] = $1} END {print t[int((NR + 1) / 2)]}'; }
: > plain.times
: > page.times
for _ in $(seq "$rounds"); do
  rm -f QX_Map.csv page.html
  sync
  taskset -c "$cpu" "$measure" "$build/frame/frame" >> plain.times
  rm -f QX_Map.csv
  sync
  taskset -c "$cpu" "$measure" "$build/frame/frame" --html page.html >> page.times
done
# The ratio of each round's pair, whose two runs met the same load.
pair_ratio=$(paste -d' ' plain.times page.times | awk '{print ($1 > 0 ? $3 / $1 : 0)}' | median)
check=$(wc -c < QX_check.txt)
map=$(wc -c < QX_Map.csv)
page=$(wc -c < page.html)
plain_t=$(median < plain.times)
page_t=$(median < page.times)
peak=$(sort -k2 -n page.times | tail -1 | awk '{print $2}')
awk -v f="$frames" -v c="$check" -v m="$map" -v p="$page" 'BEGIN {
  printf "check file %.1f MB (%d frames, %d variables), map %.1f MB, page %.1f MB\n", c/1048576, f, f*50, m/1048576, p/1048576
  printf "page / check file %.2f, page / map %.2f\n", p/c, p/m }'
awk -v a="$plain_t" -v b="$page_t" -v k="$peak" -v r="$pair_ratio" -v c="$cpu" 'BEGIN {
  printf "on processor %s: frame %.3f s, frame --html %.3f s (%.1f MB peak): ratio %.2f (median of the rounds: %.2f)\n", c, a, b, k/1024, (a > 0 ? b/a : 0), r }'

chromium="${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}"
[ -n "$chromium" ] || exit 0
flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --window-size=1280,900)
[ "$(id -u)" = 0 ] && flags+=(--no-sandbox)
# One run to warm the browser's own files, then the timed ones.
"$chromium" "${flags[@]}" --user-data-dir="$work/warm" --screenshot="$work/top.png" "file://$work/page.html" \
  >/dev/null 2>&1 || true
: > chromium.times
for _ in $(seq "$rounds"); do
  rm -rf "$work/profile" "$work/top.png"
  "$measure" "$chromium" "${flags[@]}" --user-data-dir="$work/profile" --screenshot="$work/top.png" \
    "file://$work/page.html" >> chromium.times 2>/dev/null
done
rm -rf "$work/profile"
: > blank.times
printf '<!DOCTYPE html><title>blank</title>' > blank.html
for _ in $(seq "$rounds"); do
  rm -rf "$work/profile"
  "$measure" "$chromium" "${flags[@]}" --user-data-dir="$work/profile" --screenshot="$work/blank.png" \
    "file://$work/blank.html" >> blank.times 2>/dev/null
done
awk -v t="$(median < chromium.times)" -v b="$(median < blank.times)" 'BEGIN {
  printf "headless Chromium, screenshot of the top: %.2f s (an empty page: %.2f s)\n", t, b }'
if command -v node >/dev/null && [ -d "$root/tests/browser/node_modules/playwright-core" ]; then
  CHROMIUM="$chromium" node "$root/bench/page_search.mjs" "$work/page.html" "$rounds"
fi

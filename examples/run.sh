#!/usr/bin/env bash
# Builds both tools and runs them on scratch copies of the bundled example:
# twingen on examples/project/, frame on examples/QX_check.txt.
#   examples/run.sh [DIR]
# Without DIR the copies go to a scratch directory that is removed at the
# end; with DIR they go to DIR/project and DIR/check, made anew, and stay.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

# The build says what it is doing; its own output is shown only when it
# fails.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
build_step() {
  if ! "$@" >"$log" 2>&1; then
    cat "$log"
    echo "examples/run.sh: the build failed: $*" >&2
    exit 1
  fi
}
echo "== configuring the build in $build"
build_step cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== building twingen and frame (a minute or less; 40 s on one core)"
build_step cmake --build "$build" --target twingen frame -j4
echo "== built $build/twingen/twingen and $build/frame/frame"
echo

if [ $# -gt 0 ]; then
  scratch="$1"
  mkdir -p "$scratch"
  rm -rf "$scratch/project" "$scratch/check"
else
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch" "$log"' EXIT
fi
mkdir "$scratch/project" "$scratch/check"
cp "$root"/examples/project/* "$scratch/project/"
cp "$root/examples/QX_check.txt" "$scratch/check/"

echo "== twingen in $scratch/project"
status=0
(cd "$scratch/project" && "$build/twingen/twingen") || status=$?
echo "exit status $status"
echo "files written:"
(cd "$scratch/project" && for f in *; do
   [ -e "$root/examples/project/$f" ] && continue
   printf '  %-14s %6d bytes  %4d lines\n' "$f" "$(wc -c < "$f")" "$(tr -cd '\n' < "$f" | wc -c)"
 done)
for f in param.sim prog.sim script.sim com_slav.dat; do
  [ -f "$scratch/project/$f" ] || continue
  echo "-- $f"
  tr -d '\r' < "$scratch/project/$f" | cut -c1-120
done

echo
echo "== frame in $scratch/check"
status=0
(cd "$scratch/check" && "$build/frame/frame" --html QX_Map.html) || status=$?
echo "exit status $status"
echo "-- QX_Map.csv"
tr -d '\r' < "$scratch/check/QX_Map.csv"
if [ $# -gt 0 ]; then
  echo "-- the picture of every frame: $scratch/check/QX_Map.html"
else
  echo "-- (examples/run.sh DIR keeps the files, with the picture of every frame in DIR/check/QX_Map.html)"
fi

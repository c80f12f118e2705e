#!/usr/bin/env bash
# The README's make recipe and shell loop, taken from the README as they
# stand, run over exports that fail (--strict) and are then mended:
#   readme_recipes_test.sh README FIXTURES BIN_DIR...
# make must run a failed run again (never "Nothing to be done" before the
# run was clean), keep the map of a failed run, and rest once the run is
# clean; the loop must run every export and end with 1 while any is not.
set -euo pipefail
readme=$1 fixtures=$2
shift 2
for bin in "$@"; do PATH="$bin:$PATH"; done
export PATH LC_ALL=C

fail() { echo "FAIL: $*" >&2; exit 1; }

# The fenced block of kind $1 that follows the heading $2.
block() {
  awk -v kind="$1" -v heading="$2" '
    $0 == heading { section = 1; next }
    !section { next }
    /^```/ {
      if (fence) { fence = 0; if (taking) exit; next }
      fence = 1; if ($0 == "```" kind) taking = 1; next
    }
    !fence && /^#/ { exit }
    taking { print }' "$readme"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
heading="### Rerunning with make, and several exports"
block make "$heading" > "$work/Makefile"
block sh "$heading" > "$work/loop.sh"
[ -s "$work/Makefile" ] || fail "no make recipe under '$heading'"
[ -s "$work/loop.sh" ] || fail "no shell loop under '$heading'"

# A failing export: rejected records and a conflict; and clean inputs.
failing() {
  mkdir -p "$1"
  cp "$fixtures"/twingen/variables_rejected_records/input/* "$1"/
  rm -f "$1/simul.err"
  cp "$fixtures"/frame/french_faults_and_conflict/input/QX_check.txt "$1"/
}
mend() {
  rm -f "$1"/*
  cp "$fixtures"/twingen/run_all_inputs_empty/input/* "$1"/
  cp "$fixtures"/frame/occupancy_example/input/QX_check.txt "$1"/
}

cd "$work"
failing exports/line3
for round in 1 2; do
  if make > make.log 2>&1; then cat make.log; fail "make succeeded over a failing export (round $round)"; fi
  grep -q 'twingen --strict' make.log || { cat make.log; fail "make did not run twingen again (round $round)"; }
  [ -s build/line3/varexp.int ] || fail "the outputs of the failed run are not there"
  [ ! -e build/line3/twingen.ok ] || fail "the stamp was touched after a failed run"
done
# make -k goes on to frame: its failed run keeps the map.
make -k > make.log 2>&1 && fail "make -k succeeded over a failing export"
grep -q 'Conflit\|Conflict' build/line3/QX_Map.csv || fail "the map of the failed run was not kept"
mend exports/line3
make > make.log 2>&1 || { cat make.log; fail "make failed over a mended export"; }
[ -e build/line3/twingen.ok ] && [ -e build/line3/frame.ok ] || fail "the stamps were not touched after clean runs"
make > make.log 2>&1 || { cat make.log; fail "make failed once everything was done"; }
grep -q 'Nothing to be done' make.log || { cat make.log; fail "make ran again after clean runs"; }

# The loop: one clean export, one failing, one without a check file.
rm -rf exports build
mkdir -p exports/a exports/b exports/c
mend exports/a
failing exports/b
cp "$fixtures"/twingen/run_all_inputs_empty/input/* exports/c/
status=0
bash loop.sh > loop.log 2>&1 || status=$?
[ "$status" = 1 ] || { cat loop.log; fail "the loop ended with $status over a failing export, not 1"; }
for name in a b c; do [ -e "build/$name/com_slav.dat" ] || fail "the loop skipped $name"; done
[ -e build/a/QX_Map.csv ] && [ -e build/b/QX_Map.csv ] || fail "the loop did not check every check file"
[ ! -e build/c/QX_Map.csv ] || fail "the loop ran frame without a check file"
mend exports/b
bash loop.sh > loop.log 2>&1 || { cat loop.log; fail "the loop failed once every export was mended"; }
echo "make recipe and shell loop: ok"

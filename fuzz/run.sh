#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, makes their seed corpora from the test
# fixtures, and runs the three targets side by side for SECONDS each.
# Fails when any target finds a crash, a leak, a timeout or a sanitizer
# report; the input that caused it is left in BUILD/artifacts/TARGET/.
#   fuzz/run.sh [SECONDS]      default 60
# Environment: FUZZ_BUILD_DIR (default build-fuzz), FUZZ_JOBS (build jobs).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${FUZZ_JOBS:-$(nproc)}"
fixtures="$root/tests/fixtures"
targets=(textrec_input_fuzz twingen_fuzz frame_fuzz)

case "$seconds" in
  ''|*[!0-9]*) echo "usage: fuzz/run.sh [SECONDS]" >&2; exit 2 ;;
esac

export CC="${CC:-clang}" CXX="${CXX:-clang++}"
if ! command -v "$CXX" >/dev/null; then
  echo "fuzz: $CXX not found; install clang" >&2
  exit 1
fi
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' > "$probe/probe.cc"
if ! "$CXX" -fsanitize=fuzzer,address,undefined "$probe/probe.cc" -o "$probe/probe" 2> "$probe/log"; then
  cat "$probe/log" >&2
  echo "fuzz: $CXX cannot link libFuzzer; install the compiler runtime (Debian: libclang-rt-14-dev)" >&2
  exit 1
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOOLS_FUZZ=ON -DTOOLS_TESTS=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target "${targets[@]}" >/dev/null

# Seeds.  The input target takes every fixture input file; twingen takes
# each fixture case packed into one input (varexp.dat, RemoteIP.txt,
# param.dat, script.dat and comm.dat joined by the bytes FF 00, the bytes
# FF 01 standing for a file the case lacks); frame takes each check file.
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds/textrec_input_fuzz" "$seeds/twingen_fuzz" "$seeds/frame_fuzz"
n=0
for file in "$fixtures"/*/*/input/*; do
  [ -f "$file" ] || continue
  n=$((n + 1))
  cp "$file" "$seeds/textrec_input_fuzz/fixture_$n"
done
for case_dir in "$fixtures"/twingen/*/; do
  name="$(basename "$case_dir")"
  {
    first=1
    for input in varexp.dat RemoteIP.txt param.dat script.dat comm.dat; do
      [ "$first" = 1 ] || printf '\377\000'
      first=0
      if [ -f "$case_dir/input/$input" ]; then cat "$case_dir/input/$input"; else printf '\377\001'; fi
    done
  } > "$seeds/twingen_fuzz/$name"
done
for check in "$fixtures"/frame*/*/input/QX_check.txt; do
  [ -f "$check" ] || continue
  case_dir="$(dirname "$(dirname "$check")")"
  cp "$check" "$seeds/frame_fuzz/$(basename "$(dirname "$case_dir")")_$(basename "$case_dir")"
done

# Inputs that once found a fault stay in the seeds (fuzz/regressions/TARGET/).
for target in "${targets[@]}"; do
  for file in "$root/fuzz/regressions/$target"/*; do
    [ -f "$file" ] && cp "$file" "$seeds/$target/regression_$(basename "$file")"
  done
done

# The corpus grows in the build directory from run to run; the seeds are
# read alongside it.
status=0
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target" "$build/artifacts/$target"
  (
    cd "$build/artifacts/$target"
    ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}" \
      "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$target/" "$build/corpus/$target" "$seeds/$target" \
      > "$build/$target.log" 2>&1
  ) &
  pids+=($!)
done
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  if wait "${pids[$i]}"; then
    runs="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/$target.log" | grep -o '[0-9]*$' || true)"
    echo "fuzz: $target: ${runs:-?} runs in ${seconds} s, nothing found"
  else
    status=1
    echo "fuzz: $target FAILED; the end of its log ($build/$target.log):" >&2
    tail -n 60 "$build/$target.log" >&2
    ls "$build/artifacts/$target" >&2 || true
  fi
done
exit "$status"

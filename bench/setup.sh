# Shared start of the bench scripts, sourced by each: the repository's
# root, the Release build directory (BUILD_DIR, default build-bench), the
# processor the timed runs go on (BENCH_CPU, default the last one this shell
# may use), a scratch directory removed at exit, and bench_build, which
# configures the Release build without tests and builds the targets given
# (every target without any).
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
cpu="${BENCH_CPU:-$(taskset -cp $$ | sed 's/.*[,-]//; s/.*: //')}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

bench_build() {
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTOOLS_TESTS=OFF >/dev/null
  if [ $# -gt 0 ]; then
    cmake --build "$build" -j4 --target "$@" >/dev/null
  else
    cmake --build "$build" -j4 >/dev/null
  fi
}

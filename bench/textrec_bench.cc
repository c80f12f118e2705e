// Microbenchmarks of the toolkit's hot paths.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "textrec/text_input.h"
#include "textrec/text_output.h"

namespace {

// The process id keeps simultaneous runs apart, and each benchmark passes its own name; the caller
// removes the file.
std::string scratch_file(const char* name) {
  return std::string(P_tmpdir) + "/textrec_bench_" + std::to_string(getpid()) + "_" + name;
}

void BM_read_line(benchmark::State& state) {
  const std::string path = scratch_file("lines");
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::string line(static_cast<size_t>(state.range(0)), 'x');
    for (int i = 0; i < 2000; ++i) std::fprintf(f, "%s\r\n", line.c_str());
    std::fclose(f);
  }
  // Each iteration reads the whole file, so opening and closing count in the time. The close frees
  // number 1 for the next open.
  for (auto _ : state) {
    textrec::open_text_file(path, 1, textrec::FileMode::input);
    while (!textrec::at_end_of_file(1)) benchmark::DoNotOptimize(textrec::read_line(1));
    textrec::close_file(1);
  }
  // The 2 is each line's CR LF: 80 characters give 82 * 2000 = 164000 bytes an iteration.
  state.SetBytesProcessed(state.iterations() * 2000 * (state.range(0) + 2));
  std::remove(path.c_str());
}
BENCHMARK(BM_read_line)->Arg(80)->Arg(1000);

// The line holds 160 commas, enough for both arguments: the 16th is its 118th byte, the 147th its
// 1213th.
void BM_nth_separator(benchmark::State& state) {
  std::string line;
  for (int i = 0; i < 160; ++i) line += "field" + std::to_string(i) + ",";
  for (auto _ : state) benchmark::DoNotOptimize(textrec::nth_separator(line, ',', 0, static_cast<int>(state.range(0))));
}
BENCHMARK(BM_nth_separator)->Arg(16)->Arg(147);

void BM_number_text_real(benchmark::State& state) {
  double x = 0.1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(textrec::number_text(x));
    // Gives the next call a different number to format.
    x += 1.37;
  }
}
BENCHMARK(BM_number_text_real);

void BM_print_line(benchmark::State& state) {
  const std::string path = scratch_file("out");
  const std::string line(200, 'y');
  // Opened once, outside the loop, so the time is that of the writing while the file grows with
  // the iterations.
  textrec::open_text_file(path, 2, textrec::FileMode::output);
  for (auto _ : state) textrec::print_line(2, line);
  textrec::close_file(2);
  state.SetBytesProcessed(state.iterations() * 202);
  std::remove(path.c_str());
}
BENCHMARK(BM_print_line);

// An item far over the text limit (a run of digits, or of NUL bytes, as in
// a damaged file), read until the reader refuses it: the cost should follow
// the limit, not grow with the square of the item.
void BM_overlong_item(benchmark::State& state) {
  const std::string path = scratch_file("long_item");
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    const std::string item(256 * 1024, state.range(0) == 0 ? '\0' : '7');
    // Written by size, since "%s" would stop at the first NUL.
    std::fwrite(item.data(), 1, item.size(), f);
    std::fclose(f);
  }
  for (auto _ : state) {
    textrec::open_text_file(path, 1, textrec::FileMode::input);
    double value = 0;
    try {
      textrec::read_items(1, value);
    } catch (const textrec::Fault& fault) {
      benchmark::DoNotOptimize(fault.error_number);
    }
    // Reached after a caught fault too, so the next iteration can open number 1 again.
    textrec::close_file(1);
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_overlong_item)->Arg(0)->Arg(1);

}  // namespace

// Supplies main, which runs what the BENCHMARK lines registered at static initialisation.
BENCHMARK_MAIN();

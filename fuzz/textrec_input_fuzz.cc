// read_line, read_plain_line and read_items over arbitrary bytes.
//
// The bytes become a file.  A first pass reads it line by line and checks
// every line, the end test and the final error 62 against a byte-by-byte
// model of the line rules; another does the same taking plain lines
// straight from the buffer where the reader allows.  A second pass opens it again and reads items
// and lines in an order that the bytes choose (text, 16-bit and real
// targets, runs of three items, whole lines between them), checking that
// every read consumes input, every fault is one that the reader may raise,
// and no value breaks the limits of its kind.
//
// An input whose first byte is FAh is written after a run of short filler
// lines that puts its middle on the edge of the reader's first buffer, so
// that lines, items and CR LF pairs are cut by a refill.  One whose first
// byte is FBh is written over and over to a file of some megabytes that is
// only read line by line, then item by item, so that a reader whose work
// grows faster than the file runs into the fuzzer's timeout.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "textrec/text_input.h"

namespace {

using fuzz_support::broken;
using fuzz_support::one_of;
using textrec::Fault;
using textrec::Text;

constexpr int kFile = 7;
constexpr const char* kName = "input.txt";
constexpr unsigned char kBufferEdgeMark = 0xFA;
constexpr unsigned char kLargeFileMark = 0xFB;
constexpr size_t kReadBuffer = 256 * 1024;   // the reader's buffer size
constexpr size_t kLargeFile = 4 << 20;
constexpr int kLargeFileItems = 20000;
constexpr int kEnd = -1;

// The line rules, one byte at a time, in their plainest form.
class LineModel {
 public:
  explicit LineModel(std::string_view bytes) : bytes_(bytes) {}

  bool at_end() { return peek() == kEnd; }

  // The error number, or 0 with the line in `line`.
  int read_line(Text& line) {
    if (peek() == kEnd) return 62;
    line.clear();
    bool after_lf = false;
    for (int c = peek(); c != kEnd; c = peek()) {
      ++pos_;
      if (c == 0) continue;
      if (c == '\r' && !after_lf) {
        if (peek() == '\n') ++pos_;
        break;
      }
      if (line.size() == static_cast<size_t>(textrec::kMaxTextLength)) return 14;
      line += static_cast<char>(c);
      after_lf = c == '\n';
    }
    return 0;
  }

 private:
  int peek() {
    if (ended_ || pos_ >= bytes_.size() || bytes_[pos_] == 0x1A) {
      ended_ = true;
      return kEnd;
    }
    return static_cast<unsigned char>(bytes_[pos_]);
  }

  std::string_view bytes_;
  size_t pos_ = 0;
  bool ended_ = false;
};

bool large_file(const uint8_t* data, size_t size) { return size > 0 && data[0] == kLargeFileMark; }

std::string file_bytes(const uint8_t* data, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  if (size == 0 || (data[0] != kBufferEdgeMark && data[0] != kLargeFileMark)) return std::string(all);
  const std::string_view rest = all.substr(1);
  if (large_file(data, size)) {
    std::string bytes;
    if (rest.empty()) return bytes;
    bytes.reserve(kLargeFile + rest.size());
    while (bytes.size() < kLargeFile) bytes += rest;
    return bytes;
  }
  const size_t filler = kReadBuffer - rest.size() / 2;
  std::string bytes;
  bytes.reserve(filler + rest.size());
  static const char kFiller[] = "ab\r\n";
  for (size_t i = 0; i < filler; ++i) bytes += kFiller[i % 4];
  bytes += rest;
  return bytes;
}

// Lines and quoted items drop NUL bytes; an unquoted text item keeps them.
void check_text(const Text& text, const char* what, bool nul_kept = false) {
  if (text.size() > static_cast<size_t>(textrec::kMaxTextLength)) broken(std::string(what) + " longer than a text");
  if (!nul_kept && text.find('\0') != Text::npos) broken(std::string(what) + " holds a NUL byte");
}

// leading_number's fault number, or 0 with the value in `value`.
int leading_number_error(std::string_view text, double& value) {
  try {
    value = textrec::leading_number(text);
  } catch (const Fault& fault) {
    return fault.error_number;
  }
  return 0;
}

// The number of a line is finite or a fault of the number syntax, and the
// blanks, tabs, line feeds and carriage returns before a decimal number
// and its sign change nothing: without them it reads the same.
void check_number(std::string_view line) {
  double value = 0;
  const int error = leading_number_error(line, value);
  if (error == 0 && !std::isfinite(value)) broken("leading_number gave a value that is not finite");
  if (error != 0 && !one_of(error, {6, 13})) broken("leading_number raised " + std::to_string(error));
  size_t start = line.find_first_not_of(" \t\n");
  if (start == std::string_view::npos || line[start] == '&') return;
  start = line.find_first_not_of(" \t\n\r");
  const std::string_view bare = start == std::string_view::npos ? std::string_view() : line.substr(start);
  if (!bare.empty() && bare[0] == '&') return;  // after a carriage return, "&" is no number
  double bare_value = 0;
  const int bare_error = leading_number_error(bare, bare_value);
  if (bare_error != error || (error == 0 && bare_value != value))
    broken("the bytes before a decimal number changed its value");
}

// read_line's fault number, or 0 with the line in `line`.
int read_line_error(Text& line) {
  try {
    textrec::read_line(kFile, line);
  } catch (const Fault& fault) {
    return fault.error_number;
  }
  return 0;
}

// Every line the model reads, the reader reads the same, and both end alike.
void read_lines(const std::string& bytes) {
  LineModel model(bytes);
  textrec::open_text_file(kName, kFile, textrec::FileMode::input);
  Text line, want;
  for (;;) {
    const bool end = textrec::at_end_of_file(kFile);
    if (end != model.at_end()) broken("the end test differs from the line rules");
    const int want_error = model.read_line(want);
    const int error = read_line_error(line);
    if (error != want_error)
      broken("read_line gave error " + std::to_string(error) + ", the line rules " + std::to_string(want_error));
    if (error != 0) break;
    if (line != want) broken("read_line gave another line than the line rules");
    check_text(line, "a line");
    check_number(line);
  }
  textrec::close_all_files();
}

// The same lines taken by read_plain_line where it takes them and by
// read_line where it refuses: every line, its number and the end must be
// those of the line rules.
void read_plain_lines(const std::string& bytes, uint64_t stop_lengths) {
  LineModel model(bytes);
  textrec::open_text_file(kName, kFile, textrec::FileMode::input);
  Text line, want;
  int64_t number = 0;
  for (;;) {
    if (textrec::at_end_of_file(kFile) != model.at_end()) broken("the end test differs after plain lines");
    if (model.at_end()) break;
    std::string_view taken;
    if (textrec::read_plain_line(kFile, stop_lengths, taken)) {
      if (taken.size() < 64 && (stop_lengths >> taken.size() & 1) != 0) broken("read_plain_line took a stop length");
      if (model.read_line(want) != 0 || taken != want) broken("read_plain_line gave another line than the line rules");
      if (textrec::lines_read(kFile) != ++number) broken("read_plain_line miscounted");
      continue;
    }
    const int want_error = model.read_line(want);
    const int error = read_line_error(line);
    if (error != want_error) broken("read_line after plain lines gave error " + std::to_string(error));
    if (error != 0) break;
    if (line != want) broken("read_line after plain lines gave another line than the line rules");
    if (textrec::lines_read(kFile) != ++number) broken("read_line after plain lines miscounted");
  }
  textrec::close_all_files();
}

// The lines, then the first items of one kind at a time (the bytes
// repeat, so the first items show every kind of item the file holds), and
// that they keep within their limits: an item of any length is read or
// refused in one pass over it.
void read_large_file() {
  textrec::open_text_file(kName, kFile, textrec::FileMode::input);
  Text line;
  try {
    while (!textrec::at_end_of_file(kFile)) {
      textrec::read_line(kFile, line);
      check_text(line, "a line");
    }
  } catch (const Fault& fault) {
    if (fault.error_number != 14) broken("read_line raised " + std::to_string(fault.error_number));
  }
  textrec::close_all_files();
  for (const bool text_items : {true, false}) {
    textrec::open_text_file(kName, kFile, textrec::FileMode::input);
    Text text;
    double real = 0;
    try {
      for (int items = 0; items < kLargeFileItems && !textrec::at_end_of_file(kFile); ++items) {
        if (text_items) textrec::read_items(kFile, text);
        else textrec::read_items(kFile, real);
        check_text(text, "a text item", true);
      }
    } catch (const Fault& fault) {
      if (!one_of(fault.error_number, {6, 13, 14, 62})) broken("an item read raised " + std::to_string(fault.error_number));
    }
    textrec::close_all_files();
  }
}

// Items and lines in the order the bytes choose, until the file ends or a
// read faults.  Every read takes at least one byte, so there are never more
// reads than bytes.
void read_mixed(const std::string& bytes, const uint8_t* choice, size_t choices) {
  textrec::open_text_file(kName, kFile, textrec::FileMode::input);
  Text text, line;
  int16_t whole = 0;
  double real = 0;
  size_t reads = 0;
  try {
    for (size_t i = 0; !textrec::at_end_of_file(kFile); ++i) {
      if (++reads > bytes.size() + 1) broken("a read took no input");
      switch (choice[i % choices] % 5) {
        case 0: textrec::read_items(kFile, text); break;
        case 1: textrec::read_items(kFile, whole); break;
        case 2: textrec::read_items(kFile, real); break;
        case 3: textrec::read_line(kFile, line); break;
        default: textrec::read_items(kFile, text, whole, real); break;
      }
      check_text(text, "a text item", true);
      check_text(line, "a line");
      if (!std::isfinite(real)) broken("a real item that is not finite");
    }
  } catch (const Fault& fault) {
    if (!one_of(fault.error_number, {6, 13, 14, 62}))
      broken("an item read raised " + std::to_string(fault.error_number));
  }
  textrec::close_all_files();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_support::enter_private_dir("textrec_input", argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = file_bytes(data, size);
  fuzz_support::write_bytes(kName, bytes);
  try {
    if (large_file(data, size)) {
      read_large_file();
      return 0;
    }
    read_lines(bytes);
    // The last byte chooses a length to stop at.
    const uint64_t stop_lengths = size > 1 ? uint64_t{1} << (data[size - 1] % 64) : 0;
    read_plain_lines(bytes, stop_lengths);
    static const uint8_t kOneChoice = 0;
    if (size > 0) read_mixed(bytes, data, size);
    else read_mixed(bytes, &kOneChoice, 1);
  } catch (const Fault& fault) {
    broken("a fault escaped: error " + std::to_string(fault.error_number));
  }
  return 0;
}

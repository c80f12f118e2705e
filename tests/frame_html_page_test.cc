// frame --html: the page read back from its own markup, and how it is
// written (the map unchanged, every text escaped, frame by frame with
// memory that does not grow, faults like the map's).
//
// A case of fixtures/frame_html/ holds input/QX_check.txt, picture.txt
// (what the page shows, in the form picture_of_page() gives) and, when the
// run ends through the error report, status.  The Chromium test reads the
// same picture.txt back from the rendered page.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>

#include "test_support.h"

namespace {

using test_support::file_exists;
using test_support::make_scratch_dir;
using test_support::read_file;
using test_support::run_program;
using test_support::write_file;

const std::string kCases = std::string(FIXTURE_DIR) + "/frame_html";

std::vector<std::string> html_cases() {
  std::vector<std::string> cases;
  for (const std::string& dir : test_support::fixture_cases("frame_html"))
    if (file_exists(dir + "/picture.txt")) cases.push_back(dir);
  return cases;
}

int expected_status(const std::string& case_dir) {
  return file_exists(case_dir + "/status") ? std::stoi(read_file(case_dir + "/status")) : 0;
}

// Entities of the page back to bytes: the five of markup, numeric ones
// as UTF-8, &middot;.
std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const size_t semi = s.find(';', i);
    if (s[i] != '&' || semi == std::string::npos) {
      out += s[i];
      continue;
    }
    const std::string name = s.substr(i + 1, semi - i - 1);
    unsigned code = 0;
    if (name == "amp") code = '&';
    else if (name == "lt") code = '<';
    else if (name == "gt") code = '>';
    else if (name == "quot") code = '"';
    else if (name == "middot") code = 0xB7;
    else if (name.rfind("#x", 0) == 0) code = static_cast<unsigned>(std::stoul(name.substr(2), nullptr, 16));
    else if (name.rfind("#", 0) == 0) code = static_cast<unsigned>(std::stoul(name.substr(1)));
    const auto byte = [](unsigned b) { return static_cast<char>(b); };
    if (code < 0x80) out += byte(code);
    else if (code < 0x800) out += {byte(0xC0 | code >> 6), byte(0x80 | (code & 0x3F))};
    else out += {byte(0xE0 | code >> 12), byte(0x80 | (code >> 6 & 0x3F)), byte(0x80 | (code & 0x3F))};
    i = semi;
  }
  return out;
}

std::string strip_tags(const std::string& s) {
  return unescape(std::regex_replace(s, std::regex("<[^>]*>"), ""));
}

std::string first_match(const std::string& s, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(s, m, std::regex(pattern)) ? std::string(m[1]) : std::string();
}

// The lines of one grid, from its markup: the grid is one element whose
// children the browser places in order.  A row label (u) begins a line,
// then come its pieces by column ("kind column+span", "xROWS" for a piece
// over several rows, for variables their label and the last line of their
// tooltip; a red bit "clash column" after the piece it lies on, in the line
// of the row it lies in); a band of free rows is a line of its own.
std::string grid_of_markup(const std::string& grid) {
  const int width = std::stoi(first_match(grid, R"re(class="grid w(\d+))re"));
  struct Piece {
    int column;
    bool clash;
    std::string text;
  };
  struct Line {
    std::string label;
    std::vector<Piece> pieces;
  };
  std::vector<Line> lines;
  std::vector<std::pair<size_t, int>> clashes;   // line, column
  int column = 0;
  bool head = true;
  // Children: a row label; a band (a, of gaps unless its class says s or
  // o); a free piece (i, the same); a piece of a variable (b, or em when
  // it goes on from the row before).
  static const std::regex kChild(
      R"re(<u>(.*?)</u>|<a(?: class=([so]))?>(.*?)</a>|<i((?: class=\w+| class="[^"]*")?) title="[^"]*"></i>|<(b|em)((?: [^>]*)?)>(.*?)</\5>)re");
  static const std::regex kClash(R"re(<i class=x(?: style="?--x:(\d+)(?:;--y:(\d+)")?)?)re");
  const auto span_of = [&](const std::string& attributes) {
    const std::string n = first_match(attributes, R"re(\bn(\d+)\b)re");
    return n.empty() ? width : std::stoi(n);
  };
  const auto kind_of = [](const std::string& classes) {
    return std::regex_search(classes, std::regex(R"re(\bs\b)re"))   ? "space"
           : std::regex_search(classes, std::regex(R"re(\bo\b)re")) ? "out"
                                                                    : "gap";
  };
  for (std::sregex_iterator it(grid.begin(), grid.end(), kChild), end; it != end; ++it) {
    const std::smatch& m = *it;
    if (m[1].matched) {
      if (head) {
        head = false;
        continue;
      }
      lines.push_back({strip_tags(m[1]), {}});
      column = 0;
    } else if (m[3].matched) {
      const std::string band = std::string("band ") + kind_of(m[2]) + " " + std::to_string(width) + "x1";
      lines.push_back({strip_tags(m[3]), {{0, false, band}}});
      column = 0;
    } else if (m[4].matched && !lines.empty()) {
      const int span = span_of(m[4]);
      lines.back().pieces.push_back({column, false, kind_of(m[4]) + (" " + std::to_string(column)) + "+" +
                                                        std::to_string(span)});
      column += span;
    } else if (m[5].matched && !lines.empty()) {
      const std::string attributes = m[6];
      const std::string body = m[7];
      const int span = span_of(attributes);
      const std::string rows = first_match(attributes, R"re(\br(\d+)\b)re");
      std::string title = first_match(attributes, R"re( title="([^"]*)")re");
      title = title.substr(title.rfind('\n') + 1);
      const std::string label = strip_tags(body.substr(0, body.find("<i class=x")));
      const size_t at = lines.size() - 1;
      lines.back().pieces.push_back({column, false, "var " + std::to_string(column) + "+" + std::to_string(span) +
                                                        (rows.empty() ? "" : "x" + rows) + " " + label + " / " +
                                                        unescape(title)});
      for (std::sregex_iterator c(body.begin(), body.end(), kClash); c != end; ++c) {
        const int clash_column = column + ((*c)[1].matched ? std::stoi((*c)[1]) : 0);
        const size_t line = at + static_cast<size_t>((*c)[2].matched ? std::stoi((*c)[2]) : 0);
        clashes.push_back({line, clash_column});
      }
      column += span;
    }
  }
  // A red bit lies in the row of its piece that it names, which for a
  // piece over several rows is labelled after the piece.
  for (const auto& [line, clash_column] : clashes) {
    if (line < lines.size())
      lines[line].pieces.push_back({clash_column, true, "clash " + std::to_string(clash_column)});
    else
      lines.back().pieces.push_back({clash_column, true, "clash (past the grid)"});
  }
  std::string out;
  for (Line& line : lines) {
    std::stable_sort(line.pieces.begin(), line.pieces.end(), [](const Piece& a, const Piece& b) {
      return a.column != b.column ? a.column < b.column : !a.clash && b.clash;
    });
    out += line.label + ":";
    for (size_t k = 0; k < line.pieces.size(); ++k) out += (k == 0 ? " " : ", ") + line.pieces[k].text;
    out += "\n";
  }
  return out;
}

// The page's lines: each ends with CR LF (a line feed alone stands inside
// a tooltip).
std::vector<std::string> page_lines(const std::string& page) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at = page.find("\r\n"); at != std::string::npos; at = page.find("\r\n", from)) {
    lines.push_back(page.substr(from, at - from));
    from = at + 2;
  }
  if (from < page.size()) lines.push_back(page.substr(from));
  return lines;
}

// What the page shows, from its markup: the counts, the frame list, then
// each picture with its grid lines and its fault and conflict items.
std::string picture_of_page(const std::string& page) {
  std::string counts, findings, entries, pictures, items;
  for (const std::string& line : page_lines(page)) {
    if (line.rfind("<p class=counts>", 0) == 0) {
      static const std::regex kCount(R"re(data-count=(\w+)>([^<]+)<)re");
      counts = "counts";
      for (std::sregex_iterator it(line.begin(), line.end(), kCount), end; it != end; ++it)
        counts += " " + std::string((*it)[1]) + "=" + std::string((*it)[2]);
      counts += "\n";
    } else if (line.rfind("<p class=ended>", 0) == 0) {
      counts += "ended " + strip_tags(line) + "\n";
    } else if (line.rfind("<a class=\"finding", 0) == 0 || line.rfind("<p class=\"finding", 0) == 0) {
      // A finding: its level, where, its kind and where it links.
      static const std::regex kFinding(R"re(class="finding (\w+)"(?: href=#(\w+))?><span>(.*?)</span><span>(.*?)</span>)re");
      std::smatch m;
      if (std::regex_search(line, m, kFinding))
        findings += "finding " + std::string(m[1]) + " " + unescape(m[3]) + " " + unescape(m[4]) +
                    (m[2].matched ? " -> #" + std::string(m[2]) : "") + "\n";
    } else if (line.rfind("<h2 class=findings", 0) == 0) {
      counts += "findings heading " + strip_tags(line) + "\n";
    } else if (line.rfind("<a class=", 0) == 0) {
      static const std::regex kCell("<span[^>]*>(.*?)</span>");
      std::string entry;
      for (std::sregex_iterator it(line.begin(), line.end(), kCell), end; it != end; ++it)
        entry += (entry.empty() ? "entry " : "|") + unescape((*it)[1]);
      entries += entry + "\n";
    } else if (line.rfind("<h2>", 0) == 0) {
      pictures += "picture " + strip_tags(line) + "\n";
    } else if (line.rfind("<div class=\"grid", 0) == 0) {
      pictures += grid_of_markup(line);
    } else if (line.rfind("<li class=", 0) == 0) {
      const std::string bit = first_match(line, R"re(data-bit=(\d+))re");
      items += first_match(line, R"re(<li class=(\w+))re") + " line " +
               first_match(line, R"re(data-line=(\d+))re") + (bit.empty() ? "" : " bit " + bit) + "\n";
    } else if (line == "</section>") {
      pictures += items;
      items.clear();
    }
  }
  return counts + findings + entries + pictures + items;
}

// Tags and style rules that would run script or fetch something, and
// links that leave the page; empty for a self-contained page.  The page's
// own script is one inline element at its end, before </body>.
std::string markup_that_reaches_out(std::string page) {
  std::string found;
  const size_t own = page.rfind("<script>");
  const size_t own_end = page.find("</script>\r\n</body>", own);
  if (own == std::string::npos || own_end == std::string::npos) found += "no script of the page's own at its end\n";
  else page.erase(own, own_end + 9 - own);
  static const std::regex kTag("<[^>]*>");
  static const std::regex kReachingTag(R"re(^<(script|link|img|iframe|object|embed)\b|\s(src|srcset|on\w+)=)re",
                                        std::regex::icase);
  for (std::sregex_iterator it(page.begin(), page.end(), kTag), end; it != end; ++it) {
    const std::string tag = it->str();
    const std::string href = first_match(tag, R"re(\shref="?([^" >]*))re");
    const bool leaves = tag.find(" href=") != std::string::npos && href.rfind('#', 0) != 0;
    if (std::regex_search(tag, kReachingTag) || leaves)
      found += tag + "\n";
  }
  const std::string style = first_match(page, "<style>([^<]*)</style>");
  for (const char* rule : {"url(", "@import"})
    if (style.find(rule) != std::string::npos) found += std::string("style: ") + rule + "\n";
  return found;
}

// The map's fault and conflict lines, in order: every line that is not an
// equipment line, a frame title, a column header, a row, a gap line or the
// error report's line.
std::string fault_lines_of_map(const std::string& map) {
  std::string out;
  std::istringstream lines(map);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    bool other = false;
    for (const char* start : {"** ", ";", "  ; Adress", "Internal Error Number"})
      other = other || line.rfind(start, 0) == 0;
    if (!other) out += line + "\n";
  }
  return out;
}

// The lines that the page's fault and conflict items quote from the map.
std::string fault_lines_of_page(const std::string& page) {
  std::string out;
  static const std::regex kItem(R"re(<li class=(?:fault|conflict)[^>]*>.*?</li>)re");
  static const std::regex kCode("<code>(.*?)</code>");
  for (std::sregex_iterator it(page.begin(), page.end(), kItem), end; it != end; ++it) {
    const std::string item = it->str();
    for (std::sregex_iterator c(item.begin(), item.end(), kCode); c != end; ++c)
      out += unescape((*c)[1]) + "\n";
  }
  return out;
}

struct PageRun {
  test_support::RunResult result;
  std::string page;
  std::string map;
};

PageRun run_with_page(const std::string& case_dir) {
  const std::string dir = make_scratch_dir();
  test_support::copy_dir(case_dir + "/input", dir);
  PageRun run;
  run.result = run_program(FRAME_BIN, dir, {"--html", "page.html"});
  run.page = file_exists(dir + "/page.html") ? read_file(dir + "/page.html") : "";
  run.map = file_exists(dir + "/QX_Map.csv") ? read_file(dir + "/QX_Map.csv") : "";
  return run;
}

std::string map_without_page(const std::string& case_dir) {
  const std::string dir = make_scratch_dir();
  test_support::copy_dir(case_dir + "/input", dir);
  run_program(FRAME_BIN, dir);
  return read_file(dir + "/QX_Map.csv");
}

class FrameHtmlCase : public testing::TestWithParam<std::string> {};

TEST_P(FrameHtmlCase, PageShowsTheFramesAndLeavesTheMapAlone) {
  const PageRun run = run_with_page(GetParam());
  // FRAME_HTML_WRITE_PICTURES=1 writes the pictures anew, to be read and
  // compared with the Chromium test's before they are committed.
  if (std::getenv("FRAME_HTML_WRITE_PICTURES") != nullptr) write_file(GetParam() + "/picture.txt", picture_of_page(run.page));
  EXPECT_EQ(run.result.status, expected_status(GetParam())) << run.result.err;
  EXPECT_EQ(run.map, map_without_page(GetParam()));
  EXPECT_EQ(picture_of_page(run.page), read_file(GetParam() + "/picture.txt"));
  EXPECT_EQ(run.page.rfind("<!DOCTYPE html>\r\n", 0), 0u);
  EXPECT_EQ(run.page.size() - run.page.rfind("</html>\r\n"), 9u);
  EXPECT_EQ(markup_that_reaches_out(run.page), "");
  EXPECT_EQ(fault_lines_of_page(run.page), fault_lines_of_map(run.map));
}

// The page, the map, the fault and standard error are the same with every
// fast path off.
TEST_P(FrameHtmlCase, PageIsTheSameWithoutFastPaths) {
  EXPECT_EQ(test_support::differences_between_ways(FRAME_BIN, GetParam() + "/input", {"--html", "page.html"}), "");
}

INSTANTIATE_TEST_SUITE_P(frame_html, FrameHtmlCase, testing::ValuesIn(html_cases()),
                         [](const auto& param) { return test_support::fixture_case_name(param.param); });

TEST(FrameHtml, CasesArePresent) { EXPECT_FALSE(html_cases().empty()); }

TEST(FrameHtml, TextsOfTheCheckFileAreEscaped) {
  const std::string dir = make_scratch_dir();
  test_support::copy_dir(kCases + "/markup_in_check_file/input", dir);
  // Bytes that are not text: a control byte, a Latin-1 byte, then UTF-8.
  write_file(dir + "/QX_check.txt",
             read_file(dir + "/QX_check.txt") + "REG,C,Z,B,,,,,\"\x01 \xE9 \xC3\xA9\",OTHER,I,0,0,16,\r\n");
  PageRun run;
  run.result = run_program(FRAME_BIN, dir, {"--html", "page.html"});
  run.page = read_file(dir + "/page.html");
  ASSERT_EQ(run.result.status, 0);
  for (const char* text : {
           "Z.&lt;script&gt;alert(1)&lt;/script&gt;.x",   // a Variable column, in a block
           "&lt;b&gt;PLC&lt;/b&gt;",                       // an equipment name, in the frame list
           "NET1 &lt;I&gt;P&lt;/I&gt; FR1",               // a frame title
           "Z.Q.it&#39;s",                                 // a quote, in a block and its tooltip
           "&lt;img src=x onerror=alert(3)&gt;",           // a fault line
           "&quot;&#x2401; &#xE9; \xC3\xA9&quot;",         // a control byte, a Latin-1 byte, UTF-8 as it is
       })
    EXPECT_NE(run.page.find(text), std::string::npos) << text;
  for (const char* markup : {"<b>PLC", "<I>P", "<i>P", "<script>alert", "<img"})
    EXPECT_EQ(run.page.find(markup), std::string::npos) << markup;
  EXPECT_EQ(run.page.find("<script"), run.page.rfind("<script>")) << "a script besides the page's own";
}

TEST(FrameHtml, CommandLine) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;   // standard error holds it
  } cases[] = {
      {{"--html"}, 2, "frame: option '--html' needs a value\n"},
      {{"--html="}, 2, "frame: option '--html' needs a file name\n"},
      {{"--html", "QX_Map.csv"}, 2, "must not replace QX_check.txt or QX_Map.csv"},
      {{"--html", "qx_check.TXT"}, 2, "must not replace QX_check.txt or QX_Map.csv"},
      {{"--html=./sub/../QX_check.txt"}, 2, "must not replace QX_check.txt or QX_Map.csv"},
      {{"--html", "missing/page.html"}, 1, "frame: missing/page.html: path not found (error 76, line 10)\n"},
      {{"--html", "/dev/full"}, 1,
       "frame: /dev/full: disk full: the output could not be written (error 61, line 14)\n"},
  };
  const std::string check = read_file(kCases + "/occupancy_example/input/QX_check.txt");
  const std::string map = map_without_page(kCases + "/occupancy_example");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const std::string dir = make_scratch_dir();
    write_file(dir + "/QX_check.txt", check);
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
    const test_support::RunResult r = run_program(FRAME_BIN, dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(read_file(dir + "/QX_check.txt"), check);
    if (c.status == 2) {
      EXPECT_FALSE(file_exists(dir + "/QX_Map.csv")) << "nothing may be written";
    } else {
      // A fault of the page ends the run like one of the map: the map up
      // to the fault, then the report's line.
      const std::string written = read_file(dir + "/QX_Map.csv");
      const size_t report = written.rfind("Internal Error Number ");
      ASSERT_NE(report, std::string::npos);
      EXPECT_EQ(map.rfind(written.substr(0, report), 0), 0u);
    }
  }
}

TEST(FrameHtml, RelativePageNameIsTakenFromTheStartDirectory) {
  const std::string start = make_scratch_dir();
  ASSERT_EQ(mkdir((start + "/check").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((start + "/out").c_str(), 0755), 0);
  test_support::copy_dir(kCases + "/occupancy_example/input", start + "/check");
  const test_support::RunResult r = run_program(FRAME_BIN, start, {"--html", "out/page.html", "check"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(picture_of_page(read_file(start + "/out/page.html")),
            read_file(kCases + "/occupancy_example/picture.txt"));
  EXPECT_FALSE(file_exists(start + "/check/out"));
}

// A check file of `frames` frames, ten to an equipment; each frame has
// three placed variables, one refused at its first bit and one fault line.
std::string many_frames(int frames) {
  std::string check = "English\r\n";
  for (int f = 0; f < frames; ++f) {
    const std::string eqt = "PLC" + std::to_string(f / 10);
    const std::string key = "NET1," + eqt + ",F" + std::to_string(f) + ",";
    if (f % 10 == 0) check += "START_EQT\r\n" + eqt + ",1,JBUS\r\n";
    check += "START_FRAME\r\n" + key + "\r\n2,8,X,100,WORD,,\r\n-\r\n-\r\n";
    for (const char* v : {"A,,,,\"a\",%I,0,0,16,", "B,,,,\"b\",%I,4,0,16,", "C,,,,\"c\",%L,8,0,32,",
                          "D,,,,\"d\",%I,10,0,16,", "E,,,,\"e\",%I,12,0,0,"}) {
      std::string line = std::string("REG,C,Z,V,") + v;
      line.replace(line.find('%'), 1, key);
      check += line + "\r\n";
    }
  }
  return check;
}

struct MeasuredRun {
  int status = -1;
  long peak_kib = -1;   // largest resident set of the run
};

MeasuredRun run_measured(const std::string& dir, const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (chdir(dir.c_str()) != 0 || null < 0) _exit(127);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> argv = {const_cast<char*>(FRAME_BIN)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(FRAME_BIN, argv.data());
    _exit(127);
  }
  MeasuredRun run;
  int status = 0;
  rusage usage{};
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.peak_kib = usage.ru_maxrss;
  }
  return run;
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Variables in the order of their bits and the other way round: the
// picture the map hands over is put in the order of its bits in the second
// case only, and must give the same page.
TEST(FrameHtml, GridDoesNotDependOnTheOrderOfTheLines) {
  const std::string check = read_file(kCases + "/free_row_bands/input/QX_check.txt");
  // Each frame's variable lines (those starting "REG,") in reverse order.
  std::string reversed;
  std::vector<std::string> run;
  std::istringstream lines(check);
  const auto flush = [&] {
    for (auto it = run.rbegin(); it != run.rend(); ++it) reversed += *it;
    run.clear();
  };
  for (std::string line; std::getline(lines, line);) {
    line += "\n";
    if (line.rfind("REG,", 0) == 0) {
      run.push_back(line);
    } else {
      flush();
      reversed += line;
    }
  }
  flush();
  ASSERT_NE(reversed, check);
  std::string pages[2];
  for (int k = 0; k < 2; ++k) {
    const std::string dir = make_scratch_dir();
    write_file(dir + "/QX_check.txt", k == 0 ? check : reversed);
    ASSERT_EQ(run_program(FRAME_BIN, dir, {"--html", "page.html"}).status, 0);
    pages[k] = read_file(dir + "/page.html");
  }
  EXPECT_NE(pages[0].find("<a>"), std::string::npos);   // a band of free rows is drawn
  EXPECT_EQ(pages[0], pages[1]);
}

TEST(FrameHtml, FindingsOfOneFrameBeyondTheListsRoomAreToldAsOneEntry) {
  // 6,000 fault lines in one frame: the list holds the first ones and one
  // entry for the rest, which link to the picture; under the picture stand
  // all of them.
  std::string check = "English\r\nSTART_EQT\r\nP,1,plain\r\nSTART_FRAME\r\nN,P,F,\r\n2,10,x,0,WORD,,\r\n-\r\n-\r\n";
  for (int i = 0; i < 6000; ++i) check += "R,C,V,A" + std::to_string(i) + ",,,,,\"a\",N,P,F,Q,0,0,16,\r\n";
  const std::string dir = make_scratch_dir();
  write_file(dir + "/QX_check.txt", check);
  ASSERT_EQ(run_program(FRAME_BIN, dir, {"--html", "page.html"}).status, 0);
  const std::string page = read_file(dir + "/page.html");
  // (Each line is placed as well, at bit 0: all but the first are conflicts too.)
  const size_t items = occurrences(page, "<li class=");
  EXPECT_EQ(occurrences(page, "<li class=fault id=L"), 6000u);
  const size_t listed = occurrences(page, "<a class=\"finding error\" href=#");
  EXPECT_GT(listed, 1000u);
  EXPECT_LT(listed, items);
  EXPECT_NE(page.find("<a class=\"finding more\" href=#p1><span></span><span></span><span>and " +
                      std::to_string(items - listed) + " more findings"),
            std::string::npos);
}

// A count as the English page writes it: 20,000.
std::string grouped(int n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

TEST(FrameHtml, LargeCheckFileIsDrawnFrameByFrameInLittleMemory) {
  struct Size {
    int frames;
    std::string dir;
    MeasuredRun run;
  } sizes[] = {{500, make_scratch_dir(), {}}, {kSanitized ? 2000 : 20000, make_scratch_dir(), {}}};
  // A child's peak counts this process's resident set at the fork, so
  // both runs start from the same state of this process.
  for (const Size& size : sizes) write_file(size.dir + "/QX_check.txt", many_frames(size.frames));
  for (Size& size : sizes) size.run = run_measured(size.dir, {"--html", "page.html"});
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.frames);
    ASSERT_EQ(size.run.status, 0);
    const std::string map = read_file(size.dir + "/QX_Map.csv");
    ASSERT_EQ(run_measured(size.dir, {}).status, 0);
    EXPECT_TRUE(map == read_file(size.dir + "/QX_Map.csv")) << "the map differs from the one without --html";
    const std::string page = read_file(size.dir + "/page.html");
    const std::string n = grouped(size.frames);
    EXPECT_EQ(occurrences(page, "<section id="), static_cast<size_t>(size.frames));
    EXPECT_EQ(occurrences(page, "<a class=\"entry bad\""), static_cast<size_t>(size.frames));
    EXPECT_NE(page.find("data-count=frames>" + n + "<"), std::string::npos);
    EXPECT_NE(page.find("data-count=placed>" + grouped(3 * size.frames) + "<"), std::string::npos);
    EXPECT_NE(page.find("data-count=conflicts>" + n + "<"), std::string::npos);
    EXPECT_NE(page.find("data-count=faults>" + n + "<"), std::string::npos);
    EXPECT_EQ(page.size() - page.rfind("</html>\r\n"), 9u);
  }
  if (kSanitized) GTEST_SKIP() << "the sanitizer's own bookkeeping grows with the run";
  // Forty times the frames: the peak may grow by less than a megabyte.
  EXPECT_LT(sizes[1].run.peak_kib - sizes[0].run.peak_kib, 1024)
      << sizes[0].run.peak_kib << " KiB for " << sizes[0].frames << " frames, " << sizes[1].run.peak_kib
      << " KiB for " << sizes[1].frames;
}

}  // namespace

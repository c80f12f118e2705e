// frame --html in a browser.  Headless Chromium loads a copy of each case's
// page with a small reader script appended; the reader works out from where
// things are drawn (not from the markup) which row and bits every block,
// free run and red bit covers, and leaves the same picture that the markup
// test compares with picture.txt.  It also notes whether the summary shows
// on top, whether fault lines stand under their grid, and how many scripts
// the page holds: only the reader, so no line of the check file became one.
//
// Chromium is taken from CHROMIUM, or found on PATH; without it the tests
// are skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "test_support.h"

namespace {

using test_support::file_exists;
using test_support::make_scratch_dir;
using test_support::read_file;
using test_support::write_file;

// The script goes in after the page's last byte, so everything it reads is already in the DOM when
// it runs. It writes the same line forms as picture_of_page() in the markup test, so a change to
// either must be made in both. Rows and columns are rounded pixel distances: with rows 22px tall,
// a piece 44px below the grid's top and 124px from its left edge is in row 2, column (124 - 80) /
// 22 = 2. A piece that lands in row 0, among the bit numbers, is reported as outside every row.
// The result is set through textContent, so labels cannot become markup.
const char kReader[] = R"js(
<script>
(function () {
  const box = e => e.getBoundingClientRect();

  // Grid lines by position: the grid is one CSS grid whose rows are as
  // tall as its first (the bit numbers); each row label (u) and each band
  // of free rows starts a line at the row it stands in, and every piece
  // goes to the row its top lies in, at the column its left edge lies on
  // (80px of labels, then 22px a bit).  A piece over several rows says so.
  function gridRows(grid) {
    const g = box(grid);
    const height = box(grid.children[0]).height;
    const rowOf = r => Math.round((r.top - g.top) / height);
    const column = parseFloat(getComputedStyle(grid).gridTemplateColumns.split(' ')[1]);
    const columnOf = left => Math.round((left - g.left - 80) / column);
    const lines = new Map();
    const line = k => {
      if (!lines.has(k)) lines.set(k, {label: '?', pieces: []});
      return lines.get(k);
    };
    // A free piece (i) or a band (a) is of gaps unless its class says s or o.
    const kind = e => e.classList.contains('s') ? 'space' : e.classList.contains('o') ? 'out' : 'gap';
    const lost = [];
    [...grid.children].forEach((e, i) => {
      if (i < 2) return;
      const r = box(e);
      const k = rowOf(r);
      if (e.tagName === 'U') {
        line(k).label = e.textContent;
        return;
      }
      if (e.tagName === 'A') {
        line(k).label = e.textContent;
        line(k).pieces.push({column: 0, clash: false, text: 'band ' + kind(e) + ' ' +
                             Math.round((r.width - 80) / column) + 'x' + Math.round(r.height / height)});
        return;
      }
      const at = columnOf(r.left);
      const rows = Math.round(r.height / height);
      let text;
      if (e.tagName === 'I') {
        text = kind(e) + ' ' + at + '+' + Math.round(r.width / column);
      } else {
        const label = [...e.childNodes].filter(n => n.nodeType === 3 || n.tagName === 'S')
                          .map(n => n.textContent).join('');
        text = 'var ' + at + '+' + Math.round(r.width / column) + (rows > 1 ? 'x' + rows : '') + ' ' + label +
               ' / ' + e.title.split('\n').pop();
      }
      (k > 0 ? line(k).pieces : lost).push({column: at, clash: false, text});
      for (const x of e.querySelectorAll('.x')) {
        const xr = box(x);
        line(rowOf({top: xr.top + 2})).pieces.push({column: columnOf(xr.left + 1), clash: true,
                                                    text: 'clash ' + columnOf(xr.left + 1)});
      }
    });
    const out = [...lines.keys()].sort((a, b) => a - b).map(k => {
      const found = lines.get(k);
      found.pieces.sort((a, b) => a.column - b.column || a.clash - b.clash);
      return found.label + ':' + found.pieces.map((p, i) => (i ? ', ' : ' ') + p.text).join('');
    });
    if (lost.length) out.push('outside every row: ' + lost.map(p => p.text).join(', '));
    return out;
  }

  function layout() {
    const header = document.querySelector('header.run');
    const entries = [...document.querySelectorAll('.entry')];
    const sections = [...document.querySelectorAll('section')];
    const first = sections.length ? box(sections[0]).top : Infinity;
    const top = Math.min(first, ...entries.map(e => box(e).top));
    const under = sections.every(s => {
      const grid = s.querySelector('.grid');
      return !grid || [...s.querySelectorAll('.faults li')].every(li => box(li).top >= box(grid).bottom);
    });
    return 'layout: ' + [
      box(header).bottom <= top ? 'summary on top' : 'summary NOT on top',
      entries.every(e => box(e).bottom <= first) ? 'frame list before the pictures' : 'frame list NOT first',
      sections.every((s, i) => i === 0 || box(s).top >= box(sections[i - 1]).bottom) ? 'pictures in file order'
                                                                                   : 'pictures NOT in order',
      under ? 'faults under their grid' : 'faults NOT under their grid',
      document.scripts.length - 1 + ' script besides the reader',
    ].join(', ');
  }

  const out = [];
  const counts = [...document.querySelectorAll('[data-count]')].map(e => e.dataset.count + '=' + e.textContent);
  out.push('counts ' + counts.join(' '));
  for (const e of document.querySelectorAll('.ended')) out.push('ended ' + e.textContent);
  for (const e of document.querySelectorAll('h2.findings')) out.push('findings heading ' + e.textContent);
  for (const e of document.querySelectorAll('.finding'))
    out.push('finding ' + e.classList[1] + ' ' + e.children[0].textContent + ' ' + e.children[1].textContent +
             (e.hash ? ' -> ' + e.hash : ''));
  for (const e of document.querySelectorAll('a.entry'))
    out.push('entry ' + [...e.children].map(c => c.textContent).join('|'));
  for (const s of document.querySelectorAll('section')) {
    out.push('picture ' + s.querySelector('h2').textContent);
    const grid = s.querySelector('.grid');
    if (grid) out.push(...gridRows(grid));
    for (const li of s.querySelectorAll('.faults li'))
      out.push(li.className + ' line ' + li.dataset.line +
               (li.dataset.bit === undefined ? '' : ' bit ' + li.dataset.bit));
  }
  out.push(layout());
  const pre = document.createElement('pre');
  pre.id = 'picture';
  pre.textContent = out.join('\n') + '\n';
  document.body.appendChild(pre);
})();
</script>
)js";

// The last line the reader writes when every check in layout() holds; wording and order must match
// that function exactly. The count is document.scripts.length - 1, so the 1 is the inline script
// that the page itself carries.
const char kLayout[] =
    "layout: summary on top, frame list before the pictures, pictures in file order, faults under their grid, "
    "1 script besides the reader\n";

// Returns the path of a browser that can be executed, or an empty string, which makes the test
// skip.
std::string find_chromium() {
  const char* chosen = std::getenv("CHROMIUM");
  // A CHROMIUM that is set and not empty decides alone: if it cannot be executed the result is
  // empty, and PATH is not tried.
  if (chosen != nullptr && *chosen != 0) return access(chosen, X_OK) == 0 ? chosen : "";
  // An unset PATH must become an empty string here, because a std::string cannot be built from a
  // null pointer.
  std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
  // The order of directories counts before the order of names: chromium-browser in an earlier
  // directory wins over chromium in a later one. Empty PATH entries are passed over.
  for (std::string dir; std::getline(path, dir, ':');)
    for (const char* name : {"chromium", "chromium-browser"})
      if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
  return "";
}

// Text of the serialised DOM back to bytes.
std::string unescape(const std::string& s) {
  // The serialiser writes a no-break space as an entity, so it is turned back into its two UTF-8
  // bytes to compare equal with picture.txt.
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", "\xC2\xA0"}, {"&amp;", "&"}};
  std::string out;
  // The loop header does not advance i; each pass does so itself, by the length of an entity or by
  // one byte.
  for (size_t i = 0; i < s.size();) {
    bool done = false;
    // Entities are matched against the input only, never against what was already decoded, so
    // "&amp;lt;" gives "&lt;" and not "<". Near the end of the text compare() sees a shorter
    // piece, which simply does not match.
    for (const auto& [entity, text] : kEntities)
      if (s.compare(i, std::string(entity).size(), entity) == 0) {
        out += text;
        i += std::string(entity).size();
        done = true;
        break;
      }
    // An ampersand that starts none of the listed entities is kept as it stands.
    if (!done) out += s[i++];
  }
  return out;
}

// Loads a copy of the page with the reader and returns what the reader
// wrote, or a description of what went wrong.
std::string rendered_picture(const std::string& chromium, const std::string& page) {
  const std::string dir = make_scratch_dir();
  // The reader is added to a copy, so the page that frame wrote stays as it was.
  write_file(dir + "/read.html", read_file(page) + kReader);
  // The arguments up to the browser's path belong to timeout: it ends the browser after 90 seconds
  // and kills it 10 seconds later if it is still there. A browser that hangs thus becomes a failed
  // status instead of a test that never ends.
  std::vector<std::string> args = {"--kill-after=10", "90", chromium, "--headless", "--disable-gpu",
                                   "--no-first-run", "--disable-background-networking"};
  // Chromium refuses to start as root while its sandbox is on.
  if (geteuid() == 0) args.push_back("--no-sandbox");
  // A profile of its own keeps this run apart from other Chromium processes, which would otherwise
  // contend for the same profile's lock.
  args.push_back("--user-data-dir=" + dir + "/profile");
  // Prints the DOM as it stands after the scripts have run, which is how the reader's result gets
  // to standard output.
  args.push_back("--dump-dom");
  args.push_back("file://" + dir + "/read.html");
  const test_support::RunResult r = test_support::run_program("timeout", dir, args);
  // The dump also holds the reader's source, but that builds the element by calls and never spells
  // out this tag, so the first match is the result itself.
  const std::string open = "<pre id=\"picture\">";
  const size_t from = r.out.find(open);
  // The result's own "<" signs are escaped in the dump, so the first closing tag after the start
  // is the right one. If the start was not found, this search begins at npos and finds nothing
  // either.
  const size_t to = r.out.find("</pre>", from);
  if (r.status != 0 || from == std::string::npos || to == std::string::npos)
    return "chromium ended with status " + std::to_string(r.status) + " and no picture\n" + r.err;
  // Only the text between the tags is decoded; the length leaves out the opening tag, which from
  // still points at.
  return unescape(r.out.substr(from + open.size(), to - from - open.size()));
}

// Only cases with a picture.txt can be compared, so other directories are left out. This runs
// while the tests are being registered, before any test body.
std::vector<std::string> html_cases() {
  std::vector<std::string> cases;
  for (const std::string& dir : test_support::fixture_cases("frame_html"))
    if (file_exists(dir + "/picture.txt")) cases.push_back(dir);
  return cases;
}

// The parameter is the directory of one case, with its input, its picture.txt and perhaps a status
// file.
class FrameHtmlInChromium : public testing::TestWithParam<std::string> {};

// Runs frame on a copy of the case, renders the page it wrote and compares the picture drawn with
// the expected one.
TEST_P(FrameHtmlInChromium, DrawsWhatThePageSays) {
  const std::string chromium = find_chromium();
  // The skip leaves the test body at once, before frame is run.
  if (chromium.empty()) GTEST_SKIP() << "no chromium on PATH or in CHROMIUM";
  const std::string dir = make_scratch_dir();
  // frame writes its map and page into its working directory, so it works on a copy and the
  // fixture stays unchanged.
  test_support::copy_dir(GetParam() + "/input", dir);
  const test_support::RunResult r = test_support::run_program(FRAME_BIN, dir, {"--html", "page.html"});
  // A case without a status file must end with 0. A case that has one is expected to end with that
  // status, and its page is still rendered and compared.
  const int status = file_exists(GetParam() + "/status") ? std::stoi(read_file(GetParam() + "/status")) : 0;
  // A wrong status stops the test here, since the page may then be missing or incomplete.
  ASSERT_EQ(r.status, status) << r.err;
  // picture.txt is shared with the markup test, which knows no positions, so the layout line is
  // added here and not kept in the file. When the browser fails, the description of the failure
  // takes the picture's place and shows up in the mismatch.
  EXPECT_EQ(rendered_picture(chromium, dir + "/page.html"), read_file(GetParam() + "/picture.txt") + kLayout);
}

// Each case directory becomes a test of its own, named after the case, so one can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(frame_html, FrameHtmlInChromium, testing::ValuesIn(html_cases()),
                         [](const auto& param) { return test_support::fixture_case_name(param.param); });

}  // namespace

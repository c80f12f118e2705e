/*
 * Builds the entries of the findings list as markup in one buffer and writes them out in batches.
 * list_finding appends an entry and remembers where a conflict's bit link stands;
 * write_listed_findings rewrites those links if need be, prints the batch and empties the buffer.
 * The totals outlast each batch, so findings_heading can still tell whether anything was found.
 */
#include "frame/page/page_findings.h"

#include "frame/page/page_text.h"
#include "textrec/text_output.h"

namespace frame {

void list_finding(FindingsList& list, const Words& w, const PageFinding& finding, int64_t picture,
                  bool in_frame) {
  // Counted before the room check, so the totals include findings that get no entry of their own.
  ++(finding.error ? list.errors : list.others);
  std::string& out = list.pending;
  // Checked before an entry is begun, so the last one may run past the limit but is not cut short.
  if (out.size() >= kMostPendingBytes) {
    ++list.unlisted;
    list.unlisted_picture = picture;
    return;
  }
  const char* const level = finding.error ? "error" : "warning";
  const bool linked = finding.error ? finding.line > 0 : in_frame;
  if (linked && !finding.error) {
    // A warning of a line of a frame: the frame's picture.
    out += "<a class=\"finding ";
    out += level;
    out += "\" href=#p";
    add_number(out, picture);
    out += '>';
  } else if (linked) {
    out += "<a class=\"finding ";
    out += level;
    out += "\" href=#";
    if (finding.conflict && finding.bit >= 0) {
      const size_t at = out.size();
      out += 'p';
      add_number(out, picture);
      out += 'b';
      add_number(out, finding.bit);
      // An offset stays valid when the string moves as it grows. For picture 7 and bit 42 the size
      // is 5, for "p7b42".
      list.bit_links.push_back({at, out.size() - at, finding.line});
    } else {
      out += 'L';
      add_number(out, finding.line);
    }
    out += '>';
  } else {
    out += "<p class=\"finding ";
    out += level;
    out += "\">";
  }
  // Where: the line of the check file, or of another file, by name.
  out += "<span>";
  if (finding.file != "QX_check.txt" && !finding.file.empty()) {
    append_html(out, finding.file);
    out += ' ';
  }
  if (finding.line > 0) {
    out += w.line;
    add_number(out, finding.line);
  }
  out += "</span><span>";
  append_html(out, finding.kind);
  out += "</span><span>";
  append_html(out, finding.message);
  out += linked ? "</span></a>" : "</span></p>";
  out += "\r\n";
}

void write_listed_findings(FindingsList& list, const Words& w, int page_file, bool grid_drawn) {
  // No unlisted count is lost here, since findings go unlisted only once pending is full.
  if (list.pending.empty()) return;
  if (list.unlisted != 0) {
    list.pending += "<a class=\"finding more\" href=#p";
    add_number(list.pending, list.unlisted_picture);
    list.pending += "><span></span><span></span><span>";
    list.pending += w.more_findings_1;
    add_number(list.pending, list.unlisted);
    list.pending += w.more_findings_2;
    list.pending += "</span></a>\r\n";
    list.unlisted = 0;
  }
  if (!grid_drawn) {
    // The conflicts link to their items instead of their bits.
    std::string entries;
    size_t from = 0;
    for (const FindingsList::BitLink& link : list.bit_links) {
      entries.append(list.pending, from, link.at - from);
      entries += 'L';
      add_number(entries, link.line);
      from = link.at + link.size;
    }
    entries.append(list.pending, from);
    list.pending.swap(entries);
  }
  // Written as one record: the entries end with their line ends.
  std::string_view entries = list.pending;
  entries.remove_suffix(2);
  textrec::print_line(page_file, entries);
  // Cleared only after printing, because entries views this text; the link offsets mean nothing
  // without it.
  list.pending.clear();
  list.bit_links.clear();
}

std::string findings_heading(const FindingsList& list, const Words& w) {
  std::string out = "<h2 class=findings id=findings>";
  if (list.errors + list.others == 0) return out + w.no_findings + "</h2>";
  out += w.findings;
  return out + "</h2>";
}

}  // namespace frame

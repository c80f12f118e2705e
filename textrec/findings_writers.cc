/*
 * Settles where findings go and in which format, then starts the writers. choose_findings only
 * fills in a FindingsChoice from the option words; start_findings_writers acts on it, opening each
 * output before a writer puts its first bytes there. Both outputs are statics because the text and
 * SARIF writers keep a pointer to theirs until the run ends. The two escaping functions below
 * serve writers whose formats reserve certain bytes.
 */
#include "textrec/findings_writers.h"

#include <cerrno>
#include <cstring>

#include "textrec/command_line.h"
#include "textrec/output_directory.h"
#include "textrec/platform.h"

namespace textrec {

namespace {

// One output per place: standard error and the findings file.
FindingsOutput g_stderr;
FindingsOutput g_file;

void add_writer(FindingsOutput& out, FindingsFormat format, bool quiet, const char* version) {
  switch (format) {
    case FindingsFormat::text: add_text_writer(out, quiet); break;
    case FindingsFormat::json: add_json_writer(out); break;
    case FindingsFormat::sarif: add_sarif_writer(out, version); break;
    case FindingsFormat::github: add_github_writer(out); break;
  }
}

}  // namespace

bool parse_findings_format(const Text& word, FindingsFormat& format) {
  static const struct {
    const char* word;
    FindingsFormat format;
  } kFormats[] = {{"text", FindingsFormat::text},
                  {"json", FindingsFormat::json},
                  {"sarif", FindingsFormat::sarif},
                  {"github", FindingsFormat::github}};
  // An unknown word leaves `format` as it was.
  for (const auto& f : kFormats)
    if (word == f.word) {
      format = f.format;
      return true;
    }
  return false;
}

bool choose_findings(const Text& format_word, const Text& findings_file, bool quiet, FindingsChoice& choice,
                     Text& problem) {
  choice = FindingsChoice();
  choice.quiet = quiet;
  if (!format_word.empty() && !parse_findings_format(format_word, choice.format)) {
    problem = "unknown format '" + format_word + "' for --format (text, json, sarif or github)";
    return false;
  }
  if (!findings_file.empty()) {
    choice.to_file = true;
    choice.file_path = path_of_named_output(findings_file);
    // When output_path changes the name, the path shown is derived from the resolved file_path, so
    // that messages name the place really written; otherwise the word is shown untouched.
    choice.file_shown = output_path(findings_file) != findings_file ? path_as_given(choice.file_path) : findings_file;
  }
  choice.version = TOOLS_VERSION;
  return true;
}

bool start_findings_writers(const FindingsChoice& choice) {
  if (choice.to_file) {
    // Opened before any writer is added, so a failure returns with no sink registered by this
    // call.
    if (!open_findings_file(g_file, choice.file_path, choice.file_shown)) {
      platform::write_message(Text(findings_program()) + ": " + choice.file_shown +
                              ": cannot create the findings file: " + std::strerror(errno) + "\n");
      return false;
    }
    // Quiet is not passed on here: with -q the file still gets its findings, and only the text on
    // standard error is cut down.
    add_writer(g_file, choice.format, false, choice.version);
    open_findings_stderr(g_stderr);
    add_text_writer(g_stderr, choice.quiet);
    return true;
  }
  open_findings_stderr(g_stderr);
  // Quiet leaves only the fault's plain words, which the text gives.
  add_writer(g_stderr, choice.quiet ? FindingsFormat::text : choice.format, choice.quiet, choice.version);
  return true;
}

Text artifact_uri(std::string_view shown) {
  static const char kHex[] = "0123456789ABCDEF";
  Text path(shown);
  for (char& c : path)
    if (platform::is_path_separator(c)) c = '/';
  Text uri;
  const bool absolute = platform::is_absolute_path(Text(shown));
  if (absolute) uri = path.starts_with("/") ? "file://" : "file:///";
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    // A colon stays only as the second byte of an absolute path, after a drive letter; a relative
    // "a:b" becomes "a%3Ab".
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/' || (absolute && c == ':' && i == 1);
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

Text github_escaped(std::string_view text, bool property) {
  Text s;
  for (const char c : text) {
    switch (c) {
      // The percent sign is escaped too, so that a literal "%0A" in the text becomes "%250A" and
      // is not read back as a line feed.
      case '%': s += "%25"; break;
      case '\r': s += "%0D"; break;
      case '\n': s += "%0A"; break;
      case ':': s += property ? "%3A" : ":"; break;
      case ',': s += property ? "%2C" : ","; break;
      default: s += c;
    }
  }
  return s;
}

}  // namespace textrec

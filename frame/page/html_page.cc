#include "frame/page/html_page.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "frame/address_text.h"
#include "textrec/file_guard.h"
#include "textrec/short_copy.h"
#include "textrec/text_output.h"

namespace frame {

namespace {

using std::string;

// The page's own words, English and French, chosen by the check file's
// language line like the map's texts.
struct Words {
  const char* lang;
  const char* frame_map_of;
  const char* one_equipment;
  const char* many_equipment;
  const char* one_frame;
  const char* many_frames;
  const char* one_placed;
  const char* many_placed;
  const char* one_conflict;
  const char* many_conflicts;
  const char* one_fault;
  const char* many_faults;
  const char* one_variable_placed;
  const char* many_variables_placed;
  const char* legend;
  const char* frames_heading;
  const char* columns[6];
  const char* outside_heading;
  const char* outside_entry;
  const char* before_first_frame;
  const char* after_equipment_1;   // + equipment name
  const char* after_equipment_2;   // + frame key
  const char* equipment_type_1;    // + name
  const char* equipment_type_2;    // + type
  const char* line;                // "line "
  const char* held_already_1;      // ": bit "
  const char* held_already_2;      // " is held already; "
  const char* refused;
  const char* keeps;               // + bit range
  const char* bit;
  const char* bits;
  const char* to;
  const char* asked_1;             // ", of "
  const char* asked_2;             // " asked for"
  const char* free_words;
  const char* space_words;
  const char* out_words;
  const char* clash_words;         // after "bit N"
  const char* head;                // the label of the bit numbers
  const char* cut_1;               // + map size
  const char* cut_2;
  const char* ended_here;
  const char* ended_before_picture;
  const char* ended_at_fault_1;    // + the fault's words
  const char* ended_at_fault_2;
  bool zero_is_one;                // French counts 0 and 1 in the singular
};

const Words kEnglish = {
    "en",
    "Frame map of ",
    "equipment", "equipment",
    "frame", "frames",
    "placed variable", "placed variables",
    "conflict", "conflicts",
    "fault line", "fault lines",
    "variable placed", "variables placed",
    "Bits:<b class=c0></b>placed variable<i class=g></i>free<i class=s></i>free space after the last one"
    "<i class=o></i>past the frame's length<i class=f></i>free rows, drawn as one band<i class=x></i>wanted by two variables",
    "Frames",
    {"Equipment", "Frame", "Data type", "Start", "Length", "Faults"},
    "Variable lines outside any frame",
    "(variable lines outside any frame)",
    "These lines come before the first frame; with no frame key yet, each is read as a variable of no frame.",
    "These lines come after the equipment line of ",
    " and before its first frame; they are matched against the key of the frame before, ",
    "Equipment ", ", type ",
    "line ",
    ": bit ", " is held already; ",
    "the variable is refused",
    "the variable keeps ",
    "bit ", "bits ", " to ",
    ", of ", " asked for",
    "free: ", "free space: ", "past the frame's length: ",
    ": wanted by a second variable",
    "bit",
    " &middot; the frame is longer than the ", " bits of the map; only those are drawn",
    "the run ended here",
    "The run ended before this picture was drawn.",
    "The run ended at a fault: ", ". The map ends with its Internal Error Number line.",
    false,
};

const Words kFrench = {
    "fr",
    "Carte des trames de ",
    "équipement", "équipements",
    "trame", "trames",
    "variable placée", "variables placées",
    "conflit", "conflits",
    "ligne en défaut", "lignes en défaut",
    "variable placée", "variables placées",
    "Bits\u00a0:<b class=c0></b>variable placée<i class=g></i>libre<i class=s></i>espace libre après "
    "la dernière<i class=o></i>au-delà de la longueur de la trame<i class=f></i>lignes "
    "libres, dessinées en une bande<i class=x></i>voulu par deux variables",
    "Trames",
    {"Équipement", "Trame", "Type de données", "Début", "Longueur", "Défauts"},
    "Lignes de variables hors de toute trame",
    "(lignes de variables hors de toute trame)",
    "Ces lignes précèdent la première trame\u00a0; sans clé de trame encore, chacune "
    "est lue comme une variable sans trame.",
    "Ces lignes suivent la ligne d'équipement de ",
    " et précèdent sa première trame\u00a0; elles sont comparées à la clé "
    "de la trame précédente, ",
    "Équipement ", ", type ",
    "ligne ",
    "\u00a0: le bit ", " est déjà pris\u00a0; ",
    "la variable est refusée",
    "la variable garde ",
    "bit ", "bits ", " à ",
    ", sur ", " demandés",
    "libre\u00a0: ", "espace libre\u00a0: ", "au-delà de la longueur de la trame\u00a0: ",
    "\u00a0: voulu par une seconde variable",
    "bit",
    " &middot; la trame dépasse les ", " bits de la carte\u00a0; seuls ceux-ci sont dessinés",
    "l'exécution s'est arrêtée ici",
    "L'exécution s'est arrêtée avant que cette image soit dessinée.",
    "L'exécution s'est arrêtée sur une faute\u00a0: ",
    ". La carte se termine par sa ligne Internal Error Number.",
    true,
};

const Words& words(const CheckerState& state) { return state.english ? kEnglish : kFrench; }

// The style sheet, written once in the head.  Short names, since a plant's
// page holds hundreds of thousands of them:
//   section: a picture; .grid: its grid, one CSS grid of 80px for the row
//   labels and --w columns of 22px for the bits, placed in order by the
//   browser (each piece says only how many columns and rows it spans);
//   u: a row's label (the row's one element); s: the bit numbers;
//   b: a piece of a placed variable, c0 to c5 its colour, k when it goes on
//   from the row before, m when it goes on in the next, n1 to n31 the
//   columns it spans when not the whole row, r2 to r32 the rows it spans;
//   i: free bits (gaps), s free space, o past the frame's length, n1 to n31
//   the columns they span when not the whole row; a: whole free rows drawn
//   as one band (its label gives their address range), of gaps, or s or o;
//   .x (inside a b) a bit that a second variable wanted.
// The most frequent elements, gaps and bands of gaps, need no class.  (The
// legend keeps classes of its own: g, f.)
// A grid lays out only when it comes into view (content-visibility), at
// the size its --h rows take.
const char* const kStyle[] = {
    "body{margin:16px 24px;font:14px/1.4 system-ui,sans-serif;color:#1d1d1d;background:#fff}",
    "main{display:flex;flex-direction:column;gap:4px}",
    "header.run{order:0}",
    ".list,.entry{order:1}",
    "section{order:2;display:flex;flex-direction:column;gap:6px;margin-top:16px;padding-top:8px;"
    "border-top:2px solid #c8ced6}",
    "h1{font-size:20px;margin:0 0 4px}h2{font-size:15px;margin:0;white-space:pre-wrap}.list{margin-top:12px}",
    "code,.grid,.entry{font-family:ui-monospace,Menlo,Consolas,monospace}",
    ".counts span{font-weight:bold}.ended{color:#b00000;font-weight:bold}",
    ".entry{display:grid;grid-template-columns:10em 24em 8em 6em 5em auto;gap:0 10px;padding:2px 4px;"
    "font-size:13px;color:inherit;text-decoration:none;border-bottom:1px solid #eee}",
    ".entry span{overflow:hidden;text-overflow:ellipsis;white-space:pre}",
    "a.entry:hover{background:#eef4fb}.entry.head{font-weight:bold;border-bottom:1px solid #999}",
    ".entry.bad .mark,.sum.bad{color:#b00000;font-weight:bold}",
    ".eqt{margin:0;color:#555}.sum{order:2;margin:0;color:#555}",
    ".faults{order:3;margin:0;padding-left:1.5em}.faults:not(:has(li)){display:none}",
    ".faults li{margin:4px 0}.where{color:#b00000}",
    ".faults code{display:block;white-space:pre-wrap;word-break:break-all;min-height:1.3em}",
    ".grid{order:1;display:grid;grid-template-columns:80px repeat(var(--w),22px);grid-auto-rows:22px;"
    "width:max-content;font-size:11px;content-visibility:auto;"
    "contain-intrinsic-size:auto calc(80px + var(--w)*22px) auto calc(var(--h)*22px)}",
    ".w8{--w:8}.w16{--w:16}.w32{--w:32}",
    ".grid>*{box-sizing:border-box;overflow:hidden;white-space:nowrap;text-overflow:ellipsis;"
    "grid-column:span var(--w);text-decoration:none;font-style:normal}",
    ".grid>u{grid-column:span 1;text-align:right;padding-right:6px;color:#555;line-height:22px}",
    ".grid>u:first-child,.grid>s{color:#888;font-size:10px;line-height:24px}",
    ".grid>s{white-space:pre;tab-size:22px;padding-left:7px;text-overflow:clip}",
    ".grid>b,.grid>em,.grid>i,.legend>b,.legend>i{"
    "background-image:linear-gradient(to right,rgba(0,0,0,.13) 1px,transparent 1px);background-size:22px 100%}",
    ".grid>i:not(.s,.o),.legend>.g{border-bottom:1px solid #e2e2e2}.s{background-color:#dde5ee}",
    ".o{background-color:#f3f3f3;background-image:repeating-linear-gradient(135deg,#f3f3f3 0 3px,#d6d6d6 3px 4px)}",
    ".grid>b,.grid>em,.legend>b{position:relative;z-index:0;margin:1px 0;padding:0 4px;line-height:18px;"
    "border:1px solid #3a4a5e;border-radius:4px;font-weight:600}",
    ".k{border-left-style:dashed;border-top-left-radius:0;border-bottom-left-radius:0}",
    ".m{border-right-style:dashed;border-top-right-radius:0;border-bottom-right-radius:0}",
    ".c0,b:nth-of-type(6n+1){background-color:#a9d3f5}.c1,b:nth-of-type(6n+2){background-color:#b8e3b0}",
    ".c2,b:nth-of-type(6n+3){background-color:#f6d59a}.c3,b:nth-of-type(6n+4){background-color:#d7c2f0}",
    ".c4,b:nth-of-type(6n+5){background-color:#f4b7c9}.c5,b:nth-of-type(6n){background-color:#a7e2dc}",
    ".x{position:absolute;z-index:-1;top:-2px;left:-1px;width:22px;height:22px;box-sizing:border-box;"
    "background:rgba(220,0,0,.55);box-shadow:inset 0 0 0 2px #c00000}",
    ".grid .x::after{content:\"!\";position:absolute;right:2px;bottom:0;line-height:11px;font-size:10px;"
    "color:#c00000;font-weight:bold}",
    ".grid>a{grid-column:1/-1;text-align:right;padding-right:calc(var(--w)*22px + 6px);line-height:20px;"
    "color:#555;border-top:1px dashed #8a97a8;border-bottom:1px dashed #8a97a8;text-overflow:clip;"
    "background:linear-gradient(to right,#fff 80px,transparent 80px),"
    "linear-gradient(to right,rgba(0,0,0,.13) 1px,transparent 1px) 80px 0/22px 100%}",
    ".grid>a.s{background-color:#dde5ee}",
    ".grid>a.o{background:linear-gradient(to right,#fff 80px,transparent 80px),"
    "repeating-linear-gradient(135deg,#f3f3f3 0 3px,#d6d6d6 3px 4px)}",
    ".legend>.f{border-top:1px dashed #8a97a8;border-bottom:1px dashed #8a97a8;box-sizing:border-box}",
    ".legend>i,.legend>b{display:inline-block;width:30px;height:16px;margin:0 4px 0 10px;"
    "vertical-align:middle;line-height:16px;position:static}",
    ".legend>.x{width:22px}",
};

constexpr int kColours = 6;   // c0 to c5
constexpr int kLargestSpan = 32;   // n1 to n31, r2 to r32

// --- escaping ----------------------------------------------------------

// Length of the well-formed UTF-8 sequence at s[i], 0 when there is none.
size_t utf8_length(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) n = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) n = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) n = 4;
  if (n == 0 || i + n > s.size()) return 0;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < n; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return n;
}

void append_hex_reference(string& out, unsigned value) {
  static const char kDigits[] = "0123456789ABCDEF";
  string digits;
  do {
    digits.insert(digits.begin(), kDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  out += "&#x";
  out += digits;
  out += ';';
}

// Text for the page, usable in content and in quoted attributes, added to out.
struct PlainBytes {
  bool plain[256] = {};
  PlainBytes() {
    for (int c = 0x20; c < 0x7F; ++c) plain[c] = c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
  }
};
const PlainBytes kPlain;

bool plain_byte(unsigned char c) { return kPlain.plain[c]; }

// Whether s needs no escaping: printable ASCII other than markup.
bool is_plain(std::string_view s) {
  bool plain = true;
  for (const char c : s) plain &= plain_byte(static_cast<unsigned char>(c));
  return plain;
}

// Whether the n bytes at s need no escaping, as is_plain.  Reads up to 15
// bytes past them, which the caller's text has room for; they do not count.
bool plain_bytes(const char* s, size_t n) {
#if defined(__SSE2__)
  // The bytes of a block that are not plain, as bytes of all ones: outside
  // 20h to 7Eh (which adding 60h moves to -128 to -34, as signed bytes),
  // or markup (& and ' are 26h and 27h: 27h with the low bit set).
  const auto not_plain = [s](size_t i) __attribute__((always_inline)) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i other = _mm_cmpgt_epi8(_mm_add_epi8(v, _mm_set1_epi8(0x60)), _mm_set1_epi8(-34));
    const __m128i amp_or_apostrophe = _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(1)), _mm_set1_epi8('\''));
    const __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
    const __m128i angle = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')), _mm_cmpeq_epi8(v, _mm_set1_epi8('>')));
    return _mm_or_si128(_mm_or_si128(other, amp_or_apostrophe), _mm_or_si128(quote, angle));
  };
  // Whole blocks, looked at together; then the last part block.
  __m128i found = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 16 <= n; i += 16) found = _mm_or_si128(found, not_plain(i));
  unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(found));
  if (i != n) bits |= static_cast<unsigned>(_mm_movemask_epi8(not_plain(i))) & ((1u << (n - i)) - 1);
  return bits == 0;
#else
  return is_plain(std::string_view(s, n));
#endif
}

// Whether s needs no escaping, read without going past its end: the
// last block of sixteen overlaps the one before.
bool plain_text(std::string_view s) {
  if (s.size() < 16) return is_plain(s);
  return plain_bytes(s.data(), s.size() - s.size() % 16) && plain_bytes(s.data() + s.size() - 16, 16);
}

void append_html(string& out, std::string_view s) {
  if (plain_text(s)) {   // the usual text
    out += s;
    return;
  }
  for (size_t i = 0; i < s.size(); ++i) {
    // Runs of plain bytes go over at once.
    size_t plain = i;
    while (plain < s.size() && plain_byte(static_cast<unsigned char>(s[plain]))) ++plain;
    if (plain != i) {
      out.append(s.data() + i, plain - i);
      i = plain;
      if (i == s.size()) break;
    }
    const unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      case '\'': out += "&#39;"; continue;
      case '\t': out += '\t'; continue;
      default: break;
    }
    if (c < 0x20) {
      append_hex_reference(out, 0x2400u + c);   // the control's picture
    } else if (c == 0x7F) {
      append_hex_reference(out, 0x2421u);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (size_t n = utf8_length(s, i); n != 0) {
      out.append(s.substr(i, n));
      i += n - 1;
    } else {
      append_hex_reference(out, c);   // a byte of another code page: its Latin-1 character
    }
  }
}

// Code points of a text as the page shows it (near enough for a width).
size_t shown_length(std::string_view s) {
  size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// append_html for a label's text; returns shown_length(s).
size_t append_label_text(string& out, std::string_view s) {
  if (is_plain(s)) {
    out += s;
    return s.size();
  }
  append_html(out, s);
  return shown_length(s);
}

string html_text(std::string_view s) {
  string out;
  append_html(out, s);
  return out;
}

void add_number(string& out, int64_t n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

string number(int64_t n) { return std::to_string(n); }

// n and the word for n things.
void add_counted(string& out, const Words& w, int64_t n, const char* one, const char* many) {
  add_number(out, n);
  out += ' ';
  out += n == 1 || (n == 0 && w.zero_is_one) ? one : many;
}

void put(const CheckerState& state, std::string_view line) { textrec::print_line(state.page->page_file, line); }

// Nearest signed 32-bit integer, halves to even; false outside the range.
bool nearest_int32(double x, int32_t& out) {
  if (x >= INT32_MIN && x <= INT32_MAX && static_cast<int32_t>(x) == x) {   // the usual case: a whole number
    out = static_cast<int32_t>(x);
    return true;
  }
  const double r = std::nearbyint(x);
  if (!(r >= INT32_MIN && r <= INT32_MAX)) return false;
  out = static_cast<int32_t>(r);
  return true;
}

int32_t bits_per_row(int16_t unit_size) { return unit_size == 8 ? 8 : unit_size == 32 ? 32 : 16; }

void add_bit_range(string& out, const Words& w, int32_t from, int32_t count) {
  out += count == 1 ? w.bit : w.bits;
  add_number(out, from);
  if (count == 1) return;
  out += w.to;
  add_number(out, from + count - 1);
}

string bit_range(const Words& w, int32_t from, int32_t count) {
  string out;
  add_bit_range(out, w, from, count);
  return out;
}

// --- the grid ----------------------------------------------------------
//
// A grid is built in place in PageState::grid and written, with the lines
// after it, as one record.
// Each variable and each run of free bits first makes room for the most it
// can write, then writes without further checks.  The grid is drawn from
// the list of its variables: between two of them, and after the last,
// stand free bits, whose whole rows of one kind become bands.

enum Cell : int8_t { gap = 0, space = 1, out = 2 };

// The start of a free piece of each kind.
const char* const kFreeTags[] = {"<i", "<i class=s", "<i class=o"};

// Bytes past the room asked for that a copy in whole blocks may overwrite.
constexpr size_t kSlack = 64;

[[gnu::noinline]] void grow(PageText& t, size_t n) {
  t.bytes.resize(std::max(t.bytes.size() * 2, t.size + n + kSlack + 4096));
}

// Room for n more bytes of t (and the slack after them); returns where
// they go.
[[gnu::always_inline]] inline char* room(PageText& t, size_t n) {
  if (t.bytes.size() - t.size < n + kSlack) grow(t, n);
  return t.bytes.data() + t.size;
}

[[gnu::always_inline]] inline void done(PageText& t, const char* end) {
  t.size = static_cast<size_t>(end - t.bytes.data());
}

[[gnu::always_inline]] inline char* copy(char* to, std::string_view s) {
  std::memcpy(to, s.data(), s.size());
  return to + s.size();
}

// The n bytes at `from`, copied sixteen at a time: up to 15 bytes past
// them are read and written too, which the slack of both texts allows.
[[gnu::always_inline]] inline char* copy_blocks(char* to, const char* from, size_t n) {
  for (size_t i = 0; i < n; i += 16) std::memcpy(to + i, from + i, 16);
  return to + n;
}

// A word of the page that a grid uses, kept in a fixed room so that it is
// copied whole in one move (the slack takes the rest); a longer word is
// copied from its text.
constexpr size_t kWordRoom = 32;
struct Word {
  char bytes[kWordRoom] = {};
  size_t size = 0;
  std::string_view text;
};

Word grid_word(std::string_view text) {
  Word word;
  word.size = text.size();
  word.text = text;
  std::memcpy(word.bytes, text.data(), std::min(text.size(), kWordRoom));
  return word;
}

[[gnu::always_inline]] inline char* copy(char* to, const Word& word) {
  if (word.size > kWordRoom) [[unlikely]] return copy(to, word.text);
  std::memcpy(to, word.bytes, kWordRoom);
  return to + word.size;
}

// The page's words that a grid uses.
struct GridWords {
  Word free_titles[3];   // free, free space, past the frame's length
  Word bit, bits, to, asked_1, asked_2, clash_words;
  // The usual openings: a block's of a whole row up to its first bit
  // number, and a whole row of free bits' of each kind.
  std::string block_text, free_row_texts[3];
  Word block, free_rows[3];
  // A grid's head for 8, 16 and 32 bits a row (by width / 16): up to its
  // height in lines, and after it.
  std::string head_starts[3], head_ends[3];
  explicit GridWords(const Words& w)
      : free_titles{grid_word(w.free_words), grid_word(w.space_words), grid_word(w.out_words)},
        bit(grid_word(w.bit)), bits(grid_word(w.bits)), to(grid_word(w.to)), asked_1(grid_word(w.asked_1)),
        asked_2(grid_word(w.asked_2)), clash_words(grid_word(w.clash_words)) {
    block_text = std::string("<b title=\"") + w.bits;
    block = grid_word(block_text);
    const char* const titles[] = {w.free_words, w.space_words, w.out_words};
    for (int kind = 0; kind < 3; ++kind) {
      free_row_texts[kind] = std::string(kFreeTags[kind]) + " title=\"" + titles[kind] + w.bits;
      free_rows[kind] = grid_word(free_row_texts[kind]);
    }
    for (const int width : {8, 16, 32}) {
      std::string& start = head_starts[width / 16];
      std::string& end = head_ends[width / 16];
      start = "<div class=\"grid w";
      start += std::to_string(width);
      start += "\" style=--h:";
      end = std::string("><u>") + w.head + "</u><s>";
      for (int j = 0; j < width; ++j) {
        if (j != 0) end += '\t';
        end += std::to_string(j);
      }
      end += "</s>";
    }
  }
  // Room the words of one piece take at most.
  size_t piece_room() const {
    size_t n = block.size + to.size + asked_1.size + asked_2.size;
    for (const Word& title : free_rows) n = std::max(n, title.size + bit.size + to.size);
    return n;
  }
};

// Room a number takes at most.
constexpr size_t kNumberRoom = 11;

// The decimal digits of n, with a minus sign when negative.
char* copy_number(char* to, int32_t n) { return std::to_chars(to, to + kNumberRoom, n).ptr; }

// n from 0 to 99999 in decimal, with at least four digits when pad4
// (zero-padded addresses), as the address text writes it.
[[gnu::always_inline]] inline char* copy_small_number(char* to, uint32_t n, bool pad4 = false) {
  return put_short_decimal(to, static_cast<int32_t>(n), pad4);
}

// A bit number or a count: small, but any int32 is written right.
[[gnu::always_inline]] inline char* copy_count(char* to, int32_t n) {
  if (n >= 0 && n < 100000) [[likely]] return copy_small_number(to, static_cast<uint32_t>(n));
  return copy_number(to, n);
}

[[gnu::always_inline]] inline char* copy_bit_range(char* to, const GridWords& w, int32_t from, int32_t count) {
  to = copy(to, count == 1 ? w.bit : w.bits);
  to = copy_count(to, from);
  if (count == 1) return to;
  to = copy(to, w.to);
  return copy_count(to, from + count - 1);
}

// How a grid writes its row labels: the address a variable starting at
// the row's first bit would be given (a bit variable in bit frames, a text
// variable (by byte) in byte frames, a 16-bit value in word and 32-bit
// frames); outside any frame, the bit index.
//
// With a whole start address and address offset (the usual case), the
// address of row r is base + step * r exactly, as the frame's reals would
// give it; otherwise it is worked out from the reals for each row.
struct RowLabels {
  const CheckerState* state = nullptr;
  bool loose = false;        // outside any frame
  bool linear = false;
  int64_t base = 0;
  int64_t step = 0;
  bool suffix = false;       // ".0" after the address
  // Linear, and every row's address from 0 to 99999 in decimal (padded
  // to four digits when pad4) or to FFFF in hexadecimal: the usual address
  // text, written here.
  bool small = false;
  bool hex = false;
  bool pad4 = false;
};

// The address of the row starting at first_bit from the frame's reals, and
// whether ".0" follows it.
double row_address(const CheckerState& state, int64_t first_bit, bool& suffix) {
  const EquipmentSettings& eq = state.current_equipment;
  const FrameSettings& fr = state.current_frame;
  const int64_t offset = first_bit / 8;
  const double word = eq.address_family == 0   ? static_cast<double>(offset / 2) + eq.address_offset + fr.start
                      : eq.address_family == 1 ? static_cast<double>(offset / 2) + fr.start
                                               : static_cast<double>(offset) + fr.start;
  suffix = false;
  if (fr.unit_size == 8) return static_cast<double>(offset) + fr.start;
  if (fr.unit_size == 1) {
    const bool bit_addresses = eq.address_family == 0 && !fr.word_bit && fr.type_code == 0;
    if (bit_addresses) return static_cast<double>(first_bit) + fr.start + eq.address_offset;
    suffix = true;
  }
  return word;
}

bool whole_and_small(double x) { return x == std::floor(x) && std::fabs(x) <= 1e12; }

RowLabels row_labels(const CheckerState& state, int32_t width, int32_t rows) {
  RowLabels r;
  r.state = &state;
  r.loose = !state.page->in_frame;
  if (r.loose) return r;
  // Sums of whole numbers below 2^53 are exact in a real, so the reals
  // give base + step * r for every row.
  r.linear = whole_and_small(state.current_frame.start) && whole_and_small(state.current_equipment.address_offset);
  if (r.linear) {
    bool suffix = false;
    const double first = row_address(state, 0, suffix);
    const double second = row_address(state, width, suffix);
    r.base = static_cast<int64_t>(first);
    r.step = static_cast<int64_t>(second) - r.base;
    r.suffix = suffix;
    const int64_t last = r.base + r.step * std::max(rows - 1, 0);
    r.hex = state.current_equipment.hex_addresses;
    r.small = std::min(r.base, last) >= 0 && std::max(r.base, last) < (r.hex ? 0x10000 : 100000);
    r.pad4 = state.current_equipment.zero_pad;
  }
  return r;
}

// Room a row label takes at most (an address and its suffix, or "bit N").
constexpr size_t kRowLabelRoom = 24;

// The label of the row starting at first_bit, when it is not small.
[[gnu::noinline]] char* copy_row_label_otherwise(char* to, const RowLabels& r, int32_t row, int32_t first_bit) {
  int32_t a = 0;
  bool suffix = r.suffix;
  if (r.linear) {
    const int64_t address = r.base + r.step * row;
    if (address < INT32_MIN || address > INT32_MAX) {
      *to++ = '?';
      return to;
    }
    a = static_cast<int32_t>(address);
  } else if (!nearest_int32(row_address(*r.state, first_bit, suffix), a)) {
    *to++ = '?';
    return to;
  }
  // The equipment's name may hold anything, the address text only digits,
  // letters and a sign.
  to = put_usual_address_text(to, *r.state, a);
  if (suffix) {
    to[0] = '.';
    to[1] = '0';
    to += 2;
  }
  return to;
}

// The label of the row starting at first_bit.
[[gnu::always_inline]] inline char* copy_row_label(char* to, const RowLabels& r, int32_t row, int32_t first_bit) {
  if (r.small) [[likely]] {
    const uint32_t address = static_cast<uint32_t>(r.base + r.step * row);
    to = r.hex ? put_short_hex(to, address) : copy_small_number(to, address, r.pad4);
    if (r.suffix) {
      to[0] = '.';
      to[1] = '0';
      to += 2;
    }
    return to;
  }
  if (r.loose) {
    std::memcpy(to, "bit ", 4);
    return copy_count(to + 4, first_bit);
  }
  return copy_row_label_otherwise(to, r, row, first_bit);
}

// What drawing a grid carries from one piece to the next.
struct GridScan {
  int32_t width = 16;        // bits a row
  int32_t shift = 4;         // width is 1 << shift (bits are never negative)
  bool in_frame = false;     // false: lines outside any frame, which have no length
  int32_t highest = -1;      // highest taken bit
  int32_t frame_bits = 0;    // bits within the frame's length
  int32_t colour = -1;       // of the variable being drawn: its place in the grid
  bool clashes = false;      // some bits are red
  const int16_t* units = nullptr;   // the occupancy map's units
  const PieceLabel* labels = nullptr;
  const char* label_bytes = nullptr;
  const uint8_t* clash_bits = nullptr;
  RowLabels rows;
  int32_t bands = 0;         // bands drawn so far, and the rows they hold
  int32_t band_rows = 0;
  size_t free_room = 0;      // room a run of free bits takes at most
  size_t piece_room = 0;     // room a piece of a variable takes at most, less its label
  // Free bits below this one are all gaps: between the variables of a
  // frame, before its length ends.
  int32_t gaps_end = 0;
};

// The kind of a free bit.  Free bits of a frame past its length are out,
// whatever follows them.  Along the grid the kind only grows (gap, space,
// out), and it changes only at highest + 1 and frame_bits.
[[gnu::always_inline]] inline Cell free_kind(const GridScan& g, int32_t bit) {
  if (g.in_frame && bit >= g.frame_bits) return Cell::out;
  if (bit <= g.highest) return Cell::gap;
  if (bit < g.frame_bits) return Cell::space;
  return Cell::out;
}

// The first bit from `from` up to `limit` where the free kind is not that
// of `from`, or limit.
[[gnu::always_inline]] inline int32_t free_kind_end(const GridScan& g, int32_t from, int32_t limit) {
  const Cell kind = free_kind(g, from);
  for (const int32_t change : {g.highest + 1, g.frame_bits})
    if (change > from && change < limit && free_kind(g, change) != kind) limit = change;
  return limit;
}

[[gnu::always_inline]] inline char* copy_row_label_element(char* to, const GridScan& g, int32_t row) {
  std::memcpy(to, "<u>", 3);
  to = copy_row_label(to + 3, g.rows, row, row * g.width);
  std::memcpy(to, "</u>", 4);
  return to + 4;
}

// Room a row label element takes at most.
constexpr size_t kRowRoom = 8 + kRowLabelRoom;

// Free bits from `from`, `bits` of them in one row, of one kind.
[[gnu::always_inline]] inline char* copy_free_piece(char* to, const GridWords& w, const GridScan& g, Cell kind,
                                                   int32_t from, int32_t bits) {
  if (bits == g.width) {
    to = copy(to, w.free_rows[kind]);
    to = copy_count(to, from);
    to = copy(to, w.to);
    to = copy_count(to, from + bits - 1);
    std::memcpy(to, "\"></i>", 6);
    return to + 6;
  }
  if (kind == Cell::gap) {
    std::memcpy(to, "<i class=n", 10);
    to = copy_count(to + 10, bits);
  } else {
    std::memcpy(to, "<i class=\"", 10);
    to[10] = kind == Cell::space ? 's' : 'o';
    to[11] = ' ';
    to[12] = 'n';
    to = copy_count(to + 13, bits);
    *to++ = '"';
  }
  std::memcpy(to, " title=\"", 8);
  to = copy(to + 8, w.free_titles[kind]);
  to = copy_bit_range(to, w, from, bits);
  std::memcpy(to, "\"></i>", 6);
  return to + 6;
}

// Room a free piece takes at most besides its words.
constexpr size_t kFreePieceRoom = 48 + 3 * kNumberRoom;

// Free bits from `from` to `end` within one row, a piece per kind.
[[gnu::always_inline]] inline char* copy_free_pieces(char* to, const GridWords& w, const GridScan& g, int32_t from,
                                                    int32_t end) {
  while (from < end) {
    const int32_t kind_end = free_kind_end(g, from, end);
    to = copy_free_piece(to, w, g, free_kind(g, from), from, kind_end - from);
    from = kind_end;
  }
  return to;
}

// Whole free rows first_row to last_row of one kind, drawn as one band
// labelled with the addresses of its first and last rows.
[[gnu::always_inline]] inline char* copy_band(char* to, GridScan& g, Cell kind, int32_t first_row, int32_t last_row) {
  ++g.bands;
  g.band_rows += last_row - first_row + 1;
  if (kind == Cell::gap) {
    std::memcpy(to, "<a>", 3);
    to += 3;
  } else {
    std::memcpy(to, "<a class=s>", 11);
    if (kind == Cell::out) to[9] = 'o';
    to += 11;
  }
  if (g.rows.loose) {
    std::memcpy(to, "bit ", 4);
    to = copy_count(to + 4, first_row * g.width);
  } else {
    to = copy_row_label(to, g.rows, first_row, first_row * g.width);
  }
  to = copy(to, "\u2013");
  if (g.rows.loose) to = copy_count(to, last_row * g.width);
  else to = copy_row_label(to, g.rows, last_row, last_row * g.width);
  std::memcpy(to, "</a>", 4);
  return to + 4;
}

// Room a band takes at most.
constexpr size_t kBandRoom = 24 + 2 * kRowLabelRoom;

// The free bits from `from` to `end`.  A row they begin gets its label;
// their whole rows of one kind, two or more, are one band; the rest are
// pieces, one per row and kind.
[[gnu::always_inline]] inline void add_free_bits(PageText& out, const GridWords& w, GridScan& g, int32_t from,
                                                int32_t end) {
  if (from >= end) return;
  const int32_t width = g.width;
  const int32_t shift = g.shift;
  char* to = room(out, g.free_room);
  if (end <= g.gaps_end) [[likely]] {
    // The usual run, between two variables: all gaps.  The rest of a row,
    // whole rows (a band when there are two or more), the start of a row.
    const int32_t whole_from = ((from + width - 1) >> shift) << shift;
    const int32_t whole_end = end - (end & (width - 1));
    if (whole_from > whole_end) {   // within one row
      done(out, copy_free_piece(to, w, g, Cell::gap, from, end - from));
      return;
    }
    if (from != whole_from) to = copy_free_piece(to, w, g, Cell::gap, from, whole_from - from);
    const int32_t rows = (whole_end - whole_from) >> shift;
    if (rows >= 2) {
      to = copy_band(to, g, Cell::gap, whole_from >> shift, (whole_end >> shift) - 1);
    } else if (rows == 1) {
      to = copy_row_label_element(to, g, whole_from >> shift);
      to = copy_free_piece(to, w, g, Cell::gap, whole_from, width);
    }
    if (whole_end != end) {
      to = copy_row_label_element(to, g, whole_end >> shift);
      to = copy_free_piece(to, w, g, Cell::gap, whole_end, end - whole_end);
    }
    done(out, to);
    return;
  }
  if ((from & (width - 1)) != 0) {
    const int32_t row_end = std::min(end, from - (from & (width - 1)) + width);
    to = copy_free_pieces(to, w, g, from, row_end);
    from = row_end;
  }
  const int32_t whole_end = end - (end & (width - 1));
  while (from < whole_end) {
    const int32_t row = from >> shift;
    const int32_t kind_end = free_kind_end(g, from, whole_end);
    const int32_t rows = (kind_end - from) >> shift;
    if (rows >= 2) {
      to = copy_band(to, g, free_kind(g, from), row, row + rows - 1);
      from += rows * width;
    } else {
      // One row of one kind, or one in which the kind changes.
      to = copy_row_label_element(to, g, row);
      to = copy_free_pieces(to, w, g, from, from + width);
      from += width;
    }
  }
  if (from < end) {
    to = copy_row_label_element(to, g, from >> shift);
    to = copy_free_pieces(to, w, g, from, end);
  }
  done(out, to);
}

// Whether a label of that text is shown whole in a piece of `columns` bits:
// 7px a character of the grid's 11px monospace font, 10px of padding and
// border.
[[gnu::always_inline]] inline bool label_fits(int32_t characters, int32_t columns) {
  return static_cast<int64_t>(characters) * 7 + 10 <= static_cast<int64_t>(columns) * 22;
}

// One piece of the variable held from `owner` to `owner_end`: `columns`
// bits from `from` in one row, or `rows` whole rows from `from`.  Its label
// is the variable's Variable column and address, its tooltip these (when
// the label is cut short) and its bits; the bits of it that a second
// variable wanted are marked red behind the label.  The variable's first
// piece is a b, coloured by its place among the grid's b elements; a piece
// that goes on from the row before is an em that names its colour.
[[gnu::noinline]] char* copy_block_piece_otherwise(char* to, const GridWords& w, const GridScan& g, int32_t owner,
                                                  int32_t owner_end, int32_t from, int32_t columns, int32_t rows) {
  const int32_t end = from + columns * rows;
  const bool first_piece = from == owner;
  const PieceLabel& label = g.labels[owner];
  const char* const text = g.label_bytes + label.at;
  const size_t text_size = static_cast<size_t>(label.size);
  // Classes: cN k when it goes on from the row before, m when it goes on
  // in the next, nN and rN its span; one is written bare, several quoted.
  char classes[40] = {};
  char* c = classes;
  int count = 0;
  if (!first_piece) {
    c[0] = ' ';
    c[1] = 'c';
    c[2] = static_cast<char>('0' + g.colour % kColours);
    c[3] = ' ';
    c[4] = 'k';
    c += 5;
    count += 2;
  }
  if (end < owner_end) {
    c[0] = ' ';
    c[1] = 'm';
    c += 2;
    ++count;
  }
  if (columns != g.width) {
    c[0] = ' ';
    c[1] = 'n';
    c = copy_small_number(c + 2, static_cast<uint32_t>(columns));
    ++count;
  }
  if (rows > 1) {
    c[0] = ' ';
    c[1] = 'r';
    c = copy_small_number(c + 2, static_cast<uint32_t>(rows));
    ++count;
  }
  if (c == classes) {
    std::memcpy(to, "<b", 2);   // a first piece over one whole row
    to += 2;
  } else {
    const size_t size = static_cast<size_t>(c - classes) - 1;   // less the first blank
    const bool one = count == 1;
    if (first_piece) {
      std::memcpy(to, "<b class=", 9);
      to += 9;
    } else {
      std::memcpy(to, "<em class=", 10);
      to += 10;
    }
    if (!one) *to++ = '"';
    std::memcpy(to, classes + 1, 16);   // (at most " c0 k m n31 r32")
    to += size;
    if (!one) *to++ = '"';
  }
  std::memcpy(to, " title=\"", 8);
  to += 8;
  if (!label_fits(label.characters, columns)) {
    // The label with its blank as a line break, and a line break after it.
    char* const label_start = to;
    to = copy_blocks(to, text, text_size);
    label_start[label.name_size] = '\n';
    *to++ = '\n';
  }
  to = copy_bit_range(to, w, owner, owner_end - owner);
  const int32_t wanted = g.units[owner];
  if (wanted != owner_end - owner) {
    to = copy(to, w.asked_1);
    to = copy_count(to, wanted);
    to = copy(to, w.asked_2);
  }
  to[0] = '"';
  to[1] = '>';
  to = copy_blocks(to + 2, text, text_size);
  if (g.clashes) {
    for (int32_t bit = from; bit < end; ++bit) {
      if (g.clash_bits[bit] == 0) continue;
      const int32_t row = (bit - from) / g.width;
      const int32_t column = (bit - from) % g.width;
      to = copy(to, "<i class=x");
      if (row != 0) {
        to = copy(to, " style=\"left:");
        to = copy_number(to, column * 22 - 1);
        to = copy(to, "px;top:");
        to = copy_number(to, row * 22 - 2);
        to = copy(to, "px\"");
      } else if (column != 0) {
        to = copy(to, " style=left:");
        to = copy_number(to, column * 22 - 1);
        to = copy(to, "px");
      }
      to = copy(to, " title=\"");
      to = copy(to, w.bit);
      to = copy_number(to, bit);
      to = copy(to, w.clash_words);
      to = copy(to, "\"></i>");
    }
  }
  if (first_piece) {
    std::memcpy(to, "</b>", 4);
    return to + 4;
  }
  std::memcpy(to, "</em>", 5);
  return to + 5;
}

// The same, the usual piece done here: a variable's one piece, over one
// whole row, its label shown whole, no red bit.
[[gnu::always_inline]] inline char* copy_block_piece(char* to, const GridWords& w, const GridScan& g, int32_t owner,
                                                    int32_t owner_end, int32_t from, int32_t columns, int32_t rows) {
  const PieceLabel& label = g.labels[owner];
  if (from == owner && owner_end - owner == g.width && columns == g.width && rows == 1 && !g.clashes &&
      g.units[owner] == g.width && label_fits(label.characters, columns)) [[likely]] {
    to = copy(to, w.block);
    to = copy_count(to, owner);
    to = copy(to, w.to);
    to = copy_count(to, owner_end - 1);
    to[0] = '"';
    to[1] = '>';
    to = copy_blocks(to + 2, g.label_bytes + label.at, static_cast<size_t>(label.size));
    std::memcpy(to, "</b>", 4);
    return to + 4;
  }
  return copy_block_piece_otherwise(to, w, g, owner, owner_end, from, columns, rows);
}

// Room a red bit takes at most besides its words.
constexpr size_t kClashRoom = 64 + 3 * kNumberRoom;

// The variable held from `owner` to `owner_end`: a piece per row it
// touches, or one piece over the whole rows it fills (the rows it covers
// then get their label alone).  A row it begins gets its label.
[[gnu::always_inline]] inline void add_variable(PageText& out, const GridWords& w, GridScan& g, int32_t owner,
                                               int32_t owner_end) {
  const PieceLabel& label = g.labels[owner];
  const int32_t width = g.width;
  const int32_t shift = g.shift;
  const int32_t bits = owner_end - owner;
  // Pieces: one per row it touches, or fewer; each with its label twice at
  // most.  Row labels: one per row.
  const size_t pieces = static_cast<size_t>((bits >> shift) + 2);
  size_t n = pieces * (g.piece_room + 2 * static_cast<size_t>(label.size));
  if (g.clashes) n += static_cast<size_t>(bits) * (kClashRoom + w.bit.size + w.clash_words.size);
  char* to = room(out, n);
  ++g.colour;
  for (int32_t bit = owner; bit < owner_end;) {
    const int32_t row_start = bit - (bit & (width - 1));
    const int32_t row_end = row_start + width;
    const int32_t row = row_start >> shift;
    if (bit == row_start) {
      to = copy_row_label_element(to, g, row);
      if (owner_end >= row_end + width) {
        const int32_t rows = std::min((owner_end - row_start) >> shift, kLargestSpan);
        to = copy_block_piece(to, w, g, owner, owner_end, bit, width, rows);
        for (int32_t covered = row + 1; covered < row + rows; ++covered) to = copy_row_label_element(to, g, covered);
        bit = row_start + rows * width;
        continue;
      }
    }
    const int32_t piece_end = std::min(owner_end, row_end);
    to = copy_block_piece(to, w, g, owner, owner_end, bit, piece_end - bit, 1);
    bit = piece_end;
  }
  done(out, to);
}

// The first bits and the ends of the held runs of units [0, end), a bit
// per unit into starts and breaks (breaks: first bits and free bits), and
// one past the highest taken unit.
int32_t find_variables(const int16_t* units, int32_t end, std::vector<uint64_t>& starts,
                       std::vector<uint64_t>& breaks) {
  const size_t words = static_cast<size_t>(end + 63) / 64 + 1;
  starts.assign(words, 0);
  breaks.assign(words, ~uint64_t{0});
  int32_t top = 0;
  for (int32_t bit = 0; bit < end; bit += 64) {
    uint64_t first = 0, free = 0;
    const int32_t n = std::min(64, end - bit);
    int32_t k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; k + 16 <= n; k += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + bit + k));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + bit + k + 8));
      const __m128i bytes = _mm_packs_epi16(a, b);
      first |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(bytes, zero)))) << k;
      free |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)))) << k;
    }
#endif
    for (; k < n; ++k) {
      first |= static_cast<uint64_t>(units[bit + k] > 0) << k;
      free |= static_cast<uint64_t>(units[bit + k] == 0) << k;
    }
    const uint64_t within = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    starts[static_cast<size_t>(bit / 64)] = first;
    breaks[static_cast<size_t>(bit / 64)] = first | free | ~within;
    const uint64_t taken = ~free & within;
    if (taken != 0) top = bit + 64 - std::countl_zero(taken);
  }
  starts[static_cast<size_t>(end / 64)] |= uint64_t{1} << (end % 64);   // ends the search for the next one
  return top;
}

// The first bit at or after `from` set in `bits`; the bits end with a word
// of all ones.
[[gnu::always_inline]] inline int32_t next_set(const std::vector<uint64_t>& bits, int32_t from) {
  size_t w = static_cast<size_t>(from / 64);
  uint64_t word = bits[w] & (~uint64_t{0} << (from % 64));
  while (word == 0) word = bits[++w];
  return static_cast<int32_t>(w * 64) + std::countr_zero(word);
}

// The label of a placed variable as the page shows it, escaped from its
// texts and put after them.
void escape_label(PageState& page, PieceLabel& label) {
  PageText& store = page.label_bytes;
  const std::string_view raw(store.bytes.data() + label.at, static_cast<size_t>(label.size));
  if (plain_bytes(raw.data(), raw.size())) return;
  const std::string_view name = raw.substr(0, static_cast<size_t>(label.name_size));
  const std::string_view prefix = raw.substr(name.size() + 1, static_cast<size_t>(label.prefix_size));
  const std::string_view address = raw.substr(name.size() + 1 + prefix.size());
  string& text = page.scratch;
  text.clear();
  size_t characters = append_label_text(text, name);
  label.name_size = static_cast<int32_t>(text.size());
  text += ' ';
  if (is_plain(prefix)) {
    // Nothing of the address can join a character begun in the prefix.
    text += prefix;
    characters += 1 + prefix.size() + append_label_text(text, address);
  } else {
    const string whole_address = string(prefix) + string(address);
    characters += 1 + append_label_text(text, whole_address);
  }
  label.at = static_cast<int32_t>(store.size);
  label.size = static_cast<int32_t>(text.size());
  label.characters = static_cast<int32_t>(characters);
  done(store, copy(room(store, text.size()), text));
}

// The labels of the picture as the page shows them: the usual label needs
// no escaping and has one code point a byte, which one pass over all of
// them finds; any other is escaped.  The placed variables are the map's
// rows (from_rows) or the first bits found below `scanned`.
void escape_labels(PageState& page, const OccupancyMap& map, bool from_rows, int32_t scanned) {
  if (plain_bytes(page.label_bytes.bytes.data(), page.label_bytes.size)) return;
  if (from_rows) {
    for (const PlacedRow& row : map.rows) escape_label(page, page.labels[static_cast<size_t>(row.first)]);
    return;
  }
  for (int32_t bit = next_set(page.starts, 0); bit < scanned; bit = next_set(page.starts, bit + 1))
    escape_label(page, page.labels[static_cast<size_t>(bit)]);
}

// Builds the grid in PageState::grid, after the end of the fault list
// (`opening`, a line of its own), and returns the number of variables
// placed in it; the grid's text starts at grid_start.
int64_t build_grid(CheckerState& state, std::string_view opening, size_t& grid_start) {
  PageState& page = *state.page;
  const OccupancyMap& map = state.occupancy;
  const FrameSettings& fr = state.current_frame;
  static const GridWords kEnglishWords(kEnglish), kFrenchWords(kFrench);
  const GridWords& w = state.english ? kEnglishWords : kFrenchWords;
  GridScan g;
  g.in_frame = page.in_frame;
  g.width = g.in_frame ? bits_per_row(fr.unit_size) : 16;
  g.shift = std::countr_zero(static_cast<uint32_t>(g.width));
  g.units = map.units.data();
  g.labels = page.labels.data();
  g.clash_bits = page.clashes.data();
  g.clashes = page.frame_conflicts != 0;

  // No bit at or above used_end is taken.
  const int32_t scanned =
      std::min<int32_t>(std::max<int32_t>(map.used_end, 0), static_cast<int32_t>(map.units.size()));
  // The held runs: while the variables came in the order of their bits,
  // the map's rows are they, in order, each over the bits its variable
  // took; otherwise they are found in the units.
  const bool from_rows = map.rows_in_order;
  if (from_rows) g.highest = map.rows.empty() ? -1 : map.rows.back().first + map.rows.back().taken - 1;
  else g.highest = find_variables(g.units, scanned, page.starts, page.breaks) - 1;
  escape_labels(page, map, from_rows, scanned);
  g.label_bytes = page.label_bytes.bytes.data();
  const double frame_bits = fr.length * fr.unit_size;
  if (frame_bits > 0)
    g.frame_bits = static_cast<int32_t>(std::min<double>(std::floor(frame_bits), state.map_size));
  const int32_t rows = (std::max(g.frame_bits, g.highest + 1) + g.width - 1) / g.width;
  const int32_t grid_bits = rows * g.width;
  g.rows = row_labels(state, g.width, rows);
  // At most: a part row at each end, and between them runs of rows that
  // change kind at two bits: five rows or bands, each of up to three pieces.
  g.free_room = 16 * (kRowRoom + kBandRoom + kFreePieceRoom + w.piece_room());
  g.piece_room = 96 + w.piece_room() + 4 * kNumberRoom + kRowRoom;
  g.gaps_end = g.highest + 1;
  if (g.in_frame) g.gaps_end = std::min(g.gaps_end, g.frame_bits);
  // The head comes first but holds the grid's height in lines, known at
  // the end: the grid is built after room for the head, and the head is
  // written at the end of that room.
  PageText& out = page.grid;
  const size_t head_room = 64 + opening.size() + 2 + w.head_ends[g.width / 16].size();
  out.size = 0;
  done(out, room(out, head_room) + head_room);
  int32_t from = 0;
  if (from_rows) {
    for (const PlacedRow& row : map.rows) {
      add_free_bits(out, w, g, from, row.first);
      from = row.first + row.taken;
      add_variable(out, w, g, row.first, from);
    }
  } else {
    for (int32_t s = next_set(page.starts, 0); s < scanned; s = next_set(page.starts, s + 1)) {
      add_free_bits(out, w, g, from, s);
      from = std::min(next_set(page.breaks, s + 1), scanned);
      add_variable(out, w, g, s, from);
    }
  }
  add_free_bits(out, w, g, from, grid_bits);
  char* to = room(out, 8);
  to = copy(to, "</div>");
  done(out, to);
  // The head: its start, the grid's height (the head, then a line per row
  // or band), and the row of bit numbers.
  const std::string& head_start = w.head_starts[g.width / 16];
  const std::string& head_end = w.head_ends[g.width / 16];
  char height[kNumberRoom];
  const size_t height_size =
      static_cast<size_t>(copy_number(height, 1 + rows - g.band_rows + g.bands) - height);
  const size_t head_size = opening.size() + 2 + head_start.size() + height_size + head_end.size();
  to = out.bytes.data() + head_room - head_size;
  grid_start = static_cast<size_t>(to - out.bytes.data());
  to = copy(to, opening);
  to = copy(to, "\r\n");
  to = copy(to, head_start);
  to = copy(to, std::string_view(height, height_size));
  copy(to, head_end);
  // Every first bit of the map lies in the grid and began one colour.
  return g.colour + 1;
}


// --- pictures ----------------------------------------------------------

void begin_picture(CheckerState& state, bool in_frame) {
  PageState& page = *state.page;
  page.section_open = true;
  page.in_frame = in_frame;
  page.frame_conflicts = 0;
  page.frame_faults = 0;
  ++page.pictures;
  string& line = page.line;
  line = "<section id=p";
  add_number(line, page.pictures);
  line += in_frame ? " class=frame>" : " class=loose>";
}

// Lines of variables outside any frame are drawn in a picture of their own.
void ensure_picture(CheckerState& state) {
  if (state.page->section_open) return;
  const Words& w = words(state);
  begin_picture(state, false);
  put(state, state.page->line);
  put(state, string("<h2>") + w.outside_heading + "</h2>");
  if (state.page->frames == 0) {
    put(state, string("<p class=eqt>") + w.before_first_frame + "</p>");
  } else {
    put(state, string("<p class=eqt>") + w.after_equipment_1 + html_text(state.current_equipment.name) +
                   w.after_equipment_2 + html_text(state.current_frame.frame_key) + ".</p>");
  }
  put(state, "<ol class=faults>");
}

string map_lines(std::initializer_list<std::string_view> lines) {
  string out;
  for (std::string_view line : lines) {
    out += "<code>";
    append_html(out, line);
    out += "</code>";
  }
  return out;
}

string check_line_number(const CheckerState& state) { return number(textrec::lines_read(state.check_file)); }

// The frame list's entry of the picture, built in PageState::line;
// `ended` when the run ended in it.
void build_entry(const CheckerState& state, bool ended) {
  PageState& page = *state.page;
  const FrameSettings& fr = state.current_frame;
  const Words& w = words(state);
  const bool bad = ended || page.frame_conflicts + page.frame_faults != 0;
  string& line = page.line;
  line = bad ? "<a class=\"entry bad\" href=#p" : "<a class=entry href=#p";
  add_number(line, page.pictures);
  line += '>';
  if (page.in_frame) {
    const Text length = textrec::trimmed_number_text(fr.length);
    const Text* const cells[] = {&state.current_equipment.name, &fr.frame_title, &fr.data_type, &page.start_text,
                                 &length};
    for (const Text* cell : cells) {
      line += "<span>";
      append_html(line, *cell);
      line += "</span>";
    }
  } else {
    line += "<span></span><span>";
    line += w.outside_entry;
    line += "</span><span></span><span></span><span></span>";
  }
  line += "<span class=mark>";
  if (bad) {
    line += "! ";
    bool first = true;
    if (ended) {
      line += w.ended_here;
      first = false;
    }
    if (page.frame_conflicts != 0) {
      if (!first) line += ", ";
      add_counted(line, w, page.frame_conflicts, w.one_conflict, w.many_conflicts);
      first = false;
    }
    if (page.frame_faults != 0) {
      if (!first) line += ", ";
      add_counted(line, w, page.frame_faults, w.one_fault, w.many_faults);
    }
  }
  line += "</span></a>";
}

void write_entry(const CheckerState& state, bool ended) {
  build_entry(state, ended);
  put(state, state.page->line);
}

void clear_picture_tables(PageState& page) {
  for (const int32_t bit : page.touched) page.clashes[static_cast<size_t>(bit)] = 0;
  page.touched.clear();
  page.label_bytes.size = 0;
}

// --- the run summary ---------------------------------------------------

void write_run_summary(const CheckerState& state, const string& note) {
  const PageState& page = *state.page;
  const Words& w = words(state);
  struct Count {
    const char* key;
    int64_t value;
    const char* one;
    const char* many;
  };
  const Count counts[] = {
      {"equipment", state.equipment_count, w.one_equipment, w.many_equipment},
      {"frames", page.frames, w.one_frame, w.many_frames},
      {"placed", page.placed, w.one_placed, w.many_placed},
      {"conflicts", page.conflicts, w.one_conflict, w.many_conflicts},
      {"faults", page.faults, w.one_fault, w.many_faults},
  };
  string line = "<p class=counts>";
  for (const Count& c : counts) {
    const bool one = c.value == 1 || (c.value == 0 && w.zero_is_one);
    line += string(&c == counts ? "" : " &middot; ") + "<span data-count=" + c.key + ">" + number(c.value) +
            "</span> " + (one ? c.one : c.many);
  }
  put(state, "<header class=run>");
  put(state, string("<h1>") + w.frame_map_of + "<code>" + html_text(page.check_file_name) + "</code></h1>");
  put(state, line + "</p>");
  if (!note.empty()) put(state, "<p class=ended>" + note + "</p>");
  put(state, string("<p class=legend>") + w.legend + "</p>");
  put(state, "</header>");
  put(state, "</main>");
  put(state, "</body>");
  put(state, "</html>");
}

}  // namespace

Text check_file_name(const Text& directory_given, bool directory_was_given) {
  if (!directory_was_given || directory_given.empty()) return "QX_check.txt";
  const char last = directory_given.back();
  if (last == '/' || last == '\\') return directory_given + "QX_check.txt";
#ifdef _WIN32
  return directory_given + "\\QX_check.txt";
#else
  return directory_given + "/QX_check.txt";
#endif
}

bool page_would_replace_own_file(const Text& path) {
  return textrec::would_replace(path, "QX_check.txt") || textrec::would_replace(path, "QX_Map.csv");
}

void open_page(CheckerState& state) {
  PageState& page = *state.page;
  const Words& w = words(state);
  const size_t bits = static_cast<size_t>(state.map_size) + 1;
  page.labels.assign(bits, PieceLabel());
  page.clashes.assign(bits, 0);
  if (page.check_file_name.empty()) page.check_file_name = "QX_check.txt";
  textrec::open_text_file(page.path, page.page_file, textrec::FileMode::output);
  page.open = true;
  put(state, "<!DOCTYPE html>");
  put(state, string("<html lang=") + w.lang + ">");
  put(state, "<head>");
  put(state, "<meta charset=utf-8>");
  put(state, string("<title>") + w.frame_map_of + html_text(page.check_file_name) + "</title>");
  put(state, "<style>");
  for (const char* rule : kStyle) put(state, rule);
  string spans;
  for (int n = 1; n < kLargestSpan; ++n) spans += ".n" + number(n) + "{grid-column:span " + number(n) + "}";
  put(state, spans);
  spans.clear();
  for (int n = 2; n <= kLargestSpan; ++n) spans += ".r" + number(n) + "{grid-row:span " + number(n) + "}";
  put(state, spans);
  put(state, "</style>");
  put(state, "</head>");
  put(state, "<body>");
  put(state, "<main>");
  put(state, string("<h2 class=list>") + w.frames_heading + "</h2>");
  string head = "<div class=\"entry head\">";
  for (const char* column : w.columns) head += string("<span>") + column + "</span>";
  put(state, head + "</div>");
}

void close_page(CheckerState& state) {
  if (!state.page->open) return;
  write_run_summary(state, "");
  state.page->open = false;
  // Closed here, while the map is still open, so that a fault in writing
  // out the page can still be reported on the map.
  textrec::close_file(state.page->page_file);
}

void end_page_after_fault(CheckerState& state, const Text& fault_words) {
  PageState& page = *state.page;
  if (!page.open) return;
  page.open = false;
  const Words& w = words(state);
  try {
    if (page.section_open) {
      put(state, "</ol>");
      put(state, string("<p class=\"sum bad\">") + w.ended_before_picture + "</p>");
      put(state, "</section>");
      write_entry(state, true);
    }
    write_run_summary(state, w.ended_at_fault_1 + html_text(fault_words) + w.ended_at_fault_2);
  } catch (const textrec::Fault&) {
    // The page keeps what was written; the error report closes it.
  }
}

void show_frame_start(CheckerState& state, const Text& start_text, const Text& title) {
  PageState& page = *state.page;
  if (!page.open) return;
  const Words& w = words(state);
  ++page.frames;
  page.start_text = start_text;
  begin_picture(state, true);
  // Its first lines, written at once.
  string& line = page.line;
  line += "\r\n<p class=eqt>";
  line += w.equipment_type_1;
  append_html(line, state.current_equipment.name);
  line += w.equipment_type_2;
  append_html(line, state.current_equipment.type_text);
  line += "</p>\r\n<h2>";
  append_html(line, title);
  line += "</h2>\r\n<ol class=faults>";
  put(state, line);
}

void show_fault(CheckerState& state, std::initializer_list<std::string_view> lines) {
  PageState& page = *state.page;
  if (!page.open) return;
  ensure_picture(state);
  ++page.frame_faults;
  ++page.faults;
  const string at = check_line_number(state);
  put(state, "<li class=fault data-line=" + at + "><span class=where>" + words(state).line + at + "</span>" +
                 map_lines(lines) + "</li>");
}

void show_placed_variable(CheckerState& state, int32_t first_bit, std::string_view name,
                          std::string_view address_prefix, std::string_view address) {
  PageState& page = *state.page;
  if (!page.open) return;
  if (!page.section_open) ensure_picture(state);
  // The texts as they are; they are escaped, where they need it, before
  // the grid is drawn (escape_labels).
  PageText& store = page.label_bytes;
  const size_t size = name.size() + 1 + address_prefix.size() + address.size();
  char* to = textrec::copy_short(room(store, size), name.data(), name.size());
  *to++ = ' ';
  to = textrec::copy_short(to, address_prefix.data(), address_prefix.size());
  to = textrec::copy_short(to, address.data(), address.size());
  PieceLabel& label = page.labels[static_cast<size_t>(first_bit)];
  label.at = static_cast<int32_t>(store.size);
  label.size = static_cast<int32_t>(size);
  label.name_size = static_cast<int32_t>(name.size());
  label.prefix_size = static_cast<int32_t>(address_prefix.size());
  label.characters = static_cast<int32_t>(size);   // so far as it needs no escaping
  done(store, to);
}

void show_conflict(CheckerState& state, int32_t taken_bit, int64_t first_bit,
                   std::initializer_list<std::string_view> lines) {
  PageState& page = *state.page;
  if (!page.open) return;
  const Words& w = words(state);
  ensure_picture(state);
  ++page.frame_conflicts;
  ++page.conflicts;
  page.clashes[static_cast<size_t>(taken_bit)] = 1;
  page.touched.push_back(taken_bit);
  const bool at_first_bit = first_bit == taken_bit;
  const string what = at_first_bit ? string(w.refused)
                                   : w.keeps + bit_range(w, static_cast<int32_t>(first_bit),
                                                         static_cast<int32_t>(taken_bit - first_bit));
  const string at = check_line_number(state);
  put(state, "<li class=conflict data-line=" + at + " data-bit=" + number(taken_bit) + "><span class=where>" +
                 w.line + at + w.held_already_1 + number(taken_bit) + w.held_already_2 + what + "</span>" +
                 map_lines(lines) + "</li>");
}

void show_frame_picture(CheckerState& state) {
  PageState& page = *state.page;
  if (!page.open) return;
  if (!page.section_open && state.occupancy.last_start == -1) return;
  const Words& w = words(state);
  ensure_picture(state);
  page.section_open = false;
  // The end of the fault list, the grid, the frame's summary, the end of
  // the picture and its entry of the frame list: one record.
  size_t grid_start = 0;
  const int64_t placed = build_grid(state, "</ol>", grid_start);
  page.placed += placed;
  const bool bad = page.frame_conflicts + page.frame_faults != 0;
  const FrameSettings& fr = state.current_frame;
  const bool cut = page.in_frame && fr.length * fr.unit_size > state.map_size;
  string& line = page.line;
  line = bad ? "\r\n<p class=\"sum bad\">" : "\r\n<p class=sum>";
  add_counted(line, w, placed, w.one_variable_placed, w.many_variables_placed);
  line += " &middot; ";
  add_counted(line, w, page.frame_conflicts, w.one_conflict, w.many_conflicts);
  line += " &middot; ";
  add_counted(line, w, page.frame_faults, w.one_fault, w.many_faults);
  if (cut) {
    line += w.cut_1;
    add_number(line, state.map_size);
    line += w.cut_2;
  }
  line += "</p>\r\n</section>\r\n";
  PageText& out = page.grid;
  done(out, copy(room(out, line.size()), line));
  build_entry(state, false);
  done(out, copy(room(out, line.size()), line));
  put(state, std::string_view(out.bytes.data() + grid_start, out.size - grid_start));
  clear_picture_tables(page);
}

}  // namespace frame

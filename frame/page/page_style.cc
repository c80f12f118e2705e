#include "frame/page/page_style.h"

#include <iterator>

namespace frame {

namespace {

// The style sheet, written once in the head.  Short names, since a plant's
// page holds hundreds of thousands of them:
//   section: a picture; .grid: its grid, one CSS grid of 80px for the row
//   labels and --w columns of --c (22px, 72px in bit frames: t) for the
//   bits, placed in order by the browser (each piece says only how many
//   columns and rows it spans); u: a row's label (the row's one element);
//   s: the bit numbers;
//   b: a placed variable's first piece, labelled with its name and its
//   address (s), em: a piece that goes on from the row before (k), marked
//   as continuation; c0 to c5 its colour, m when it goes on in the next,
//   n1 to n31 the columns it spans when not the whole row, r2 to r32 the
//   rows it spans;
//   i: free bits (gaps), s free space, o past the frame's length, n1 to n31
//   the columns they span when not the whole row; a: whole free rows drawn
//   as one band (its label gives their address range), of gaps, or s or o;
//   .x (inside a b) a bit that a second variable wanted, --x and --y its
//   column and row in the piece.
// The most frequent elements, gaps and bands of gaps, need no class.  (The
// legend keeps classes of its own: g, f.)
// A grid lays out only when it comes into view (content-visibility), at
// the size its --h rows take.
const char* const kStyle[] = {
    "body{margin:16px 24px;font:14px/1.4 system-ui,sans-serif;color:#1d1d1d;background:#fff}",
    "main{display:flex;flex-direction:column;gap:4px}",
    // On top the run summary, the findings, the frames (those with
    // findings first), then the pictures.
    "header.run{order:0}h2.findings{order:1;margin-top:12px}.finding{order:2}",
    ".list,.entry.head{order:3}.entry.bad{order:4}.entry{order:5}",
    ".finding{display:grid;grid-template-columns:8.5em 9em auto;gap:0 10px;margin:0;padding:2px 4px;font-size:13px;"
    "color:inherit;text-decoration:none;border-bottom:1px solid #eee}.finding>span:nth-child(2){font-family:"
    "ui-monospace,Menlo,Consolas,monospace;overflow:hidden;text-overflow:ellipsis}",
    "a.finding:hover{background:#eef4fb}.finding>span:first-child{white-space:nowrap}"
    ".finding.error>span:first-child{color:#b00000;font-weight:bold}"
    ".finding.warning>span:first-child{color:#8a5a00;font-weight:bold}.counts a{color:inherit}"
    ".finding.more{color:#555;font-style:italic}",
    "section{order:6;display:flex;flex-direction:column;gap:6px;margin-top:16px;padding-top:8px;"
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
    ".grid{order:1;display:grid;grid-template-columns:80px repeat(var(--w),var(--c));grid-auto-rows:22px;"
    "width:max-content;font-size:11px;content-visibility:auto;--c:22px;"
    "contain-intrinsic-size:auto calc(80px + var(--w)*var(--c)) auto calc(var(--h)*22px)}",
    ".w8{--w:8}.w16{--w:16}.w32{--w:32}.grid.t{--c:72px}",
    ".grid>*{box-sizing:border-box;overflow:hidden;white-space:nowrap;text-overflow:ellipsis;"
    "grid-column:span var(--w);text-decoration:none;font-style:normal}",
    ".grid>u{grid-column:span 1;text-align:right;padding-right:6px;color:#555;line-height:22px}",
    ".grid>u:first-child,.grid>s{color:#888;font-size:10px;line-height:24px}",
    ".grid>s{white-space:pre;tab-size:var(--c);padding-left:7px;text-overflow:clip}",
    ".grid>b,.grid>em,.grid>i,.legend>b,.legend>i{"
    "background-image:linear-gradient(to right,rgba(0,0,0,.13) 1px,transparent 1px);background-size:var(--c,22px) 100%}",
    ".grid>i:not(.s,.o),.legend>.g{border-bottom:1px solid #e2e2e2}.s{background-color:#dde5ee}",
    ".o{background-color:#f3f3f3;background-image:repeating-linear-gradient(135deg,#f3f3f3 0 3px,#d6d6d6 3px 4px)}",
    ".grid>b,.grid>em,.legend>b{position:relative;z-index:0;margin:1px 0;padding:0 4px;line-height:18px;"
    "border:1px solid #3a4a5e;border-radius:4px;font-weight:600}",
    ".k{border-left:0;border-top-left-radius:0;border-bottom-left-radius:0}",
    ".m{border-right:0;border-top-right-radius:0;border-bottom-right-radius:0}",
    ".grid>em::before{content:\"\\21B3\";font-weight:400;color:#3a4a5e}.grid>b>s{text-decoration:none;font-weight:400}",
    ".c0,b:nth-of-type(6n+1){background-color:#a9d3f5}.c1,b:nth-of-type(6n+2){background-color:#b8e3b0}",
    ".c2,b:nth-of-type(6n+3){background-color:#f6d59a}.c3,b:nth-of-type(6n+4){background-color:#d7c2f0}",
    ".c4,b:nth-of-type(6n+5){background-color:#f4b7c9}.c5,b:nth-of-type(6n){background-color:#a7e2dc}",
    ".x{position:absolute;z-index:-1;top:calc(var(--y,0)*22px - 2px);left:calc(var(--x,0)*var(--c) - 1px);"
    "width:var(--c);height:22px;box-sizing:border-box;"
    "background:rgba(220,0,0,.55);box-shadow:inset 0 0 0 2px #c00000}",
    ".grid .x::after{content:\"!\";position:absolute;right:2px;bottom:0;line-height:11px;font-size:10px;"
    "color:#c00000;font-weight:bold}",
    ".grid>a{grid-column:1/-1;text-align:right;padding-right:calc(var(--w)*var(--c) + 6px);line-height:20px;"
    "color:#555;border-top:1px dashed #8a97a8;border-bottom:1px dashed #8a97a8;text-overflow:clip;"
    "background:linear-gradient(to right,#fff 80px,transparent 80px),"
    "linear-gradient(to right,rgba(0,0,0,.13) 1px,transparent 1px) 80px 0/var(--c) 100%}",
    ".grid>a.s{background-color:#dde5ee}",
    ".grid>a.o{background:linear-gradient(to right,#fff 80px,transparent 80px),"
    "repeating-linear-gradient(135deg,#f3f3f3 0 3px,#d6d6d6 3px 4px)}",
    ".legend>.f{border-top:1px dashed #8a97a8;border-bottom:1px dashed #8a97a8;box-sizing:border-box}",
    ".legend>i,.legend>b{display:inline-block;width:30px;height:16px;margin:0 4px 0 10px;"
    "vertical-align:middle;line-height:16px;position:static}",
    ".legend>.x{width:22px}",
    // A place that a link or the search led to.
    ".grid :target,.grid .hit,.faults li:target{outline:3px solid #ff7a00;outline-offset:1px;"
    "animation:mark 1.2s ease-out 2}.faults li:target{background:#fff1d6}",
    ".grid>b.hit,.grid>b:target{z-index:1}.grid .x:target{z-index:1;outline-offset:0}",
    "@keyframes mark{50%{outline-color:#ffd089;outline-offset:4px}}",
    "section:target>h2,section.hit>h2{background:#fff1d6;outline:3px solid #ff7a00}",
    // A link's target stands below the top, with what is above it.
    ".grid .x,.grid>b,.faults li{scroll-margin-top:30vh}",
    // The search of the page's script, fixed at the top right.
    ".find{position:fixed;top:8px;right:16px;z-index:10;width:26em;max-width:45vw;background:#fff;"
    "border:1px solid #9aa6b4;border-radius:6px;box-shadow:0 2px 10px rgba(0,0,0,.18);padding:6px}",
    ".find input{box-sizing:border-box;width:100%;font:inherit;padding:3px 6px}",
    ".find p{margin:4px 2px 0;color:#555;font-size:12px}.find p:empty{display:none}",
    ".find ol{margin:2px 0 0;padding:0;list-style:none;max-height:60vh;overflow:auto;font-size:13px}",
    ".find li{padding:2px 4px;border-top:1px solid #eee}.find li span{display:block;color:#555;font-size:12px;"
    "white-space:nowrap;overflow:hidden;text-overflow:ellipsis}",
    ".find a{font-family:ui-monospace,Menlo,Consolas,monospace;font-weight:600;color:#0b4f9c}.find .more{color:#555}",
};

}  // namespace

std::vector<std::string> style_sheet_lines() {
  std::vector<std::string> lines(std::begin(kStyle), std::end(kStyle));
  std::string spans;
  for (int n = 1; n < kLargestSpan; ++n)
    spans += ".n" + std::to_string(n) + "{grid-column:span " + std::to_string(n) + "}";
  lines.push_back(spans);
  spans.clear();
  for (int n = 2; n <= kLargestSpan; ++n)
    spans += ".r" + std::to_string(n) + "{grid-row:span " + std::to_string(n) + "}";
  lines.push_back(spans);
  return lines;
}

}  // namespace frame

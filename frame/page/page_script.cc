/*
 * Produces the script element that gives the page a search box over the variables' names and marks
 * the block a result or link leads to. The words are written first as the object W, which the
 * fixed script text reads for its labels. In the browser, the names are read once from the data-n
 * attributes of the summaries, and each search keeps its matches as a picture and a line number.
 * That number also picks the block among the grid's direct b children, so names and blocks must
 * stand in the same order, one b for each name. Results, the Enter key and links within the page
 * end in the same jump, which moves the single mark from the old element to the new.
 */
#include "frame/page/page_script.h"

namespace frame {

namespace {

// The script, less its words, which come first as the object W.  (No
// "</" stands in it, so that it cannot end its element.)
const char kScript[] = R"js(
(function () {
  'use strict';
  var lang = document.documentElement.lang;
  var count = function (n) { return n.toLocaleString(lang); };
  var box = document.createElement('div');
  box.className = 'find';
  var input = document.createElement('input');
  input.type = 'search';
  input.autocomplete = 'off';
  input.spellcheck = false;
  input.placeholder = W.find;
  input.setAttribute('aria-label', W.find);
  var status = document.createElement('p');
  var list = document.createElement('ol');
  box.append(input, status, list);
  document.body.appendChild(box);

  // The names of each picture's variables, as its summary lists them in
  // the order of their blocks (one a line), and in lower case for the
  // search.
  var pictures = null;
  function index() {
    if (pictures) return;
    pictures = [];
    var sums = document.querySelectorAll('section>p.sum[data-n]');
    for (var i = 0; i < sums.length; ++i) {
      var text = sums[i].getAttribute('data-n');
      pictures.push({sum: sums[i], text: text, lower: text.toLowerCase()});
    }
  }
  // A match: the picture and the place of the name among its names.
  function blockOf(hit) { return hit.picture.sum.parentNode.querySelectorAll('.grid>b')[hit.line]; }
  function nameOf(hit) { return hit.picture.text.split('\n')[hit.line]; }
  function addressOf(b) {
    var lines = b.title.split('\n');
    if (lines.length > 2) return lines[1];
    var s = b.querySelector('s');
    return s ? s.textContent.trim() : '';
  }
  function frameOf(b) {
    var h = b.closest('section').querySelector('h2');
    return h ? h.textContent : '';
  }

  var hits = [], found = 0;
  var kShown = 50;
  function search() {
    index();
    var q = input.value.trim().toLowerCase();
    list.textContent = '';
    hits = [];
    found = 0;
    if (!q) {
      status.textContent = '';
      return;
    }
    // Each picture's names at once: a match lies within one name (the
    // field holds no line end), which is counted once.
    for (var i = 0; i < pictures.length; ++i) {
      var names = pictures[i].lower, from = 0, line = 0, start = 0, at;
      while ((at = names.indexOf(q, from)) >= 0) {
        for (var end = names.indexOf('\n', start); end >= 0 && end < at; end = names.indexOf('\n', start)) {
          start = end + 1;
          ++line;
        }
        if (hits.length < kShown) hits.push({picture: pictures[i], line: line});
        ++found;
        from = end < 0 ? names.length : end + 1;
        start = from;
        ++line;
      }
    }
    status.textContent = found === 0 ? W.none : count(found) + (found === 1 ? W.one : W.many);
    var items = document.createDocumentFragment();
    for (var k = 0; k < hits.length; ++k) {
      var b = blockOf(hits[k]);
      var li = document.createElement('li');
      var a = document.createElement('a');
      a.href = '#';
      a.dataset.hit = k;
      a.textContent = nameOf(hits[k]);
      var where = document.createElement('span');
      where.textContent = addressOf(b) + ' \u00b7 ' + frameOf(b);
      li.append(a, where);
      items.appendChild(li);
    }
    if (found > hits.length) {
      var more = document.createElement('li');
      more.className = 'more';
      more.textContent = W.more_1 + count(found - hits.length) + W.more_2;
      items.appendChild(more);
    }
    list.appendChild(items);
  }
  input.addEventListener('input', search);
  input.addEventListener('keydown', function (e) {
    if (e.key !== 'Enter' || hits.length === 0) return;
    e.preventDefault();
    jump(blockOf(hits[0]));
  });
  list.addEventListener('click', function (e) {
    var a = e.target.closest('a');
    if (!a) return;
    e.preventDefault();
    jump(blockOf(hits[+a.dataset.hit]));
  });

  // Scrolls el into view and marks it; once more when the grids laid out
  // on the way have taken their sizes.
  var marked = null;
  function jump(el) {
    if (marked) marked.classList.remove('hit');
    marked = el;
    el.classList.add('hit');
    // (A picture is shown from its top.)
    var where = {block: el.tagName === 'SECTION' ? 'start' : 'center'};
    el.scrollIntoView(where);
    requestAnimationFrame(function () {
      requestAnimationFrame(function () { el.scrollIntoView(where); });
    });
  }
  function follow() {
    var el = location.hash.length > 1 && document.getElementById(decodeURIComponent(location.hash.slice(1)));
    if (el) jump(el);
  }
  window.addEventListener('hashchange', follow);
  // A link to the place already in the address bar changes nothing there.
  document.addEventListener('click', function (e) {
    var a = e.target.closest('a[href^="#"]');
    if (a && !a.dataset.hit && a.hash.length > 1 && a.hash === location.hash) {
      e.preventDefault();
      follow();
    }
  });
  if (location.hash) follow();
  input.addEventListener('focus', index);
})();
)js";

// A word as a JavaScript string (the page's words hold no quote and no
// backslash).
std::string js_string(const char* word) { return std::string("\"") + word + "\""; }

}  // namespace

// The property names here must match those the script reads from W. The words go in unescaped, so
// a line end in one would break its string, and a closing script tag would end the element early.
// The words for one and many follow the number directly, so a blank between them has to be part of
// the word. With 73 matches and 50 shown, the status is "73" and the word for many, and the last
// list row puts "23" between more_1 and more_2.
std::string page_script(const Words& w) {
  // The words in a block of their own, so that they are no global.
  std::string script = "<script>\r\n{\r\nconst W = {find: " + js_string(w.find_placeholder) +
                       ", none: " + js_string(w.find_none) + ", one: " + js_string(w.find_one) +
                       ", many: " + js_string(w.find_many) + ", more_1: " + js_string(w.find_more_1) +
                       ", more_2: " + js_string(w.find_more_2) + "};";
  // The raw string begins with a line end, which separates the W line from the code after it, and
  // stops at its terminating zero.
  for (const char* c = kScript; *c != 0; ++c) {
    // Line ends of the page are CR LF.
    if (*c == '\n') script += '\r';
    // The byte is copied whether or not a CR went before it, so a line end becomes CR LF. The \n
    // inside the script's own strings is a backslash and a letter here, so it passes unchanged.
    script += *c;
  }
  // The brace closes the block opened before W. The script's function has to stay inside that
  // block, since W cannot be seen outside it. The text ends without a line end of its own.
  return script + "}\r\n</script>";
}

}  // namespace frame

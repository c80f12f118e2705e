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

  // Every placed variable's first piece, and its name in lower case: read
  // while the browser is idle, a part at a time, or at once at the first
  // keystroke (reading 100,000 names takes about 70 ms).
  var blocks = null, names = null, indexed = 0;
  function indexUntil(more) {
    if (!blocks) {
      blocks = document.querySelectorAll('.grid>b');
      names = new Array(blocks.length);
    }
    for (; indexed < blocks.length && more(); ++indexed) names[indexed] = nameOf(blocks[indexed]).toLowerCase();
  }
  function index() { indexUntil(function () { return true; }); }
  function indexWhenIdle(deadline) {
    indexUntil(function () { return deadline.timeRemaining() > 1; });
    if (indexed < blocks.length) requestIdleCallback(indexWhenIdle);
  }
  // The name stands before the address; a piece too narrow for its label
  // has it in its tooltip: the name, the address, the bits, one a line.
  function nameOf(b) {
    var first = b.firstChild;
    if (first && first.nodeType === 3 && first.nextSibling && first.nextSibling.nodeName === 'S')
      return first.nodeValue;
    var t = b.title, cut = t.indexOf('\n');
    if (cut >= 0) return t.slice(0, cut);
    return first && first.nodeType === 3 ? first.nodeValue : '';
  }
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

  var hits = [];
  var kShown = 50;
  function search() {
    index();
    var q = input.value.trim().toLowerCase();
    list.textContent = '';
    hits = [];
    if (!q) {
      status.textContent = '';
      return;
    }
    for (var i = 0; i < names.length; ++i)
      if (names[i].indexOf(q) >= 0) hits.push(i);
    status.textContent = hits.length === 0 ? W.none : count(hits.length) + (hits.length === 1 ? W.one : W.many);
    var items = document.createDocumentFragment();
    for (var k = 0; k < hits.length && k < kShown; ++k) {
      var b = blocks[hits[k]];
      var li = document.createElement('li');
      var a = document.createElement('a');
      a.href = '#';
      a.dataset.hit = k;
      a.textContent = nameOf(b);
      var where = document.createElement('span');
      where.textContent = addressOf(b) + ' \u00b7 ' + frameOf(b);
      li.append(a, where);
      items.appendChild(li);
    }
    if (hits.length > kShown) {
      var more = document.createElement('li');
      more.className = 'more';
      more.textContent = W.more_1 + count(hits.length - kShown) + W.more_2;
      items.appendChild(more);
    }
    list.appendChild(items);
  }
  input.addEventListener('input', search);
  input.addEventListener('keydown', function (e) {
    if (e.key !== 'Enter' || hits.length === 0) return;
    e.preventDefault();
    jump(blocks[hits[0]]);
  });
  list.addEventListener('click', function (e) {
    var a = e.target.closest('a');
    if (!a) return;
    e.preventDefault();
    jump(blocks[hits[+a.dataset.hit]]);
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
  if (window.requestIdleCallback) requestIdleCallback(indexWhenIdle);
  else setTimeout(index);
})();
)js";

// A word as a JavaScript string (the page's words hold no quote and no
// backslash).
std::string js_string(const char* word) { return std::string("\"") + word + "\""; }

}  // namespace

std::string page_script(const Words& w) {
  // The words in a block of their own, so that they are no global.
  std::string script = "<script>\r\n{\r\nconst W = {find: " + js_string(w.find_placeholder) +
                       ", none: " + js_string(w.find_none) + ", one: " + js_string(w.find_one) +
                       ", many: " + js_string(w.find_many) + ", more_1: " + js_string(w.find_more_1) +
                       ", more_2: " + js_string(w.find_more_2) + "};";
  for (const char* c = kScript; *c != 0; ++c) {
    // Line ends of the page are CR LF.
    if (*c == '\n') script += '\r';
    script += *c;
  }
  return script + "}\r\n</script>";
}

}  // namespace frame

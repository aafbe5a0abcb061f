/*
 * Builds JavaScript function sources as strings. The private helpers are raw function texts that
 * call() pastes into each public script as an immediately invoked expression, so every returned
 * string is a single function needing nothing from outside. text() and html() choose an XML or an
 * HTML path inside the page from the document's content type. element() finds one element from a
 * reference object and performs one operation on it, and formElements() lists form controls with
 * the numbers a formIndex reference uses.
 */
#include "pagescripts.h"

namespace {

// Shared by text() and element(): lays out the text of an HTML element.
// Block boxes start and end a line but never leave a blank line between them (the doubled
// breaks of innerText around paragraphs are not wanted); <br> always ends a line, so a <br>
// on a line of its own gives an empty line; table cells of one row are joined by a tab;
// white space collapses as CSS draws it; no-break spaces become plain spaces.
const char htmlTextFunction[] = R"JS(
function (root) {
  var SKIP = {SCRIPT: 1, STYLE: 1, NOSCRIPT: 1, TEMPLATE: 1, HEAD: 1, TITLE: 1, SELECT: 1,
              TEXTAREA: 1, IFRAME: 1, FRAME: 1, OBJECT: 1, EMBED: 1, CANVAS: 1, SVG: 1};
  var INLINE = {'inline': 1, 'inline-block': 1, 'inline-flex': 1, 'inline-grid': 1,
                'inline-table': 1, 'contents': 1, 'ruby': 1, 'ruby-text': 1, 'table-cell': 1,
                'table-column': 1, 'table-column-group': 1};
  var out = [];
  var atLineStart = true;
  var pendingSpace = false;

  function put(s) {
    if (!s)
      return;
    if (pendingSpace && !atLineStart)
      out.push(' ');
    pendingSpace = false;
    out.push(s.replace(/\u00a0/g, ' '));
    atLineStart = false;
  }
  function softBreak() {
    pendingSpace = false;
    if (!atLineStart) {
      out.push('\n');
      atLineStart = true;
    }
  }
  function hardBreak() {
    pendingSpace = false;
    out.push('\n');
    atLineStart = true;
  }
  function cellBreak() {
    pendingSpace = false;
    out.push('\t');
    atLineStart = true;
  }
  function isShownCell(el) {
    var style = window.getComputedStyle(el);
    return style && style.display === 'table-cell';
  }
  function collapsedText(s) {
    var collapsed = s.replace(/[ \t\n\r\f]+/g, ' ');
    if (collapsed === ' ') {
      if (!atLineStart)
        pendingSpace = true;
      return;
    }
    var lead = collapsed.charAt(0) === ' ';
    var trail = collapsed.charAt(collapsed.length - 1) === ' ';
    var core = collapsed.substring(lead ? 1 : 0, collapsed.length - (trail ? 1 : 0));
    if (lead && !atLineStart)
      pendingSpace = true;
    put(core);
    if (trail)
      pendingSpace = true;
  }
  function preservedText(s, collapseSpaces) {
    var lines = s.replace(/\r\n?/g, '\n').split('\n');
    for (var i = 0; i < lines.length; ++i) {
      if (i > 0)
        hardBreak();
      var line = lines[i];
      if (collapseSpaces)
        line = line.replace(/[ \t\f]+/g, ' ').replace(/^ | $/g, '');
      put(line);
    }
  }
  function textNode(node, parent) {
    var style = parent.nodeType === 1 ? window.getComputedStyle(parent) : null;
    if (style && (style.visibility === 'hidden' || style.visibility === 'collapse'))
      return;
    var space = style ? style.whiteSpace : 'normal';
    if (space === 'pre' || space === 'pre-wrap' || space === 'break-spaces')
      preservedText(node.nodeValue, false);
    else if (space === 'pre-line')
      preservedText(node.nodeValue, true);
    else
      collapsedText(node.nodeValue);
  }
  function element(el) {
    var tag = el.tagName.toUpperCase();
    if (SKIP[tag])
      return;
    if (tag === 'BR') {
      hardBreak();
      return;
    }
    var style = window.getComputedStyle(el);
    var display = style ? style.display : 'inline';
    if (display === 'none')
      return;
    if (display === 'table-cell') {
      for (var prev = el.previousElementSibling; prev; prev = prev.previousElementSibling) {
        if (isShownCell(prev)) {
          cellBreak();
          break;
        }
      }
    }
    var block = !INLINE[display];
    if (block)
      softBreak();
    walk(el);
    if (block)
      softBreak();
  }
  function walk(node) {
    for (var child = node.firstChild; child; child = child.nextSibling) {
      if (child.nodeType === 3 || child.nodeType === 4)
        textNode(child, node);
      else if (child.nodeType === 1)
        element(child);
    }
  }

  if (!root)
    return '';
  walk(root);
  return out.join('').replace(/\n+$/, '');
}
)JS";

// Draws an XML document the way the old embedded browser showed it as text: the declaration,
// then one line per tag. A parent element is "- <Tag>" with its children below and "  </Tag>"
// after them; an element holding only text is "  <Tag>text</Tag>"; a character-data section
// is "  <![CDATA[value" and "  ]]>".
const char xmlTextFunction[] = R"JS(
function () {
  var lines = [];
  function startTag(el) {
    var s = '<' + el.nodeName;
    for (var i = 0; i < el.attributes.length; ++i)
      s += ' ' + el.attributes[i].name + '="' + el.attributes[i].value + '"';
    return s + '>';
  }
  function significant(node) {
    if (node.nodeType === 3)
      return node.nodeValue.trim() !== '';
    return node.nodeType === 1 || node.nodeType === 4 || node.nodeType === 7 ||
           node.nodeType === 8;
  }
  function draw(node) {
    if (node.nodeType === 3) {
      lines.push('  ' + node.nodeValue.trim());
    } else if (node.nodeType === 4) {
      lines.push('  <![CDATA[' + node.nodeValue);
      lines.push('  ]]>');
    } else if (node.nodeType === 7) {
      lines.push('  <?' + node.target + ' ' + node.data + '?>');
    } else if (node.nodeType === 8) {
      lines.push('  <!-- ' + node.nodeValue.trim() + ' -->');
    } else if (node.nodeType === 1) {
      var children = [];
      for (var c = node.firstChild; c; c = c.nextSibling) {
        if (significant(c))
          children.push(c);
      }
      var tag = startTag(node);
      if (children.length === 0) {
        lines.push('  ' + tag.substring(0, tag.length - 1) + ' />');
      } else if (children.length === 1 && children[0].nodeType === 3) {
        lines.push('  ' + tag + children[0].nodeValue.trim() + '</' + node.nodeName + '>');
      } else {
        lines.push('- ' + tag);
        for (var k = 0; k < children.length; ++k)
          draw(children[k]);
        lines.push('  </' + node.nodeName + '>');
      }
    }
  }

  var source = document.getElementById('webkit-xml-viewer-source-xml');
  var root = source ? source.firstElementChild : document.documentElement;
  var declaration = '<?xml version="' + (document.xmlVersion || '1.0') + '"';
  if (document.xmlEncoding)
    declaration += ' encoding="' + document.xmlEncoding + '"';
  lines.push(declaration + ' ?>');
  if (root)
    draw(root);
  return lines.join('\n');
}
)JS";

// True for documents that are not HTML: XML served as text/xml or application/xml.
const char isXmlFunction[] = R"JS(
function () {
  var type = (document.contentType || '').toLowerCase();
  return type.indexOf('xml') >= 0 && type.indexOf('html') < 0;
}
)JS";

// Finds the element a reference names; null when there is none.
const char findFunction[] = R"JS(
function (ref) {
  var el = null;
  if (ref.kind === 'id') {
    el = document.getElementById(ref.name);
  } else if (ref.kind === 'tag') {
    el = document.getElementsByTagName(ref.name)[ref.index] || null;
  } else if (ref.kind === 'field') {
    var form = document.forms.namedItem(ref.name);
    if (form) {
      el = form.elements.namedItem(ref.field);
      if (el && typeof RadioNodeList !== 'undefined' && el instanceof RadioNodeList)
        el = el[0] || null;
    }
  } else if (ref.kind === 'formIndex') {
    var indexed = document.forms[ref.form];
    el = indexed ? indexed.elements[ref.index] || null : null;
  }
  return el;
}
)JS";

// Turns a function source into an immediately invoked call, so that its value stands in the
// surrounding expression. Example: call(findFunction, "ref") gives "(function (ref) {...})(ref)",
// where ref is the outer function's own parameter; trimmed() drops the newlines the raw literals
// start and end with.
QString call(const char *function, const QString &arguments)
{
    return QLatin1Char('(') + QString::fromUtf8(function).trimmed() + QLatin1String(")(") +
           arguments + QLatin1Char(')');
}

} // namespace

// The returned function takes an optional root. Only when no root is given and the content type
// names XML without HTML is the XML drawing used; otherwise root is laid out, or the document
// element when root is absent. Example: <p>a <b>b</b></p><p>c</p> gives "a b\nc". The trailing
// space of "a " becomes a pending space that "b" emits, the two paragraph breaks meet at a line
// start and merge into one, and the final line end is cut. Two shown cells x and y of one row give
// "x\ty".
QString PageScripts::text()
{
    // The XML drawing indents every line by the same two characters at any depth. Example:
    // <a><b>t</b><c/></a> gives the declaration, then "- <a>", "  <b>t</b>", "  <c />" and "
    // </a>". Text children holding only white space are dropped.
    return QLatin1String("function (root) {\n  if (!root && ") + call(isXmlFunction, {}) +
           QLatin1String(")\n    return ") + call(xmlTextFunction, {}) +
           QLatin1String(";\n  return ") +
           call(htmlTextFunction, QLatin1String("root || document.documentElement")) +
           QLatin1String(";\n}");
}

// For XML, the result is the root serialised by XMLSerializer. That root is the first child
// element of the element with id webkit-xml-viewer-source-xml when the page holds one, and the
// document element otherwise. For any other document the result is the document element's
// outerHTML, and either path gives '' when there is no root.
QString PageScripts::html()
{
    return QLatin1String("function () {\n  if (") + call(isXmlFunction, {}) + QLatin1String(R"JS() {
    var source = document.getElementById('webkit-xml-viewer-source-xml');
    var root = source ? source.firstElementChild : document.documentElement;
    return root ? new XMLSerializer().serializeToString(root) : '';
  }
  return document.documentElement ? document.documentElement.outerHTML : '';
})JS");
}

// True only when the document has a root element and its content type is not XML. A type naming
// both, such as application/xhtml+xml, fails isXmlFunction's test and so counts as HTML here, as
// does an empty type.
QString PageScripts::isHtml()
{
    return QLatin1String("function () {\n  return !!document.documentElement && !") +
           call(isXmlFunction, {}) + QLatin1String(";\n}");
}

// ref.kind chooses the lookup: id by element id, tag by position among elements with that tag
// name, field by form name and control name, formIndex by the numbers formElements() reports. For
// field, a name shared by several controls such as a radio group gives the first of them. An
// unknown kind, no match or an unknown op all give null, as does attribute for an absent
// attribute.
QString PageScripts::element()
{
    // value reads the element's value property where it has one, and otherwise its value
    // attribute, or '' without one. Where the element has no click method, click dispatches a
    // bubbling mouse click instead. text lays out the element alone by the same rules as text().
    return QLatin1String("function (ref, op, arg) {\n  var el = ") +
           call(findFunction, QLatin1String("ref")) + QLatin1String(R"JS(;
  if (!el)
    return null;
  switch (op) {
  case 'exists':
    return true;
  case 'value':
    return ('value' in el) ? String(el.value) : (el.getAttribute('value') || '');
  case 'setValue':
    el.value = arg;
    return true;
  case 'click':
    if (typeof el.click === 'function')
      el.click();
    else
      el.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true, view: window}));
    return true;
  case 'text':
    return )JS") +
           call(htmlTextFunction, QLatin1String("el")) + QLatin1String(R"JS(;
  case 'attribute':
    return el.getAttribute(arg);
  case 'tagName':
    return el.tagName.toLowerCase();
  }
  return null;
})JS");
}

// Lists every control of every form in document order as plain objects. form and index are the
// positions a formIndex reference passes back to element(), so the third control of the second
// form is {form: 1, index: 2}. formName, name and id are '' when absent.
QString PageScripts::formElements()
{
    return QLatin1String(R"JS(function () {
  var out = [];
  for (var f = 0; f < document.forms.length; ++f) {
    var form = document.forms[f];
    for (var i = 0; i < form.elements.length; ++i) {
      var el = form.elements[i];
      out.push({form: f, index: i, formName: form.getAttribute('name') || '',
                tagName: el.tagName.toLowerCase(), type: String(el.type || '').toLowerCase(),
                name: el.getAttribute('name') || '', id: el.id || ''});
    }
  }
  return out;
})JS");
}

#pragma once

#include <QString>

// JavaScript that the browser runs in its pages. Each one is a function expression, called by
// WebBrowser with its arguments passed as JSON literals, never spliced into the source.
struct PageScripts {
    // function(root): the text of the page (root null) or of one element, lines separated by
    // "\n". HTML is laid out the way the old embedded browser gave it (see WebBrowser::pageText);
    // an XML document is drawn as its tree view.
    static QString text();
    // function(): the outer HTML of the document, or the source tree of an XML document.
    static QString html();
    // function(): true when the document is an HTML document.
    static QString isHtml();
    // function(ref, op, arg): finds one element and reads or changes it; null when there is no
    // such element. op is one of "exists", "value", "setValue", "click", "text", "attribute",
    // "tagName".
    static QString element();
    // function(): every element of every form, in order, without values.
    static QString formElements();
};

#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>

// What a context-menu entry gets: the page the user was on.
struct PageDump {
    QUrl url;
    QString text; // as WebBrowser::pageText()
    QString html; // as WebBrowser::html()
};

// Names one element of the page.
class ElementRef {
public:
    static ElementRef byId(const QString &id);
    // The index-th element with the tag name, in document order; "*" counts every element.
    static ElementRef byTag(const QString &tagName, int index = 0);
    // A field of a form, both found by name or id.
    static ElementRef byFormField(const QString &form, const QString &field);
    // The index-th element of the form-th form (both from 0), as formElements() lists them.
    static ElementRef byFormIndex(int form, int index);

    QVariantMap toScriptValue() const;

private:
    QVariantMap m_ref;
};

// One element of a form, without its value (password fields pass through here).
struct FormElement {
    int form = 0;
    int index = 0;
    QString formName;
    QString tagName; // lower case
    QString type;    // lower case, as the element reports it ("text" for a plain input)
    QString name;
    QString id;
};

// The embedded browser every marketplace page goes through: a widget over Qt WebEngine that
// works synchronously for its callers. Each call that needs the page runs a local event loop
// until the page answers, so window events, timers and the browser's own signals keep running
// meanwhile.
//
// Page text (pageText(), SavePageText()) is laid out as the capture parsers expect it:
// - lines are separated by CR LF and the text ends without a line break;
// - every block box (div, p, tr, li, h1, ...) starts and ends a line, and block boundaries
//   never leave a blank line (paragraphs included);
// - <br> always ends a line: "a<br><br>b" or a <div><br></div> between two blocks gives one
//   empty line; a <br> that ends a block only ends its line;
// - the cells of one table row stay on one line, separated by a tab (a byte below 33, so the
//   parsers' trims remove it);
// - white space collapses as the page shows it (one blank between words, none at the start or
//   end of a line), pre-formatted text keeps its own; a no-break space becomes a blank;
// - hidden elements, scripts, styles, the head, form fields' values and the option lists of
//   selects give no text;
// - an XML document (text/xml, application/xml) is drawn as its tree: the declaration line
//   <?xml version="1.0" encoding="GBK" ?>, then one line per node, "- <Tag>" for an element
//   with children (closed by "  </Tag>"), "  <Tag>text</Tag>" for an element holding only
//   text, "  <Tag />" for an empty one, and "  <![CDATA[value" followed by "  ]]>" for a
//   character-data section.
//
// The first browser created starts Qt WebEngine with an off-the-record profile shared by all
// browsers (cookies live as long as the program), so a page opened in a second browser keeps
// the login of the first.
class WebBrowser : public QWidget {
    Q_OBJECT

public:
    explicit WebBrowser(QWidget *parent = nullptr);
    ~WebBrowser() override;

    // Starts loading an address and returns at once; waitUntilComplete() waits for it. The text
    // form keeps any percent-encoding of the address as it is.
    void navigate(const QUrl &url);
    void navigate(const QString &address);
    // Polls every Intervals::pagePoll ms, running events, until no load is in progress and none
    // is about to start. maxPolls < 0 waits as long as that takes. Returns false when the polls
    // ran out or abortWait() was called; true when the page finished, also as an error page
    // (see lastLoadSucceeded()). A script or click that may start a navigation makes the next
    // wait allow the navigation a short grace period to begin.
    bool waitUntilComplete(int maxPolls = -1);
    // Makes a running waitUntilComplete() return false at its next poll.
    void abortWait();
    bool busy() const;
    bool lastLoadSucceeded() const;
    // The HTTP status of the main frame's last finished load; 0 when it gave none (no load yet,
    // or no answer from the server).
    int lastHttpStatus() const;
    // Why the main frame's last load failed, in Chromium's words; empty after a success.
    QString lastLoadError() const;

    QUrl url() const;
    QString title() const;
    // False until the first navigation: there is no document to read then.
    bool hasDocument() const;
    bool isHtmlDocument();

    QString pageText();
    QString html();
    PageDump pageDump();

    // Element access. Missing elements give false or empty text.
    bool exists(const ElementRef &element);
    QString value(const ElementRef &element);
    bool setValue(const ElementRef &element, const QString &value);
    bool click(const ElementRef &element);
    QString innerText(const ElementRef &element); // laid out as pageText()
    QString attribute(const ElementRef &element, const QString &name);
    QString tagName(const ElementRef &element); // lower case
    QList<FormElement> formElements();

    // Runs a script in the page and gives its completion value (objects as QVariantMap, arrays
    // as QVariantList). When the script throws, fails to parse or does not answer in time, the
    // result is invalid and *error (when given) tells why; otherwise *error is cleared.
    QVariant runScript(const QString &script, QString *error = nullptr);
    // Calls a function expression, e.g. "function (name, pass) { ... }", with the arguments as
    // JSON literals, so no value can break out of its string.
    QVariant runScriptWithArgs(const QString &function, const QVariantList &args,
                               QString *error = nullptr);

    void stop();
    void goBack();

    // Writes the page text plus CR LF in GBK to nv.txt / nv2.txt in <ProgramFiles>/nvsoft,
    // creating the folders; an empty file when there is no document. Returns the file's path.
    // Waits for the page at most Intervals::pageWaitPolls polls. Throws std::runtime_error when
    // the page is still loading then, when its text is larger than BoundedFile::handOverLimit
    // bytes, or when the file cannot be written; the file is then left as it was.
    QString SavePageText();
    QString SavePageText2();
    void savePageTextTo(const QString &filePath);

    // An extra entry of the browser's context menu; picking it calls back with the page. When
    // offered is given, the menu shows the entry only while it returns true.
    void addContextMenuEntry(const QString &name,
                             const std::function<void(const PageDump &)> &callback,
                             const std::function<bool()> &offered = {});
    // The entries the menu offers now.
    QStringList contextMenuEntries() const;

    // New windows that a page asks for open in this browser (nullptr, the default) or in the
    // given one. Either way newWindowRequested() reports the address.
    void setNewWindowBrowser(WebBrowser *browser);

    // Longest time a script may take to answer, and the time a load may take to begin after a
    // script or click.
    void setScriptTimeout(int msecs);
    void setNavigationGrace(int msecs);

Q_SIGNALS:
    // Before the main frame goes to an address; set *cancel to stay (direct connections only).
    void beforeNavigate(const QUrl &url, bool *cancel);
    // The main frame committed to a new address.
    void navigateComplete(const QUrl &url);
    // The main frame finished loading (ok false for errors and stops).
    void documentComplete(const QUrl &url, bool ok);
    void titleChanged(const QString &title);
    void statusTextChanged(const QString &text);
    void progressChanged(int percent);
    void newWindowRequested(const QUrl &url);
    // An uncaught script error of the page.
    void scriptError(const QString &message, int line, const QString &source);

protected:
    void showEvent(QShowEvent *event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

/*
 * Drives WebBrowser end to end against a local FixtureServer. Most tests register routes (some
 * delayed, some never answered), navigate, wait, and then check the page, the requests the server
 * recorded, the signals emitted and the dialogs the ScriptedPrompter saw. One shared browser
 * window, made once in initTestCase, serves most tests. Before each test, init resets the
 * intervals, the prompter's records and the server's request log, so counts start from zero. Tests
 * that leave a load running stop it and wait for it, so the next test finds the browser idle. ICU
 * helpers convert between UTF-8 and the windows-936 code page so that saved files can be compared
 * byte for byte.
 */
#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

#include <unicode/ucnv.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "contextmenu.h"
#include "fixtureserver.h"
#include "intervals.h"
#include "scriptedprompter.h"
#include "testfolders.h"
#include "testwaits.h"
#include "translations.h"
#include "webbrowser.h"

namespace {

// Polls a load is waited for: the program's own wait, so a slow machine does not cut it off.
const int pageWait = Intervals().pageWaitPolls;

// Converts bytes between two ICU converter names in one ucnv_convert call into a preallocated
// buffer. Any ICU failure, including a buffer too small for the output, ends the whole test run
// through qFatal rather than returning partial bytes.
QByteArray convert(const char *from, const char *to, const QByteArray &bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    // Room for four output bytes per input byte plus 16 spare. For example, 6 input bytes get a
    // 40-byte buffer. The buffer is uninitialized because only the first length bytes are kept.
    QByteArray out(bytes.size() * 4 + 16, Qt::Uninitialized);
    const int32_t length =
        ucnv_convert(to, from, out.data(), static_cast<int32_t>(out.size()), bytes.constData(),
                     static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status))
        qFatal("conversion failed");
    // Cuts the buffer to the count ICU reports writing, so the uninitialized tail never reaches a
    // comparison.
    out.resize(length);
    return out;
}

// Encodes text as the windows-936 bytes the saved files are expected to hold. The tests compare
// against it rather than against hand-written byte strings.
QByteArray gbk(const QString &text)
{
    return convert("UTF-8", "windows-936", text.toUtf8());
}

// Decodes windows-936 bytes back to text, so a test can check that a saved file round-trips to the
// expected string as well as matching it byte for byte.
QString fromGbk(const QByteArray &bytes)
{
    return QString::fromUtf8(convert("windows-936", "UTF-8", bytes));
}

// Wraps a body (and optional head markup, placed after the fixed title) into a full UTF-8 HTML
// document. Pages that set no title keep "fixture", and the Chinese text in bodies arrives as
// UTF-8 because of the meta tag.
QByteArray page(const QByteArray &body, const QByteArray &head = {})
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>fixture</title>" + head +
           "</head><body>" + body + "</body></html>";
}

// Returns the file's bytes, or the marker "<missing>" when it cannot be opened. A missing file
// therefore fails a comparison against an empty expected value instead of passing it.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// One Qt test object whose private slots QTest runs in declaration order, with the init slot
// called before each. The _data slots supply rows to the test of the same name.
class TestWebBrowser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void navigateAndWait();
    void boundedWaitStopAndAbort();
    void staleFinishDoesNotEndTheNextWait();
    void supersededLoad();
    void httpStatusOfTheLastLoad();
    void encodedAddressReachesServer();
    void cancelledNavigation();
    void scriptNavigationIsWaitedFor();

    void pageTextLayout_data();
    void pageTextLayout();
    void xmlPageTextIsTheTreeView();

    void elementAccess();
    void clickSubmitsOnlyItsForm();

    void scriptArgumentsStayData_data();
    void scriptArgumentsStayData();
    void scriptErrors();
    void javaScriptDialogsGoThroughPrompter();

    void newWindowOpensInSameBrowser();
    void newWindowOpensInChosenBrowser();

    void savePageTextWritesGbk();
    void savePageTextWithoutDocumentIsEmpty();
    void savePageTextReportsUnwritableFile();
    void savePageTextWaitsBoundedAndNeverOpensAFifo();

    void contextMenuEntryGetsPageDump();
    void contextMenuSpeaksChinese();

private:
    // Loads a path of the fixture server and waits, bounded so a broken load fails the test.
    bool load(const QString &path, WebBrowser *browser = nullptr);

    // Created once in initTestCase and deleted in cleanupTestCase; the save tests take their
    // target folders from it.
    TestFolders *m_folders = nullptr;
    // Records every dialog a page shows and gives the answers queued with answer(). init clears
    // its records through forget() so each test sees only its own dialogs.
    ScriptedPrompter *m_prompter = nullptr;
    // Lives for the whole run, so routes from earlier tests stay registered. Paths are named per
    // test to keep them apart.
    FixtureServer m_server;
    // The shared browser window. Tests that need a second browser make a local one instead.
    WebBrowser *m_browser = nullptr;
    // Read by the /layout.html route on every request, so each pageTextLayout row sets it before
    // loading.
    QByteArray m_layoutBody;
};

// Uses the shared browser unless another is given. It returns whether the wait saw the load
// complete within the program's own poll count.
bool TestWebBrowser::load(const QString &path, WebBrowser *browser)
{
    WebBrowser *target = browser ? browser : m_browser;
    target->navigate(m_server.url(path));
    return target->waitUntilComplete(pageWait);
}

void TestWebBrowser::initTestCase()
{
    // As the programs do at start, before any page is made.
    QVERIFY(Translations::loadChinese(*qApp));
    // Folders and prompter exist before the browser is made, and cleanupTestCase deletes them in
    // the reverse order.
    m_folders = new TestFolders;
    m_prompter = new ScriptedPrompter;
    QVERIFY(m_server.start());

    // The route captures this and reads m_layoutBody at request time rather than copying it now,
    // so one route serves every layout row.
    m_server.route(QStringLiteral("/layout.html"), [this](const FixtureServer::Request &) {
        return FixtureServer::Response::html(page(m_layoutBody));
    });

    m_browser = new WebBrowser;
    // Shown and waited on until exposed, so tests that right-click where the browser draws the
    // page find a real window.
    m_browser->resize(800, 600);
    m_browser->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_browser));
}

void TestWebBrowser::cleanupTestCase()
{
    // Deleted in reverse order of creation, browser first.
    delete m_browser;
    delete m_prompter;
    delete m_folders;
}

void TestWebBrowser::init()
{
    // Undoes changes such as the lowered pageWaitPolls in the FIFO save test. pageWait was read
    // once at start-up and is not affected by those changes.
    Intervals::restoreDefaults();
    m_prompter->forget();
    // Requests from earlier tests would otherwise count in requestsTo and waitForRequest.
    m_server.clearRequests();
}

void TestWebBrowser::navigateAndWait()
{
    // The title comes from a head script, so the title check shows that the wait outlasts script
    // run at load. The 300 delay keeps the load going long enough for busy() to be seen true.
    FixtureServer::Response slow = FixtureServer::Response::html(
        page("<div>second</div>", "<script>document.title = 'Second';</script>"));
    slow.delayMs = 300;
    // Serves the checked-in fixtures, first.html among them, from the source folder named by the
    // environment.
    m_server.serveFolder(qEnvironmentVariable("KESTROW_SOURCE_DIR") +
                         QStringLiteral("/tests/browser/fixtures"));
    m_server.route(QStringLiteral("/second.html"), slow);

    QVERIFY(load(QStringLiteral("/first.html")));
    // Spies are attached after the first load, so they count only signals of the second
    // navigation.
    QSignalSpy navigated(m_browser, &WebBrowser::navigateComplete);
    QSignalSpy completed(m_browser, &WebBrowser::documentComplete);

    m_browser->navigate(m_server.url(QStringLiteral("/second.html")));
    QVERIFY(m_browser->busy());
    QVERIFY(m_browser->waitUntilComplete());
    QVERIFY(!m_browser->busy());
    QVERIFY(m_browser->lastLoadSucceeded());
    QCOMPARE(m_browser->url(), m_server.url(QStringLiteral("/second.html")));
    QCOMPARE(m_browser->title(), QStringLiteral("Second"));
    QCOMPARE(m_browser->pageText(), QStringLiteral("second"));
    QCOMPARE(navigated.size(), 1);
    QCOMPARE(navigated.at(0).at(0).toUrl(), m_server.url(QStringLiteral("/second.html")));
    QCOMPARE(completed.size(), 1);
    // The second argument of documentComplete is the success flag; the first is the address.
    QCOMPARE(completed.at(0).at(1).toBool(), true);

    // A jump inside the page loads nothing; the wait must not hold out for a load.
    m_browser->navigate(m_server.url(QStringLiteral("/second.html#part")));
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->url().fragment(), QStringLiteral("part"),
                              TestWaits::eventMs);
    QVERIFY(m_browser->waitUntilComplete(0));
    // Still exactly one request for the page shows that the fragment jump fetched nothing.
    QVERIFY(m_server.requestsTo(QStringLiteral("/second.html")).size() == 1);

    // The first step back leaves the fragment for second.html, and the second returns to
    // first.html, whose text is then checked.
    m_browser->goBack();
    QVERIFY(m_browser->waitUntilComplete(pageWait));
    m_browser->goBack();
    QVERIFY(m_browser->waitUntilComplete(pageWait));
    QCOMPARE(m_browser->url(), m_server.url(QStringLiteral("/first.html")));
    QCOMPARE(m_browser->pageText(), QStringLiteral("first"));
}

void TestWebBrowser::boundedWaitStopAndAbort()
{
    // A held response never answers, so anything waiting on it stays pending until the browser
    // stops it.
    FixtureServer::Response held;
    held.hold = true;
    m_server.route(QStringLiteral("/held.png"), held);
    // The page shows at once; its picture never comes.
    m_server.route(QStringLiteral("/held.html"),
                   FixtureServer::Response::html(page("<div>held</div><img src=\"held.png\">")));
    m_server.route(QStringLiteral("/home.html"),
                   FixtureServer::Response::html(page("<div>home</div>")));

    // A page that never answers: the bounded wait gives up, the page is still loading.
    m_browser->navigate(m_server.url(QStringLiteral("/held.html")));
    // Waits until the request is in flight, so the bounded wait below measures a load that has
    // really begun.
    QVERIFY(m_server.waitForRequest(QStringLiteral("/held.html")));
    // A small bound on a load that cannot finish must return false and leave the browser busy.
    QVERIFY(!m_browser->waitUntilComplete(20));
    QVERIFY(m_browser->busy());

    // Stopping ends the load; the wait then returns at once and reports the failed load.
    m_browser->stop();
    QVERIFY(m_browser->waitUntilComplete(pageWait));
    QVERIFY(!m_browser->lastLoadSucceeded());

    // The browser still goes elsewhere after a stop.
    QVERIFY(load(QStringLiteral("/home.html")));
    QVERIFY(m_browser->lastLoadSucceeded());
    QCOMPARE(m_browser->pageText(), QStringLiteral("home"));

    // An unbounded wait on a page that never answers ends when the wait is aborted.
    m_browser->navigate(m_server.url(QStringLiteral("/held.html")));
    // The abort is queued on the event loop and fires while the unbounded wait runs, which shows
    // the wait keeps processing events. The wait then returns false with the load still running.
    QTimer::singleShot(200, m_browser, [this]() { m_browser->abortWait(); });
    QVERIFY(!m_browser->waitUntilComplete());
    // Stopping the still-held load leaves the browser idle for the next test.
    m_browser->stop();
    QVERIFY(m_browser->waitUntilComplete(pageWait));
}

void TestWebBrowser::staleFinishDoesNotEndTheNextWait()
{
    // A load given up on is stopped, the next address asked for at once, and then a third: the
    // wait is for the third. The stopped load ends while it runs, and its failed finish must not
    // end it, however long the third load takes to begin. Here a page that is slow to let go
    // (its renderer busy, as on a loaded machine) holds each new load back.
    m_server.route(QStringLiteral("/leaving.html"),
                   FixtureServer::Response::html(
                       page("<div>leaving</div>",
                            "<script>addEventListener('beforeunload', function () {"
                            " var t = Date.now(); while (Date.now() - t < 3500) {} });</script>")));
    // Held so that the address given up on keeps loading until stop() ends it.
    FixtureServer::Response held;
    held.hold = true;
    m_server.route(QStringLiteral("/held.html"), held);
    m_server.route(QStringLiteral("/home.html"),
                   FixtureServer::Response::html(page("<div>home</div>")));
    m_server.route(QStringLiteral("/deal.html"),
                   FixtureServer::Response::html(page("<div>deal</div>")));

    // The beforeunload busy loop of this page blocks for 3500 ms whenever the browser leaves it,
    // delaying every later navigation.
    QVERIFY(load(QStringLiteral("/leaving.html")));
    m_browser->navigate(m_server.url(QStringLiteral("/held.html")));
    QVERIFY(m_server.waitForRequest(QStringLiteral("/held.html"), TestWaits::eventMs));
    // A two-unit wait cannot see the held load finish; it marks that load as the one given up on.
    QVERIFY(!m_browser->waitUntilComplete(2));
    // The program stalls right after the stopped load ended, as on a loaded machine.
    auto stall = connect(m_browser, &WebBrowser::documentComplete, this, [](const QUrl &, bool ok) {
        if (!ok)
            QThread::msleep(3500);
    });
    m_browser->stop();
    // Two addresses in a row with no wait between, so the home page is itself superseded and only
    // deal.html should end the wait.
    m_browser->navigate(m_server.url(QStringLiteral("/home.html")));
    m_browser->navigate(m_server.url(QStringLiteral("/deal.html")));
    QVERIFY(m_browser->waitUntilComplete(pageWait));
    // Removed before the checks, so later tests get no stall.
    disconnect(stall);
    QCOMPARE(m_browser->url(), m_server.url(QStringLiteral("/deal.html")));
    QVERIFY(m_browser->lastLoadSucceeded());
    QCOMPARE(m_browser->pageText(), QStringLiteral("deal"));
}

void TestWebBrowser::supersededLoad()
{
    // An address asked for while another still loads supersedes it; the engine reports no start
    // for it, only its end, which must end the wait at once.
    FixtureServer::Response slow = FixtureServer::Response::html(page("<div>slow</div>"));
    // 1500 gives the quick page time to be asked for and arrive while the slow one is still
    // pending.
    slow.delayMs = 1500;
    m_server.route(QStringLiteral("/slow.html"), slow);
    m_server.route(QStringLiteral("/quick.html"),
                   FixtureServer::Response::html(page("<div>quick</div>")));
    // True once any finish in the spy succeeded. The superseded slow load reports a failed finish,
    // so a success means the quick page ended.
    const auto loadedFine = [](const QSignalSpy &completed) {
        for (const QList<QVariant> &signal : completed) {
            if (signal.at(1).toBool())
                return true;
        }
        return false;
    };

    // Superseding a navigate(), then a page's own navigation.
    for (const bool byScript : {false, true}) {
        if (byScript)
            m_browser->runScript(QStringLiteral("location.href = 'slow.html'"));
        else
            m_browser->navigate(m_server.url(QStringLiteral("/slow.html")));
        QVERIFY(m_server.waitForRequest(QStringLiteral("/slow.html")));
        QSignalSpy completed(m_browser, &WebBrowser::documentComplete);
        m_browser->navigate(m_server.url(QStringLiteral("/quick.html")));
        QTRY_VERIFY_WITH_TIMEOUT(loadedFine(completed), TestWaits::eventMs);
        QVERIFY(!m_browser->busy());
        QCOMPARE(m_browser->url(), m_server.url(QStringLiteral("/quick.html")));
        QCOMPARE(m_browser->pageText(), QStringLiteral("quick"));
        // Cleared so the second pass's waitForRequest and checks see only that pass's requests.
        m_server.clearRequests();
    }
}

void TestWebBrowser::httpStatusOfTheLastLoad()
{
    FixtureServer::Response busy = FixtureServer::Response::html(page("<h1>busy</h1>"));
    // A 500 with an HTML body: the browser still shows the body, and only lastHttpStatus tells the
    // load apart from a good one.
    busy.status = 500;
    m_server.route(QStringLiteral("/busy.html"), busy);
    m_server.route(QStringLiteral("/fine.html"),
                   FixtureServer::Response::html(page("<div>fine</div>")));

    // An error status with a page: the page shows, the status says it is none.
    QVERIFY(load(QStringLiteral("/busy.html")));
    QCOMPARE(m_browser->lastHttpStatus(), 500);
    QCOMPARE(m_browser->pageText(), QStringLiteral("busy"));
    QVERIFY(load(QStringLiteral("/fine.html")));
    QCOMPARE(m_browser->lastHttpStatus(), 200);
    QVERIFY(m_browser->lastLoadSucceeded());
    QVERIFY(m_browser->lastLoadError().isEmpty());

    // No server at all: no status, the browser's word on why.
    FixtureServer gone;
    QVERIFY(gone.start());
    const QUrl address = gone.url(QStringLiteral("/x.html"));
    gone.stop();
    m_browser->navigate(address);
    QVERIFY(m_browser->waitUntilComplete(4000));
    QVERIFY(!m_browser->lastLoadSucceeded());
    // With no answer the status is 0 and lastLoadError carries the browser's reason instead.
    QCOMPARE(m_browser->lastHttpStatus(), 0);
    QVERIFY(!m_browser->lastLoadError().isEmpty());
}

void TestWebBrowser::encodedAddressReachesServer()
{
    m_server.route(QStringLiteral("/cgi-bin/list"),
                   FixtureServer::Response::html(page("<div>list</div>")));
    // The query mixes %20 escapes and a dotted value. Comparing it with what the server received
    // shows the address is neither decoded nor re-encoded on the way.
    const QString query =
        QStringLiteral("deal_state=2&start_page=1&t=3.11&page_size%20=%2015&g_tk=7");
    m_browser->navigate(m_server.base() + QStringLiteral("/cgi-bin/list?") + query);
    QVERIFY(m_browser->waitUntilComplete(pageWait));
    const auto requests = m_server.requestsTo(QStringLiteral("/cgi-bin/list"));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).query, query);
}

void TestWebBrowser::cancelledNavigation()
{
    m_server.route(QStringLiteral("/start.html"),
                   FixtureServer::Response::html(page("<div>start</div>")));
    m_server.route(QStringLiteral("/blocked.html"),
                   FixtureServer::Response::html(page("<div>blocked</div>")));
    QVERIFY(load(QStringLiteral("/start.html")));

    // DirectConnection makes the slot run inside the emission, while the cancel pointer is still
    // valid and before the browser reads it. Only the blocked path is cancelled.
    auto veto = connect(
        m_browser, &WebBrowser::beforeNavigate, this,
        [](const QUrl &url, bool *cancel) {
            *cancel = url.path() == QLatin1String("/blocked.html");
        },
        Qt::DirectConnection);
    m_browser->navigate(m_server.url(QStringLiteral("/blocked.html")));
    // The wait must still return for a cancelled navigation, even though no load takes place.
    QVERIFY(m_browser->waitUntilComplete(pageWait));
    disconnect(veto);

    // The browser stays on the start page, and the server never saw a request for the blocked one.
    QCOMPARE(m_browser->url(), m_server.url(QStringLiteral("/start.html")));
    QVERIFY(m_server.requestsTo(QStringLiteral("/blocked.html")).isEmpty());
}

void TestWebBrowser::scriptNavigationIsWaitedFor()
{
    // Paging goes through a page function that sets the address: the wait must see the new
    // page, not the old one that is still complete when the script returns.
    const QByteArray script =
        "<script>function gotoPageP(n) { location.href = 'page' + n + '.html'; }</script>";
    m_server.route(QStringLiteral("/page1.html"),
                   FixtureServer::Response::html(page("<div>page one</div>", script)));
    FixtureServer::Response second =
        FixtureServer::Response::html(page("<div>page two</div>", script));
    // The delay keeps page one complete for a while after runScript returns, so a wait that
    // checked too early would wrongly end on it.
    second.delayMs = 300;
    m_server.route(QStringLiteral("/page2.html"), second);

    QVERIFY(load(QStringLiteral("/page1.html")));
    QString error;
    m_browser->runScript(QStringLiteral("gotoPageP(2)"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(m_browser->waitUntilComplete(pageWait));
    QCOMPARE(m_browser->url(), m_server.url(QStringLiteral("/page2.html")));
    QCOMPARE(m_browser->pageText(), QStringLiteral("page two"));
}

// Each row is a body and the exact pageText it should give. The rows together fix the layout
// rules: CRLF between blocks with no blank lines, tabs between table cells, collapsed white space
// except no-break spaces and pre text, and nothing from hidden elements, scripts, styles, selects
// or inputs.
void TestWebBrowser::pageTextLayout_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");

    QTest::newRow("blocks and paragraphs, no blank lines")
        << QByteArray("<p>one</p><p>two</p><div>three</div><h1>four</h1><ul><li>five</li></ul>")
        << QStringLiteral("one\r\ntwo\r\nthree\r\nfour\r\nfive");
    QTest::newRow("nested blocks")
        << QByteArray("<div><div>a</div><div><div>b</div></div></div><div>c</div>")
        << QStringLiteral("a\r\nb\r\nc");
    QTest::newRow("line breaks inside text")
        << QByteArray("<div>a<br>b<br><br>c</div>") << QStringLiteral("a\r\nb\r\n\r\nc");
    QTest::newRow("empty line between blocks")
        << QByteArray("<div>20.00×2<br></div><div><br></div><div>next</div>")
        << QStringLiteral("20.00×2\r\n\r\nnext");
    // Traced: the first row gives c1, a tab and the trimmed c2. The second row starts with its
    // empty cell, so it gives a leading tab before x, and the rows are joined by CRLF with none at
    // the end.
    QTest::newRow("table cells on one line")
        << QByteArray("<table><tr><td>c1</td><td> c2 </td></tr><tr><td></td><td>x</td></tr>"
                      "</table>")
        << QStringLiteral("c1\tc2\r\n\tx");
    // The two no-break spaces survive as two plain spaces, while every other run of white space
    // becomes one space and the ends are trimmed.
    QTest::newRow("white space collapses, no-break spaces stay")
        << QByteArray("<div>  a   <span>b</span>\n  c&nbsp;&nbsp;d  </div>")
        << QStringLiteral("a b c  d");
    QTest::newRow("hidden and non-text content")
        << QByteArray("<div style=\"display:none\">no</div><script>var x = 1;</script>"
                      "<style>div{}</style><select><option>opt</option></select>"
                      "<span style=\"visibility:hidden\">hid</span><span>yes</span>"
                      "<input value=\"field\">")
        << QStringLiteral("yes");
    QTest::newRow("preformatted text keeps its spaces")
        << QByteArray("<pre>a  b\nc</pre>") << QStringLiteral("a  b\r\nc");
    QTest::newRow("order head and receiver line")
        << QByteArray("<div>您好，测试！退出 | x</div><table><tr><td>收货信息：<span>buyer1</span>"
                      "<b>旺旺在线</b>浙江省 杭州市</td></tr></table>")
        << QStringLiteral("您好，测试！退出 | x\r\n收货信息：buyer1旺旺在线浙江省 杭州市");
}

// The route reads m_layoutBody when the request arrives, so it is set before loading.
void TestWebBrowser::pageTextLayout()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    m_layoutBody = body;
    QVERIFY(load(QStringLiteral("/layout.html")));
    QCOMPARE(m_browser->pageText(), text);
}

void TestWebBrowser::xmlPageTextIsTheTreeView()
{
    const QString source =
        QString::fromUtf8(readFile(qEnvironmentVariable("KESTROW_SOURCE_DIR") +
                                   QStringLiteral("/tests/browser/fixtures/deallist.xml")));
    FixtureServer::Response xml;
    xml.contentType = "text/xml";
    // The declaration names GBK and the body is windows-936 bytes, so the browser must decode it
    // correctly before the tree view can match the expected text.
    xml.body = "<?xml version=\"1.0\" encoding=\"GBK\" ?>\n" + gbk(source);
    m_server.route(QStringLiteral("/deals"), xml);

    QVERIFY(load(QStringLiteral("/deals")));
    QVERIFY(!m_browser->isHtmlDocument());
    // In the tree view, a line starting with "- " is an element with children and a line starting
    // with two spaces is a leaf or a closing tag. CDATA text is split across two lines.
    const QStringList expected = {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\" ?>"),
        QStringLiteral("- <DealList>"),
        QStringLiteral("  <TotalNum>2</TotalNum>"),
        QStringLiteral("- <Deal>"),
        QStringLiteral("  <ID>1000000001-20110528-0000001</ID>"),
        QStringLiteral("- <Nickname>"),
        QStringLiteral("  <![CDATA[abc"),
        QStringLiteral("  ]]>"),
        QStringLiteral("  </Nickname>"),
        QStringLiteral("- <Name>"),
        QStringLiteral("  <![CDATA[张三"),
        QStringLiteral("  ]]>"),
        QStringLiteral("  </Name>"),
        QStringLiteral("- <Address>"),
        QStringLiteral("  <![CDATA[广东省 深圳市 南山区 科技园"),
        QStringLiteral("  ]]>"),
        QStringLiteral("  </Address>"),
        QStringLiteral("  <Wpa />"),
        QStringLiteral("- <Item kind=\"goods\">"),
        QStringLiteral("- <Name>"),
        QStringLiteral("  <![CDATA[商品Q1"),
        QStringLiteral("  ]]>"),
        QStringLiteral("  </Name>"),
        QStringLiteral("  <Price>10.5</Price>"),
        QStringLiteral("  </Item>"),
        QStringLiteral("  </Deal>"),
        QStringLiteral("  </DealList>"),
    };
    const QString text = m_browser->pageText();
    QCOMPARE(text.split(QStringLiteral("\r\n")), expected);
    // The deal list is cut at "<Deal>" dropping the 4 bytes after it: CR LF and the indent.
    QVERIFY(text.contains(QStringLiteral("<Deal>\r\n  <ID>")));
    // html() of an XML page starts at the root element; the declaration is not part of it.
    QVERIFY(m_browser->html().startsWith(QStringLiteral("<DealList")));
}

void TestWebBrowser::elementAccess()
{
    m_server.route(
        QStringLiteral("/form.html"),
        FixtureServer::Response::html(
            page("<form name=\"search\" action=\"/search\"><input name=\"q\" value=\"old\">"
                 "<button type=\"submit\">find</button></form>"
                 "<div id=\"note\" data-kind=\"hint\">first<br>second</div>"
                 "<form name=\"login\" id=\"loginForm\" action=\"/login\" method=\"post\">"
                 "<input name=\"user\"><input type=\"password\" name=\"pass\" value=\"secret\">"
                 "<select name=\"courier\"><option value=\"YTO\">a</option>"
                 "<option value=\"STO\">b</option></select>"
                 "<button type=\"submit\" id=\"go\">login</button></form>")));
    QVERIFY(load(QStringLiteral("/form.html")));
    QVERIFY(m_browser->isHtmlDocument());

    // A missing element gives false from exists, click and setValue and an empty string from
    // value, rather than any error.
    QVERIFY(m_browser->exists(ElementRef::byId(QStringLiteral("note"))));
    QVERIFY(!m_browser->exists(ElementRef::byId(QStringLiteral("J_SafeLoginCheck"))));
    QVERIFY(!m_browser->click(ElementRef::byId(QStringLiteral("J_SafeLoginCheck"))));
    QVERIFY(!m_browser->setValue(ElementRef::byId(QStringLiteral("nothing")), QStringLiteral("x")));
    QCOMPARE(m_browser->value(ElementRef::byId(QStringLiteral("nothing"))), QString());

    QCOMPARE(m_browser->innerText(ElementRef::byId(QStringLiteral("note"))),
             QStringLiteral("first\r\nsecond"));
    QCOMPARE(
        m_browser->attribute(ElementRef::byId(QStringLiteral("note")), QStringLiteral("data-kind")),
        QStringLiteral("hint"));
    // Index 0 of the wildcard tag list is the document's root element.
    QCOMPARE(m_browser->tagName(ElementRef::byTag(QStringLiteral("*"), 0)), QStringLiteral("html"));
    QCOMPARE(m_browser->value(ElementRef::byTag(QStringLiteral("input"), 0)),
             QStringLiteral("old"));

    // The same field by form name, by form id and by position.
    const ElementRef user =
        ElementRef::byFormField(QStringLiteral("login"), QStringLiteral("user"));
    QVERIFY(m_browser->setValue(user, QStringLiteral("店铺")));
    QCOMPARE(m_browser->value(user), QStringLiteral("店铺"));
    QCOMPARE(m_browser->value(
                 ElementRef::byFormField(QStringLiteral("loginForm"), QStringLiteral("user"))),
             QStringLiteral("店铺"));
    // Form index 1 and element index 0 address the login form's first field, the same field
    // reached by name and by id above.
    QCOMPARE(m_browser->value(ElementRef::byFormIndex(1, 0)), QStringLiteral("店铺"));
    const ElementRef courier =
        ElementRef::byFormField(QStringLiteral("login"), QStringLiteral("courier"));
    // Setting a select chooses the option whose value matches.
    QVERIFY(m_browser->setValue(courier, QStringLiteral("STO")));
    QCOMPARE(m_browser->value(courier), QStringLiteral("STO"));

    const QList<FormElement> elements = m_browser->formElements();
    QStringList listed;
    for (const FormElement &element : elements)
        listed.append(QStringLiteral("%1.%2 %3 %4 %5 %6")
                          .arg(element.form)
                          .arg(element.index)
                          .arg(element.formName, element.tagName, element.type, element.name));
    // Each entry reads form.index formName tagName type name. Buttons have no name, hence the
    // trailing space, and the select reports its DOM type select-one.
    QCOMPARE(listed, QStringList({QStringLiteral("0.0 search input text q"),
                                  QStringLiteral("0.1 search button submit "),
                                  QStringLiteral("1.0 login input text user"),
                                  QStringLiteral("1.1 login input password pass"),
                                  QStringLiteral("1.2 login select select-one courier"),
                                  QStringLiteral("1.3 login button submit ")}));
    // Entry 5 is the login button, the only element given an id.
    QCOMPARE(elements.at(5).id, QStringLiteral("go"));
}

void TestWebBrowser::clickSubmitsOnlyItsForm()
{
    m_server.route(QStringLiteral("/two-forms.html"),
                   FixtureServer::Response::html(page(
                       "<form name=\"search\" action=\"/search\" method=\"post\">"
                       "<input name=\"q\" value=\"x\"><button type=\"submit\">find</button></form>"
                       "<form name=\"login\" action=\"/login\" method=\"post\">"
                       "<input name=\"user\"><input type=\"password\" name=\"pass\">"
                       "<button type=\"submit\" id=\"go\">login</button></form>")));
    // The answer comes late: the wait after the click must cover a load that begins only
    // after the click's script has returned.
    FixtureServer::Response done = FixtureServer::Response::html(page("<div>logged in</div>"));
    // The 200 delay makes the load start only after the click's script has returned, so the wait
    // must catch a load that had not yet begun.
    done.delayMs = 200;
    m_server.route(QStringLiteral("/login"), done);
    m_server.route(QStringLiteral("/search"),
                   FixtureServer::Response::html(page("<div>search</div>")));
    QVERIFY(load(QStringLiteral("/two-forms.html")));

    QVERIFY(m_browser->setValue(
        ElementRef::byFormField(QStringLiteral("login"), QStringLiteral("user")),
        QStringLiteral("测试店铺")));
    // The ampersand, equals sign and quote check that the form body is encoded so the server
    // decodes the exact value.
    QVERIFY(m_browser->setValue(
        ElementRef::byFormField(QStringLiteral("login"), QStringLiteral("pass")),
        QStringLiteral("p&ss=w\"rd")));
    QVERIFY(m_browser->click(ElementRef::byId(QStringLiteral("go"))));
    QVERIFY(m_browser->waitUntilComplete(pageWait));

    QCOMPARE(m_browser->pageText(), QStringLiteral("logged in"));
    QVERIFY(m_server.requestsTo(QStringLiteral("/search")).isEmpty());
    const auto posts = m_server.requestsTo(QStringLiteral("/login"));
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.at(0).method, QByteArray("POST"));
    const auto fields = posts.at(0).formFields();
    QCOMPARE(fields.value(QStringLiteral("user")), QStringLiteral("测试店铺"));
    QCOMPARE(fields.value(QStringLiteral("pass")), QStringLiteral("p&ss=w\"rd"));
    // Exactly two fields: the button has no name, and nothing from the search form was sent along.
    QCOMPARE(fields.size(), 2);
}

// Each row is a value that would break out of a script string if it were pasted into the source
// text. Passing it as data must bring it back unchanged.
void TestWebBrowser::scriptArgumentsStayData_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("quotes") << QStringLiteral("He said \"hi\" and it's 'fine'");
    QTest::newRow("break out of the string") << QStringLiteral("\"); alert('injected'); (\"");
    QTest::newRow("closing script tag")
        << QStringLiteral("</script><script>alert('injected')</script>");
    QTest::newRow("backslashes") << QStringLiteral("C:\\new\\table\\\" \\u0041 \\");
    QTest::newRow("line separators") << (QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") +
                                         QChar(0x2029) + QStringLiteral("c\r\nd"));
    QTest::newRow("chinese and controls") << QStringLiteral("密码：张三，\t测试\x01");
}

void TestWebBrowser::scriptArgumentsStayData()
{
    QFETCH(QString, value);
    m_server.route(QStringLiteral("/args.html"),
                   FixtureServer::Response::html(page("<div id=\"out\"></div>")));
    QVERIFY(load(QStringLiteral("/args.html")));

    QString error;
    // Returns the value and n + 1. With n passed as 41 the second element must be 42, showing
    // numbers also arrive as numbers.
    const QVariant result = m_browser->runScriptWithArgs(
        QStringLiteral("function (v, n) { document.getElementById('out').textContent = v; "
                       "return [v, n + 1]; }"),
        {value, 41}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(result.toList().value(0).toString(), value);
    QCOMPARE(result.toList().value(1).toInt(), 42);
    QCOMPARE(m_browser->runScript(QStringLiteral("document.getElementById('out').textContent"))
                 .toString(),
             value);
    // No dialog was shown, so none of the injected alert calls ran.
    QVERIFY(m_prompter->shown.isEmpty());
}

void TestWebBrowser::scriptErrors()
{
    m_server.route(QStringLiteral("/errors.html"),
                   FixtureServer::Response::html(
                       page("<button id=\"bad\" onclick=\"missingFunction()\">bad</button>")));
    QVERIFY(load(QStringLiteral("/errors.html")));
    QSignalSpy errors(m_browser, &WebBrowser::scriptError);

    QString error;
    QCOMPARE(m_browser->runScript(QStringLiteral("var x = 1; x + 2"), &error).toInt(), 3);
    QVERIFY(error.isEmpty());

    // A thrown error gives an invalid QVariant, and its message goes into the error string.
    QVERIFY(!m_browser->runScript(QStringLiteral("throw new Error('boom')"), &error).isValid());
    QVERIFY2(error.contains(QStringLiteral("boom")), qPrintable(error));

    // A parse failure is reported the same way, with a non-empty error.
    QVERIFY(!m_browser->runScript(QStringLiteral("1 +"), &error).isValid());
    QVERIFY2(!error.isEmpty(), "a script that does not parse is reported");

    // An error of the page's own script is reported as a script error.
    errors.clear();
    // The click itself succeeds. The page's failing handler is reported later through the
    // scriptError signal, so the check polls for it.
    QVERIFY(m_browser->click(ElementRef::byId(QStringLiteral("bad"))));
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), TestWaits::eventMs);
    QVERIFY(errors.last().at(0).toString().contains(QStringLiteral("missingFunction")));
}

void TestWebBrowser::javaScriptDialogsGoThroughPrompter()
{
    m_server.route(QStringLiteral("/dialogs.html"),
                   FixtureServer::Response::html(page("<div>dialogs</div>")));
    QVERIFY(load(QStringLiteral("/dialogs.html")));

    // alert returns nothing, so the trailing 7 is the script's result, which shows the script went
    // on after the dialog.
    QCOMPARE(m_browser->runScript(QStringLiteral("alert('发货失败'); 7")).toInt(), 7);
    // Answers are queued before the script that shows the dialog runs.
    m_prompter->answer(true);
    QCOMPARE(m_browser->runScript(QStringLiteral("confirm('确定吗？')")).toBool(), true);
    m_prompter->answer(false);
    QCOMPARE(m_browser->runScript(QStringLiteral("confirm('再确定？')")).toBool(), false);
    m_prompter->answer(true);
    // An accepted prompt returns its default text, 30 here, and a refused one returns null.
    QCOMPARE(m_browser->runScript(QStringLiteral("prompt('页数', '30')")).toString(),
             QStringLiteral("30"));
    m_prompter->answer(false);
    QCOMPARE(m_browser->runScript(QStringLiteral("prompt('页数', '30') === null")).toBool(), true);

    // Five dialogs: one alert shown as a Notice with the fixed page-message title, then two
    // confirms and two prompts, which together make the four Questions.
    QCOMPARE(m_prompter->shown.size(), 5);
    QCOMPARE(m_prompter->shown.at(0).kind, ScriptedPrompter::Shown::Notice);
    QCOMPARE(m_prompter->shown.at(0).title, QStringLiteral("来自网页的消息"));
    QCOMPARE(
        m_prompter->texts(),
        QStringList({QStringLiteral("发货失败"), QStringLiteral("确定吗？"),
                     QStringLiteral("再确定？"), QStringLiteral("页数"), QStringLiteral("页数")}));
    QCOMPARE(m_prompter->texts(ScriptedPrompter::Shown::Question).size(), 4);
}

void TestWebBrowser::newWindowOpensInSameBrowser()
{
    m_server.route(QStringLiteral("/opener.html"),
                   FixtureServer::Response::html(
                       page("<a id=\"pop\" target=\"_blank\" href=\"/popup.html\">detail</a>")));
    m_server.route(QStringLiteral("/popup.html"),
                   FixtureServer::Response::html(page("<div>popup</div>")));
    QVERIFY(load(QStringLiteral("/opener.html")));
    // Spied after the opener loads, so it counts only the click's request.
    QSignalSpy requested(m_browser, &WebBrowser::newWindowRequested);

    // A target=_blank link with no chosen browser opens in this same browser, which still emits
    // newWindowRequested with the popup's address.
    QVERIFY(m_browser->click(ElementRef::byId(QStringLiteral("pop"))));
    QVERIFY(m_browser->waitUntilComplete(pageWait));
    QCOMPARE(m_browser->url(), m_server.url(QStringLiteral("/popup.html")));
    QCOMPARE(m_browser->pageText(), QStringLiteral("popup"));
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.at(0).at(0).toUrl(), m_server.url(QStringLiteral("/popup.html")));
}

void TestWebBrowser::newWindowOpensInChosenBrowser()
{
    m_server.route(QStringLiteral("/opener2.html"),
                   FixtureServer::Response::html(page("<div>opener</div>")));
    m_server.route(QStringLiteral("/popup2.html"),
                   FixtureServer::Response::html(page("<div>second window</div>")));
    WebBrowser other;
    // Set before the page opens a window. It is cleared before the local browser goes out of scope
    // at the end of the test.
    m_browser->setNewWindowBrowser(&other);
    QVERIFY(load(QStringLiteral("/opener2.html")));
    QSignalSpy requested(m_browser, &WebBrowser::newWindowRequested);

    m_browser->runScript(QStringLiteral("window.open('/popup2.html'); 1"));
    QTRY_COMPARE_WITH_TIMEOUT(requested.size(), 1, TestWaits::eventMs);
    // Both browsers are waited on. The opener must stay on its own page while the popup loads in
    // the other one.
    QVERIFY(other.waitUntilComplete(pageWait));
    QVERIFY(m_browser->waitUntilComplete(pageWait));
    m_browser->setNewWindowBrowser(nullptr);

    QCOMPARE(other.url(), m_server.url(QStringLiteral("/popup2.html")));
    QCOMPARE(other.pageText(), QStringLiteral("second window"));
    QCOMPARE(m_browser->url(), m_server.url(QStringLiteral("/opener2.html")));
}

void TestWebBrowser::savePageTextWritesGbk()
{
    m_server.route(QStringLiteral("/order.html"),
                   FixtureServer::Response::html(
                       page("<div>订单编号：12345678901234</div><div>商品A ×2</div>")));
    QVERIFY(load(QStringLiteral("/order.html")));
    // Unlike pageText, the saved text ends with a CRLF after the last line.
    const QString expected = QStringLiteral("订单编号：12345678901234\r\n商品A ×2\r\n");

    const QString folder = m_folders->programFiles() + QStringLiteral("/nvsoft");
    // The folder must not exist beforehand, so SavePageText is shown to create it.
    QVERIFY(!QDir(folder).exists());
    const QString first = m_browser->SavePageText();
    QCOMPARE(first, folder + QStringLiteral("/nv.txt"));
    const QByteArray bytes = readFile(first);
    // GBK, not UTF-8: "订单" is B6A9 B5A5.
    QVERIFY(bytes.startsWith("\xb6\xa9\xb5\xa5"));
    QCOMPARE(bytes, gbk(expected));
    QCOMPARE(fromGbk(bytes), expected);

    // Each save replaces the file, even a longer one.
    QFile longer(folder + QStringLiteral("/nv2.txt"));
    QVERIFY(longer.open(QIODevice::WriteOnly));
    longer.write(QByteArray(4096, 'x'));
    longer.close();
    const QString second = m_browser->SavePageText2();
    QCOMPARE(second, folder + QStringLiteral("/nv2.txt"));
    QCOMPARE(readFile(second), gbk(expected));
}

void TestWebBrowser::savePageTextWithoutDocumentIsEmpty()
{
    // A browser that never loaded has no document: pageText is empty, and the save still creates a
    // file.
    WebBrowser fresh;
    QVERIFY(!fresh.hasDocument());
    QCOMPARE(fresh.pageText(), QString());
    const QString path = fresh.SavePageText2();
    QVERIFY(QFile::exists(path));
    // readFile gives a non-empty marker for a missing file, so this comparison also needs the file
    // to exist.
    QCOMPARE(readFile(path), QByteArray());
}

void TestWebBrowser::savePageTextReportsUnwritableFile()
{
    m_server.route(QStringLiteral("/plain.html"),
                   FixtureServer::Response::html(page("<div>text</div>")));
    QVERIFY(load(QStringLiteral("/plain.html")));
    // A file stands where the folder should be.
    const QString blocker = m_folders->root() + QStringLiteral("/blocker");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             m_browser->savePageTextTo(blocker + QStringLiteral("/nv.txt")));
}

void TestWebBrowser::savePageTextWaitsBoundedAndNeverOpensAFifo()
{
    const QString path = m_folders->root() + QStringLiteral("/scratch/nv.txt");
    QVERIFY(QDir().mkpath(m_folders->root() + QStringLiteral("/scratch")));

    // Nothing reads the FIFO that stands at the path: the page text replaces it.
    m_server.route(QStringLiteral("/plain.html"),
                   FixtureServer::Response::html(page("<div>订单</div>")));
    QVERIFY(load(QStringLiteral("/plain.html")));
    // A FIFO with no reader at the save path. Opening it for writing would block, so the isFile
    // check shows it was replaced by a plain file holding the text.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    m_browser->savePageTextTo(path);
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(readFile(path), gbk(QStringLiteral("订单\r\n")));

    // A page that never finishes: the save gives up after its polls and leaves the file alone.
    FixtureServer::Response held;
    held.hold = true;
    m_server.route(QStringLiteral("/held.html"), held);
    m_browser->navigate(m_server.url(QStringLiteral("/held.html")));
    QVERIFY(m_server.waitForRequest(QStringLiteral("/held.html")));
    // Lowers the poll count only for this save. init restores the default before the next test.
    Intervals::current().pageWaitPolls = 20;
    QElapsedTimer timer;
    timer.start();
    try {
        m_browser->savePageTextTo(path);
        QFAIL("the text of a page still loading was saved");
    } catch (const std::runtime_error &error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("did not finish loading")),
                 error.what());
    }
    // Far sooner than the usual wait.
    QVERIFY(timer.elapsed() < Intervals().pageWaitPolls * Intervals().pagePoll);
    // The failed save left the earlier file contents untouched.
    QCOMPARE(readFile(path), gbk(QStringLiteral("订单\r\n")));
    // Ends the held load so the next test finds the browser idle.
    m_browser->stop();
    QVERIFY(m_browser->waitUntilComplete(pageWait));
}

void TestWebBrowser::contextMenuEntryGetsPageDump()
{
    m_server.route(QStringLiteral("/list.html"),
                   FixtureServer::Response::html(page(
                       "<div style=\"height:500px\">您好，测试店铺！退出</div><div>订单</div>")));
    QVERIFY(load(QStringLiteral("/list.html")));

    QList<PageDump> dumps;
    m_browser->addContextMenuEntry(QStringLiteral("采集订单"),
                                   [&dumps](const PageDump &dump) { dumps.append(dump); });
    // The added entry is the only one listed, showing the list holds only the program's own
    // entries.
    QCOMPARE(m_browser->contextMenuEntries(), QStringList(QStringLiteral("采集订单")));

    // Right-click the page where the browser draws it.
    QVERIFY(triggerContextMenuEntry(m_browser, QStringLiteral("采集订单")));

    QCOMPARE(dumps.size(), 1);
    QCOMPARE(dumps.at(0).url, m_server.url(QStringLiteral("/list.html")));
    // The dump's text uses pageText's layout, with CRLF between blocks and none at the end, while
    // html keeps the page's markup, inline style included.
    QCOMPARE(dumps.at(0).text, QStringLiteral("您好，测试店铺！退出\r\n订单"));
    QVERIFY(dumps.at(0).html.contains(QStringLiteral("height:500px")));
}

// The browser's own entries (back, forward, reload, save, source) speak the program's language,
// as the entry beneath them does.
void TestWebBrowser::contextMenuSpeaksChinese()
{
    // A separate window, shown and exposed, so the menu is read from a fresh browser as well as
    // the shared one.
    WebBrowser browser;
    browser.resize(800, 600);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    m_server.route(QStringLiteral("/plain.html"),
                   FixtureServer::Response::html(page("<div style=\"height:500px\">订单</div>")));
    QVERIFY(load(QStringLiteral("/plain.html"), &browser));
    browser.addContextMenuEntry(QStringLiteral("采集订单"), [](const PageDump &) {});

    const QStringList texts = contextMenuTexts(&browser, QStringLiteral("采集订单"));
    QVERIFY(texts.contains(QStringLiteral("采集订单")));
    // True when the text holds at least one character in U+4E00 to U+9FFF, the CJK Unified
    // Ideographs block.
    const auto chinese = [](const QString &text) {
        return std::any_of(text.cbegin(), text.cend(),
                           [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
    };
    // Every menu text must contain Chinese; a failure prints all the texts joined, to show which
    // entry was left untranslated.
    for (const QString &text : texts)
        QVERIFY2(chinese(text), qPrintable(texts.join(QStringLiteral(" | "))));
}

// Creates the QApplication that initTestCase loads the translations into, then runs the slots.
QTEST_MAIN(TestWebBrowser)
#include "test_webbrowser.moc"

// The context-menu entry of the embedded browser hands the logistics list to the capture
// program, which stores its orders.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include "captureinstall.h"
#include "capturemenuentry.h"
#include "capturetoolfixture.h"
#include "connection.h"
#include "contextmenu.h"
#include "dumpfile.h"
#include "fixtureserver.h"
#include "intervals.h"
#include "orderdatabase.h"
#include "scriptedprompter.h"
#include "testfolders.h"
#include "testwaits.h"
#include "webbrowser.h"

using namespace CaptureToolFixture;

namespace {

const QString connection = QStringLiteral("menuentrytest");

// A page whose page text is the fixture's lines: one block per line, an empty one for an
// empty line.
QByteArray listPage(const QString &text)
{
    QByteArray body;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        body += line.isEmpty() ? QByteArray("<div><br></div>")
                               : "<div>" + line.toHtmlEscaped().toUtf8() + "</div>";
    }
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>list</title></head><body>" +
           body + "</body></html>";
}

} // namespace

class TestCaptureMenuEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void entryHandsTheListToTheCaptureProgram();

private:
    // Right-clicks the page until its menu shows the entry, and picks it.
    bool waitForFile(const QString &path, int timeoutMs);

    TestFolders *m_folders = nullptr;
    ScriptedPrompter *m_prompter = nullptr;
    FixtureServer m_server;
    WebBrowser *m_browser = nullptr;
};

void TestCaptureMenuEntry::initTestCase()
{
    m_folders = new TestFolders;
    m_prompter = new ScriptedPrompter;
    QVERIFY(m_server.start());
    // The marketplace is the fixture server, for this process and the capture program alike;
    // the capture program answers its boxes into a file instead of waiting.
    qputenv("KESTROW_MARKETPLACE_BASE", m_server.base().toUtf8());
    Marketplace::setBase(m_server.base());
    qputenv("KESTROW_PROMPT_LOG", QFile::encodeName(m_folders->root() + "/prompts.txt"));

    // The program folder: the order database, the capture program not yet installed in the
    // capture folder, and a main program that notes its start.
    createOrderDatabase(orderDatabasePath(m_folders->home()));
    QVERIFY(QFile::copy(qEnvironmentVariable("KESTROW_DIST_DIR") + QStringLiteral("/qmvcj"),
                        m_folders->homeFile(QStringLiteral("qmvcj"))));
    QFile kestrow(m_folders->homeFile(QStringLiteral("Kestrow")));
    QVERIFY(kestrow.open(QIODevice::WriteOnly));
    kestrow.write("#!/bin/sh\necho started > '" +
                  QFile::encodeName(m_folders->homeFile(QStringLiteral("started.txt"))) + "'\n");
    kestrow.close();
    QVERIFY(kestrow.setPermissions(kestrow.permissions() | QFile::ExeOwner));

    m_server.route(
        QStringLiteral("/user/order_list_new.htm"),
        FixtureServer::Response::html(listPage(pageText(QStringLiteral("list_new.txt")))));

    m_browser = new WebBrowser;
    m_browser->resize(800, 600);
    m_browser->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_browser));
}

void TestCaptureMenuEntry::cleanupTestCase()
{
    delete m_browser;
    delete m_prompter;
    delete m_folders;
    qunsetenv("KESTROW_PROMPT_LOG");
    qunsetenv("KESTROW_MARKETPLACE_BASE");
    Marketplace::setBase({});
}

bool TestCaptureMenuEntry::waitForFile(const QString &path, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(path) && timer.elapsed() < timeoutMs)
        QTest::qWait(100);
    return QFile::exists(path);
}

void TestCaptureMenuEntry::entryHandsTheListToTheCaptureProgram()
{
    // No entry before it is registered.
    CaptureMenuEntry::install(m_browser);
    QCOMPARE(m_browser->contextMenuEntries(), QStringList());

    // The first showing installs the capture program and registers the entry; the settings
    // copy tells the capture program where the main program lives.
    QFile settings(m_folders->homeFile(QStringLiteral("kestrow.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[Judge]\nstr_exepath=" + QFile::encodeName(m_folders->home()) + "\n");
    settings.close();
    CaptureInstall::setLibraryPath(qEnvironmentVariable("KESTROW_DIST_DIR") +
                                   QStringLiteral("/brevlin.so"));
    {
        const Connection db = openOrderDatabase(m_folders->home());
        CaptureInstall::refresh(db, settings.fileName());
    }
    CaptureInstall::setLibraryPath(QString());
    QVERIFY(QFile::exists(QDir(DumpFile::captureFolder()).filePath(QStringLiteral("qmvcj"))));
    QCOMPARE(m_browser->contextMenuEntries(), QStringList(CaptureMenuEntry::name()));
    m_browser->navigate(listAddress());
    QVERIFY(m_browser->waitUntilComplete(Intervals().pageWaitPolls));

    QVERIFY(triggerContextMenuEntry(m_browser, CaptureMenuEntry::name()));
    QCOMPARE(m_prompter->shown.size(), 0);

    // The dump: the list's address, the page text from its greeting, and a last part.
    const QList<QByteArray> parts = DumpFile::parts(DumpFile::read(DumpFile::path()));
    QCOMPARE(parts.size(), 3);
    QCOMPARE(Gbk::decode(parts.at(0)), listAddress());
    QVERIFY(Gbk::decode(parts.at(1)).startsWith(QStringLiteral("您好，测试店铺！退出")));

    // The installed capture program stores the orders and starts the main program when it is
    // done.
    QVERIFY2(waitForFile(m_folders->homeFile(QStringLiteral("started.txt")), TestWaits::programMs),
             "the capture program did not finish");
    QFile prompts(m_folders->root() + QStringLiteral("/prompts.txt"));
    QVERIFY(!prompts.exists());
    const Connection db = openOrderDatabase(m_folders->home());
    QCOMPARE(scalar(db, QStringLiteral("select group_concat(ddh) from "
                                       "(select ddh from tb_ddb order by ddh)"))
                 .toString(),
             QStringLiteral("12345678901234,22222222222222,22222222222222_2,33333333333333,"
                            "33333333333333_2,33333333333333_3"));
    QCOMPARE(
        scalar(db, QStringLiteral("select group_concat(distinct mcdp) from tb_ddb")).toString(),
        QStringLiteral("测试店铺"));
    QCOMPARE(
        orderRow(db, QStringLiteral("12345678901234")).value(QStringLiteral("sfrdz")).toString(),
        QStringLiteral("浙江省 杭州市 西湖区 文三路1号"));

    // Removed, the entry is no longer offered.
    CaptureInstall::deleteMenuEntry();
    QCOMPARE(m_browser->contextMenuEntries(), QStringList());
}

QTEST_MAIN(TestCaptureMenuEntry)
#include "test_capturemenuentry.moc"

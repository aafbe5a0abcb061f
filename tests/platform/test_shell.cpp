/*
 * Tests ShellOpen, which either hands a target to the desktop's URL handling or starts it as a
 * program. In these rows it returns 0 on success and 2 when the target is refused. initTestCase
 * registers OpenedUrls as the handler for the file, http and mailto schemes, so each open is
 * recorded instead of launching anything, and cleanupTestCase removes those handlers again. Data
 * rows write "@" for the temporary folder; it is replaced in both the target and the expected URL
 * before the call.
 */
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "shell.h"
#include "testwaits.h"

// Stands in for the desktop's program for a kind of address.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Every URL the handler received, in order. The tests clear it before each call.
    QList<QUrl> urls;
public Q_SLOTS:
    // The slot name must match the "open" string given to setUrlHandler, which invokes it by name.
    void open(const QUrl &url) { urls.append(url); }
};

class TestShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void opensThroughTheDesktop_data();
    void opensThroughTheDesktop();
    void startsPrograms();

private:
    OpenedUrls m_opened;
    QTemporaryDir m_dir;
};

void TestShell::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char *scheme : {"file", "http", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_opened, "open");
    // Creates an empty file with a non-ASCII name so the document row points at a real file. The
    // missing-file row names a file that is never created.
    QFile manual(m_dir.filePath(QStringLiteral("说明书.mht")));
    QVERIFY(manual.open(QIODevice::WriteOnly));
}

void TestShell::cleanupTestCase()
{
    for (const char *scheme : {"file", "http", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void TestShell::opensThroughTheDesktop_data()
{
    QTest::addColumn<QString>("target"); // "@" stands for the temporary folder
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("opened"); // empty when nothing is opened

    QTest::newRow("document") << "@/说明书.mht" << 0 << "file:@/说明书.mht";
    QTest::newRow("web address") << "http://127.0.0.1/a?b=1" << 0 << "http://127.0.0.1/a?b=1";
    QTest::newRow("mail address") << "mailto:x@example.com" << 0 << "mailto:x@example.com";
    QTest::newRow("missing file") << "@/missing.mht" << 2 << "";
    QTest::newRow("empty") << "" << 2 << "";
    // A path with a drive letter and backslashes must be refused and open nothing.
    QTest::newRow("drive letter is no address") << "C:\\Program Files\\x.exe" << 2 << "";
    // A command line with arguments is neither run nor opened.
    QTest::newRow("Windows command") << "regsvr32 /u @/brevlin.dll" << 2 << "";
}

void TestShell::opensThroughTheDesktop()
{
    QFETCH(QString, target);
    QFETCH(int, result);
    QFETCH(QString, opened);

    m_opened.urls.clear();
    // Both the target and the expected URL get the same folder path, so the comparison below is
    // between like strings.
    target.replace(QLatin1Char('@'), m_dir.path());
    opened.replace(QLatin1Char('@'), m_dir.path());
    QCOMPARE(ShellOpen(target), result);
    if (opened.isEmpty()) {
        QVERIFY(m_opened.urls.isEmpty());
    } else {
        QCOMPARE(m_opened.urls.size(), 1);
        // For "file:@/说明书.mht" the 5-character prefix is dropped and QUrl::fromLocalFile builds
        // the local-file URL for the folder path plus "/说明书.mht".
        const QUrl expected = opened.startsWith(QLatin1String("file:"))
                                  ? QUrl::fromLocalFile(opened.mid(5))
                                  : QUrl(opened);
        QCOMPARE(m_opened.urls.first(), expected);
    }
}

void TestShell::startsPrograms()
{
    const QString program = m_dir.filePath(QStringLiteral("Kestrow"));
    const QString marker = m_dir.filePath(QStringLiteral("started"));
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script creates "started" next to itself; that file is the only sign that the program
    // ran.
    script.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n");
    script.close();
    // Without the owner's execute permission the file could not be started as a program.
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    m_opened.urls.clear();
    QCOMPARE(ShellOpen(program), 0);
    // The program may finish after ShellOpen returns, so the test polls for the marker up to
    // TestWaits::programMs.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), TestWaits::programMs);
    // A program is started directly and never handed to the file handler.
    QVERIFY(m_opened.urls.isEmpty());
}

QTEST_GUILESS_MAIN(TestShell)
#include "test_shell.moc"

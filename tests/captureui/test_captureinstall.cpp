/*
 * Checks CaptureInstall, which copies the capture program, its message-box module, its page and a
 * copy of the settings into place, and which writes a browser context-menu entry through a library
 * whose path the tests swap. The tests also drive BrowserSettingsDialog, whose buttons add or
 * remove that entry and store a browser version in the registry; that version then picks the page
 * layout the order parser uses. init builds a fresh home folder and order database, copies the
 * built program files from KESTROW_DIST_DIR and writes a settings file. cleanup clears the library
 * path and drops the connection before the folders are removed.
 */
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "browsersettingsdialog.h"
#include "browserversion.h"
#include "captureinstall.h"
#include "connection.h"
#include "dbware.h"
#include "dumpfile.h"
#include "gbktext.h"
#include "orderdatabase.h"
#include "rawsql.h"
#include "registry.h"
#include "scriptedprompter.h"
#include "taobaoparser.h"
#include "testfolders.h"

namespace {

// Builds a path inside DumpFile::captureFolder(), where refresh places its copies.
QString captureFile(const QString &name)
{
    return QDir(DumpFile::captureFolder()).filePath(name);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as "(missing)", so a missing file never compares equal to
    // an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Any failed or short write stops the whole run with qFatal, so no later check reads stale
    // contents.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The single-item block of the old page layout.
QByteArray oldLayoutBlock()
{
    // Stored as GBK bytes, the form the parser takes; the two attribute lines after the product
    // name are read differently under each layout, which browserVersionChoosesTheLayout relies on.
    return Gbk::encode(QStringLiteral(
        "44444444444444 创建时间：2011-06-01 "
        "10:00:00\r\n商品D\r\n运动鞋尺码：42\r\n支持用户数：5\r\n"
        "30.00×1\r\n收货信息：buyer4旺旺在线上海 上海市 浦东新区 世纪大道1号，200120，赵六，"
        "021-5555555 13600000000买家选择： "
        "平邮\r\n物流公司：申通E物流\r\n买家留言：请包装好\r\n发货"));
}

} // namespace

class TestCaptureInstall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstRunRegisters_data();
    void firstRunRegisters();
    void filesRefreshed();
    void addEntryAlwaysReplacesTheProgram_data();
    void addEntryAlwaysReplacesTheProgram();
    void removeEntry();
    void browserVersionChoosesTheLayout();
    void unwritableRegistryChangesNothing();

private:
    // Reads the mm column of the first row of szb; firstRunRegisters expects it to move from 1 to
    // 2 only when registration succeeds.
    QString mm() const;
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // Opened on the home folder's order database in init and replaced by an empty Connection in
    // cleanup, before the folders go.
    Connection m_db;
    // Path of the kestrow.ini written in init; refresh copies it to the capture folder as
    // qmvcj.ini.
    QString m_settings;
};

void TestCaptureInstall::init()
{
    m_folders = std::make_unique<TestFolders>();
    m_prompter = std::make_unique<ScriptedPrompter>();
    // The database is created before it is opened from the same home folder.
    createOrderDatabase(orderDatabasePath(m_folders->home()));
    m_db = openOrderDatabase(m_folders->home());
    // The program folder as the build leaves it.
    const QString dist = qEnvironmentVariable("KESTROW_DIST_DIR");
    QVERIFY(
        QFile::copy(dist + QStringLiteral("/qmvcj"), m_folders->homeFile(QStringLiteral("qmvcj"))));
    QVERIFY(QFile::copy(dist + QLatin1Char('/') + CaptureInstall::messageBoxModule(),
                        m_folders->homeFile(CaptureInstall::messageBoxModule())));
    QVERIFY(QFile::copy(dist + QStringLiteral("/Brevlinh.htm"),
                        m_folders->homeFile(QStringLiteral("Brevlinh.htm"))));
    m_settings =
        m_folders->writeHomeFile(QStringLiteral("kestrow.ini"), "[Judge]\nstr_exepath=/program\n");
    // Each test starts with the library that succeeds; rows that need a refusal or a missing
    // library set their own path.
    CaptureInstall::setLibraryPath(QStringLiteral(BREVLIN_OK));
    dbware().reset();
}

void TestCaptureInstall::cleanup()
{
    // Cleared first, so no later test inherits this test's library.
    CaptureInstall::setLibraryPath(QString());
    m_db = Connection();
    m_prompter.reset();
    m_folders.reset();
    dbware().reset();
}

QString TestCaptureInstall::mm() const
{
    return RawSql::run(m_db, QStringLiteral("select mm from szb")).first().toString();
}

void TestCaptureInstall::firstRunRegisters_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("mm");
    // Only a successful registration moves mm from 1 to 2; the refusing and missing libraries
    // leave it at 1, yet the menu entry is still written in every row.
    QTest::newRow("registered") << BREVLIN_OK << "2";
    QTest::newRow("refused") << BREVLIN_FAILS << "1";
    QTest::newRow("missing") << "/nowhere/brevlin"
                             << "1";
}

void TestCaptureInstall::firstRunRegisters()
{
    QFETCH(QString, library);
    QFETCH(QString, mm);
    CaptureInstall::setLibraryPath(library);
    QCOMPARE(this->mm(), QStringLiteral("1"));
    QVERIFY(!CaptureInstall::menuEntryExists());
    CaptureInstall::refresh(m_db, m_settings);
    QCOMPARE(this->mm(), mm);
    QVERIFY(CaptureInstall::menuEntryExists());
    QCOMPARE(Registry::value(CaptureInstall::menuKey(), QString()),
             QDir::toNativeSeparators(CaptureInstall::pagePath()));
    QVERIFY(QDir(m_folders->programFiles() + QStringLiteral("/nvsoft")).exists());
    // The page copied under the program-files folder must match the home folder's Brevlinh.htm
    // byte for byte.
    QCOMPARE(contents(CaptureInstall::pagePath()), contents(m_folders->homeFile("Brevlinh.htm")));
    // Registered: a later start does not register again.
    if (mm == QStringLiteral("2")) {
        CaptureInstall::deleteMenuEntry();
        CaptureInstall::refresh(m_db, m_settings);
        QVERIFY(!CaptureInstall::menuEntryExists());
    }
}

void TestCaptureInstall::filesRefreshed()
{
    CaptureInstall::refresh(m_db, m_settings);
    const QString program = captureFile(QStringLiteral("qmvcj"));
    QCOMPARE(contents(program), contents(m_folders->homeFile("qmvcj")));
    // The copy must be executable, not just equal in bytes.
    QVERIFY(QFileInfo(program).isExecutable());
    // Its message boxes go with it.
    QCOMPARE(contents(captureFile(CaptureInstall::messageBoxModule())),
             contents(m_folders->homeFile(CaptureInstall::messageBoxModule())));
    QCOMPARE(contents(captureFile(QStringLiteral("qmvcj.ini"))), contents(m_settings));

    // A deleted program comes back; an existing one (a page edited too) stays as it is; the
    // settings copy is replaced every time.
    QVERIFY(QFile::remove(program));
    write(CaptureInstall::pagePath(), "own page");
    write(captureFile(QStringLiteral("qmvcj.ini")), "[Judge]\nstr_dcdp=edited\n");
    CaptureInstall::refresh(m_db, m_settings);
    // The removed program is copied back from the home folder.
    QCOMPARE(contents(program), contents(m_folders->homeFile("qmvcj")));
    QCOMPARE(contents(CaptureInstall::pagePath()), QByteArray("own page"));
    QCOMPARE(contents(captureFile(QStringLiteral("qmvcj.ini"))), contents(m_settings));
    write(program, "kept");
    CaptureInstall::refresh(m_db, m_settings);
    // A program whose bytes differ from the home copy is also left alone, so refresh looks only at
    // whether the file exists.
    QCOMPARE(contents(program), QByteArray("kept"));
}

void TestCaptureInstall::addEntryAlwaysReplacesTheProgram_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<bool>("added");
    QTest::newRow("registered") << BREVLIN_OK << true;
    QTest::newRow("refused") << BREVLIN_FAILS << false;
    QTest::newRow("missing") << "/nowhere/brevlin" << false;
}

void TestCaptureInstall::addEntryAlwaysReplacesTheProgram()
{
    QFETCH(QString, library);
    QFETCH(bool, added);
    CaptureInstall::setLibraryPath(library);
    // The capture folder is made here because this test runs no refresh first.
    QVERIFY(QDir().mkpath(DumpFile::captureFolder()));
    write(captureFile(QStringLiteral("qmvcj")), "old program");
    BrowserSettingsDialog window;
    window.show();
    // spSkinButton12 adds the entry; the old program file written above must be replaced whatever
    // the library does.
    window.findChild<QPushButton *>(QStringLiteral("spSkinButton12"))->click();
    QCOMPARE(contents(captureFile(QStringLiteral("qmvcj"))),
             contents(m_folders->homeFile("qmvcj")));
    // The entry exists in all three rows; only the message and whether the window closes depend on
    // the library.
    QVERIFY(CaptureInstall::menuEntryExists());
    const QStringList told = m_prompter->texts();
    QCOMPARE(told.size(), 1);
    if (added) {
        QCOMPARE(told.first(), QStringLiteral("添加成功！"));
        QVERIFY(!window.isVisible());
    } else {
        // Only the start of the failure message is fixed.
        QVERIFY2(told.first().startsWith(QStringLiteral("右键菜单注册失败")),
                 qPrintable(told.first()));
        QVERIFY(window.isVisible());
    }
}

void TestCaptureInstall::removeEntry()
{
    CaptureInstall::refresh(m_db, m_settings);
    QVERIFY(CaptureInstall::menuEntryExists());
    BrowserSettingsDialog window;
    window.show();
    // The first confirmation is answered no, so the entry must survive and only the question is
    // recorded.
    m_prompter->answer(false);
    window.removeMenuEntry();
    QVERIFY(CaptureInstall::menuEntryExists());
    QCOMPARE(m_prompter->texts(), QStringList{"您确定要删除吗?"});
    m_prompter->forget();
    // After forget the record is empty again, so the second pass lists its own question followed
    // by the success message.
    m_prompter->answer(true);
    window.removeMenuEntry();
    QVERIFY(!CaptureInstall::menuEntryExists());
    QCOMPARE(m_prompter->texts(), (QStringList{"您确定要删除吗?", "删除成功！"}));
    QVERIFY(!window.isVisible());
}

void TestCaptureInstall::browserVersionChoosesTheLayout()
{
    // Nothing in the registry reads as 8.0.
    QCOMPARE(ReadIEVersion(), QString());
    // An empty stored version is read as 8.0.
    QCOMPARE(BrowserVersionNumber(ReadIEVersion()), 8.0);
    BrowserSettingsDialog window;
    // Parses the same old-layout block each time, using the layout for the version currently held
    // in dbware(), so each button's effect shows in the parsed order.
    const auto parse = [] {
        return ParseOrderBlock(oldLayoutBlock(),
                               ParseOptions{LayoutForBrowserVersion(dbware().ieVersion)})
            .order;
    };
    // spSkinButton4 stores version 6 in both the registry and dbware(); the first attribute line
    // is then taken whole as the size, and the buyer message is found.
    window.findChild<QPushButton *>(QStringLiteral("spSkinButton4"))->click();
    QCOMPARE(ReadIEVersion(), QStringLiteral("6"));
    QCOMPARE(dbware().ieVersion, 6.0);
    QCOMPARE(parse().size, QStringLiteral("尺码：42"));
    QCOMPARE(parse().buyerMessage, QStringLiteral("请包装好"));
    // spSkinButton3 stores 8; the same block then gives 5 as the size and no buyer message.
    window.findChild<QPushButton *>(QStringLiteral("spSkinButton3"))->click();
    QCOMPARE(ReadIEVersion(), QStringLiteral("8"));
    QCOMPARE(dbware().ieVersion, 8.0);
    QCOMPARE(parse().size, QStringLiteral("5"));
    QCOMPARE(parse().buyerMessage, QString());
    QCOMPARE(m_prompter->texts(), (QStringList{"设置成功！", "设置成功！"}));

    // The dialog is shown and saved as a picture only when KESTROW_SCREENSHOTS names a folder.
    const QString folder = qEnvironmentVariable("KESTROW_SCREENSHOTS");
    if (!folder.isEmpty()) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.grab().save(folder + QStringLiteral("/formiesz.png"));
    }
}

void TestCaptureInstall::unwritableRegistryChangesNothing()
{
    // A folder where the registry file should be: it can be neither read nor written.
    const QString blocked = m_folders->root() + QStringLiteral("/registry-folder");
    QVERIFY(QDir().mkpath(blocked));
    // Pointing the registry at a directory makes every read and write of it fail.
    Registry::setFileName(blocked);
    dbware().ieVersion = 6.0;
    BrowserSettingsDialog window;
    // The failed write must leave dbware() at 6 and raise exactly one message.
    window.setNewerVersion();
    QCOMPARE(dbware().ieVersion, 6.0);
    const QStringList told = m_prompter->texts();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().startsWith(QStringLiteral("浏览器版本没有设置")),
             qPrintable(told.first()));
    // The installation goes on without the entry; nothing is told.
    m_prompter->forget();
    CaptureInstall::refresh(m_db, m_settings);
    QVERIFY(!CaptureInstall::menuEntryExists());
    QCOMPARE(m_prompter->texts(), QStringList());
    // The program is still copied even though the menu entry could not be written.
    QVERIFY(QFile::exists(captureFile(QStringLiteral("qmvcj"))));
}

QTEST_MAIN(TestCaptureInstall)
#include "test_captureinstall.moc"

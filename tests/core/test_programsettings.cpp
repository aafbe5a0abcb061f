/*
 * Tests ProgramSettings, which wraps the [Judge] ini keys in accessors. The tests tie each
 * accessor to its key: setDefaultCourier writes str_dcwl, shopName reads str_dcdp, and four
 * boolean accessors read str_jc, str_cjys, cbdpxz and str_dylx. Construction reads kestrow.ini for
 * Main, qmvcj.ini for Capture, or an explicit path. The destructor saves, so checks of the file
 * follow the object's scope. A GBK file is read and rewritten as UTF-8 with its CRLF endings kept;
 * a file that decodes as neither is reported once and left byte for byte. A failing save() throws
 * SettingsWriteError, while a failing save in the destructor is only reported through the
 * prompter.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "gbkbytes.h"
#include "marketplace.h"
#include "programsettings.h"
#include "scriptedprompter.h"

namespace {

// A file that can't be opened reads as an empty string, so content checks fail rather than crash.
QString readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Reads raw bytes, for checks where the encoding itself is under test.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// As with writeFile, a failed QVERIFY returns only from this helper, not from the test.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// Returns keys in file order, taken from lines with text before an '='; headers and blank lines
// add nothing.
QStringList keyOrder(const QString &text)
{
    QStringList keys;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            keys << line.left(eq).trimmed();
    }
    return keys;
}

// The expected key order of a freshly written file; the whole list is compared, so extra or
// missing keys fail too.
const QStringList tableOrder = {
    QStringLiteral("str_dcwl"),    QStringLiteral("str_dcdp"),  QStringLiteral("str_updy"),
    QStringLiteral("str_jc"),      QStringLiteral("str_cjys"),  QStringLiteral("cbdpxz"),
    QStringLiteral("str_mykd"),    QStringLiteral("str_myfhd"), QStringLiteral("str_dylx"),
    QStringLiteral("str_exepath"), QStringLiteral("strhttpt")};

} // namespace

class TestProgramSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        QVERIFY(m_home.isValid());
        qputenv("KESTROW_HOME", m_home.path().toUtf8());
        // Both names are removed because Main and Capture keep their files in the same folder.
        QFile::remove(m_home.filePath(QStringLiteral("kestrow.ini")));
        QFile::remove(m_home.filePath(QStringLiteral("qmvcj.ini")));
    }

    void firstStartWritesDefaultsInOneJudgeSection()
    {
        const QString path = m_home.filePath(QStringLiteral("kestrow.ini"));
        {
            ProgramSettings g;
            QCOMPARE(g.filePath(), path);
            QCOMPARE(g.defaultCourier(), QStringLiteral("申通09"));
            QCOMPARE(g.shopName(), ProgramSettings::defaultShopName());
            QCOMPARE(g.markPrintedAfter(), QStringLiteral("打印发货单之后"));
            // All three flags default to on in a fresh file.
            QVERIFY(g.warnsOfOtherAddress() && g.stableCapture() && g.senderByOrderShop());
            QCOMPARE(g.defaultWaybillStyle(), QStringLiteral("申通批量打印"));
            QCOMPARE(g.defaultNoteStyle(), QStringLiteral("A4简明多单据批量打印"));
            QVERIFY(g.noteAfterWaybill());
            QCOMPARE(g.mainProgramFolder(), QString());
            QCOMPARE(g.browserStartPage(), Marketplace::taobaoHome());
            QVERIFY(!QFile::exists(path)); // reading alone writes nothing
        }
        const QString text = readFile(path);
        QCOMPARE(text.count(QLatin1Char('[')), 1);
        QVERIFY(text.contains(QStringLiteral("[Judge]")));
        QCOMPARE(keyOrder(text), tableOrder);
        QVERIFY(text.contains(QStringLiteral("str_myfhd=A4简明多单据批量打印")));
        // Each flag must be written as "1" followed by a newline, which also rules out longer
        // values that start with 1.
        for (const char *flag : {"str_jc", "str_cjys", "cbdpxz", "str_dylx"})
            QVERIFY2(text.contains(QLatin1String(flag) + QStringLiteral("=1\n")), flag);
    }

    void lowerCaseSectionIsReadAndRewrittenInPlace()
    {
        const QString path = m_home.filePath(QStringLiteral("kestrow.ini"));
        // str_jc is present but empty; the flag rule reads that as on, and the file must still
        // keep it empty rather than write 1.
        writeFile(path, QStringLiteral("[judge]\nstr_dcwl=圆通\nforeign=keep me\nstr_jc=\n"
                                       "[Other]\nx=1\n"));
        {
            ProgramSettings g;
            QCOMPARE(g.defaultCourier(), QStringLiteral("圆通"));
            QVERIFY(g.warnsOfOtherAddress()); // present but empty: kept as it is, below
            QVERIFY(g.stableCapture());
            g.setDefaultCourier(QStringLiteral("中通"));
        }
        const QString text = readFile(path);
        QCOMPARE(text.count(QRegularExpression(QStringLiteral("^\\[judge\\]"),
                                               QRegularExpression::CaseInsensitiveOption |
                                                   QRegularExpression::MultilineOption)),
                 1);
        QVERIFY(text.contains(QStringLiteral("str_dcwl=中通")));
        QVERIFY(text.contains(QStringLiteral("foreign=keep me")));
        QVERIFY(text.contains(QStringLiteral("[Other]\nx=1")));
        QVERIFY(!text.contains(QStringLiteral("圆通")));
        // The empty value is preserved on save, although the accessor reported it as on.
        QVERIFY(text.contains(QStringLiteral("str_jc=\n")));
        ProgramSettings again;
        QCOMPARE(again.defaultCourier(), QStringLiteral("中通"));
    }

    void captureProgramReadsTenAndWritesNine()
    {
        const QString path = m_home.filePath(QStringLiteral("qmvcj.ini"));
        // strhttpt differs from the default so the check below can tell it was not read.
        writeFile(path, QStringLiteral("[Judge]\nstr_dcdp=小店\nstr_exepath=/opt/kestrow/\n"
                                       "strhttpt=http://example.invalid/\n"));
        {
            ProgramSettings g(ProgramSettings::Program::Capture);
            QCOMPARE(g.filePath(), path);
            QCOMPARE(g.shopName(), QStringLiteral("小店"));
            QCOMPARE(g.mainProgramFolder(), QStringLiteral("/opt/kestrow/"));
            QCOMPARE(g.browserStartPage(), Marketplace::taobaoHome()); // not read
            g.setMainProgramFolder(QStringLiteral("/elsewhere/"));
            g.setBrowserStartPage(QStringLiteral("changed"));
            g.setShopName(QStringLiteral("大店"));
        }
        const QString text = readFile(path);
        // Capture writes neither str_exepath nor strhttpt, so both keep the file's text despite
        // their setters; str_dcdp's change is written.
        QVERIFY(text.contains(QStringLiteral("str_exepath=/opt/kestrow/")));
        QVERIFY(text.contains(QStringLiteral("strhttpt=http://example.invalid/")));
        QVERIFY(text.contains(QStringLiteral("str_dcdp=大店")));
        // Keys missing from the file are filled in with defaults.
        QVERIFY(text.contains(QStringLiteral("str_myfhd=")));
    }

    void unwritableFileIsReportedNotLost()
    {
        ScriptedPrompter prompter;
        // A folder where the file should be makes every write fail, also as root.
        const QString path = m_home.filePath(QStringLiteral("blocked/kestrow.ini"));
        // The path itself becomes a directory, so no write can succeed even with root's rights.
        QVERIFY(QDir().mkpath(path));
        {
            // An explicit path replaces the location derived from KESTROW_HOME.
            ProgramSettings g(ProgramSettings::Program::Main, path);
            QCOMPARE(g.defaultCourier(), QStringLiteral("申通09"));
            // A failing explicit save throws instead of only reporting.
            QVERIFY_THROWS_EXCEPTION(SettingsWriteError, g.save());
            prompter.forget();
        }
        // The destructor's save fails too: shown once, never thrown.
        QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Failure).size(), 1);
        // The message must name the path that failed.
        QVERIFY(prompter.texts().first().contains(path));
    }

    // A file the Windows program wrote: the shop name survives and the file is UTF-8 after.
    void settingsFileInGbkIsReadAndRewrittenInUtf8_data()
    {
        // The program goes through an int column and is cast back before use.
        QTest::addColumn<int>("program");
        QTest::newRow("kestrow.ini") << int(ProgramSettings::Program::Main);
        QTest::newRow("qmvcj.ini") << int(ProgramSettings::Program::Capture);
    }
    void settingsFileInGbkIsReadAndRewrittenInUtf8()
    {
        QFETCH(int, program);
        ScriptedPrompter prompter;
        const auto which = ProgramSettings::Program(program);
        // Each program's own file name, so both readers are checked against a GBK file.
        const QString path =
            m_home.filePath(which == ProgramSettings::Program::Main ? QStringLiteral("kestrow.ini")
                                                                    : QStringLiteral("qmvcj.ini"));
        // gbkBytes gives the GBK encoding of the text; the CRLF endings must survive, as the
        // checks after the rewrite require.
        writeBytes(path, gbkBytes(QStringLiteral(
                             "[Judge]\r\nstr_dcdp=我的老店\r\n"
                             "str_dcwl=申通09\r\nstr_myfhd=三等分高发货单批量打印\r\n")));
        {
            ProgramSettings g(which);
            QCOMPARE(g.shopName(), QStringLiteral("我的老店"));
            QCOMPARE(g.defaultNoteStyle(), QStringLiteral("三等分高发货单批量打印"));
            // A change forces a rewrite, so the whole file is re-encoded on save.
            g.setDefaultCourier(QStringLiteral("圆通"));
        }
        // A successful decode from GBK is not reported to the user.
        QVERIFY(prompter.shown.isEmpty());
        const QByteArray after = readBytes(path);
        // The unchanged shop name is now stored as UTF-8 bytes, with its CRLF kept.
        QVERIFY(after.contains(QStringLiteral("str_dcdp=我的老店\r\n").toUtf8()));
        QVERIFY(after.contains(QStringLiteral("str_dcwl=圆通\r\n").toUtf8()));
        QVERIFY(after.contains(QStringLiteral("str_myfhd=三等分高发货单批量打印").toUtf8()));
        // Reading again shows that the rewritten UTF-8 file decodes to the same shop name.
        ProgramSettings again(which);
        QCOMPARE(again.shopName(), QStringLiteral("我的老店"));
    }

    // Neither UTF-8 nor GBK: said once, the run uses the defaults, the file stays as it was.
    void unreadableSettingsFileIsReportedAndKept()
    {
        ScriptedPrompter prompter;
        const QString path = m_home.filePath(QStringLiteral("kestrow.ini"));
        // Only the str_dcdp value fails to decode, yet the plain str_dcwl line is not used either:
        // the whole file is set aside.
        const QByteArray bytes = "[Judge]\nstr_dcdp=\xCE\xD2\x81\x20\nstr_dcwl=X\n";
        writeBytes(path, bytes);
        {
            ProgramSettings g;
            // The report is made during construction, before any save.
            QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Failure).size(), 1);
            QVERIFY2(prompter.texts().first().contains(path), qPrintable(prompter.texts().first()));
            QCOMPARE(g.shopName(), ProgramSettings::defaultShopName());
            QCOMPARE(g.defaultCourier(), QStringLiteral("申通09"));
            // This change would normally force a write, but the final check shows the file is left
            // byte for byte.
            g.setDefaultCourier(QStringLiteral("圆通"));
            g.save(); // a save during the run says nothing more
        }
        // Neither the explicit save nor the destructor adds a second message.
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(readBytes(path), bytes);
    }

    // Read-only, as root too: a change is reported and the file and its mode stay; a save
    // that would change nothing is no failure.
    void readOnlySettingsFileIsReportedAndKept()
    {
        ScriptedPrompter prompter;
        const QString path = m_home.filePath(QStringLiteral("kestrow.ini"));
        {
            // Its destructor writes the default file, whose bytes become the reference below.
            ProgramSettings first;
        } // writes the defaults
        const QByteArray bytes = readBytes(path);
        // Only read bits are set; the mode read back next must still hold after the failed save.
        const QFile::Permissions readOnly =
            QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(path, readOnly));
        const QFile::Permissions mode = QFileInfo(path).permissions();
        {
            // Nothing has changed since the file was written, so this save needs no write and must
            // not fail on the read-only file.
            ProgramSettings unchanged;
            unchanged.save();
        }
        QVERIFY(prompter.shown.isEmpty());
        {
            ProgramSettings g;
            g.setDefaultCourier(QStringLiteral("圆通"));
            // Now a real change meets the read-only file, and save throws.
            QVERIFY_THROWS_EXCEPTION(SettingsWriteError, g.save());
            prompter.forget();
        }
        const QStringList failures = prompter.texts(ScriptedPrompter::Shown::Failure);
        QCOMPARE(failures.size(), 1);
        // The message must name the file and contain the read-only wording.
        QVERIFY2(failures.first().contains(path) &&
                     failures.first().contains(QStringLiteral("只读")),
                 qPrintable(failures.first()));
        QCOMPARE(readBytes(path), bytes);
        // Both the bytes and the mode must match what they were before the failed save.
        QCOMPARE(QFileInfo(path).permissions(), mode);
        // Write bits are given back after the checks, so the file is writable again for whatever
        // follows.
        QFile::setPermissions(path, readOnly | QFile::WriteOwner | QFile::WriteUser);
    }

    void flagAccessors_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("warns");  // str_jc: on unless "0"
        QTest::addColumn<bool>("others"); // the rest: on only for "1"
        QTest::newRow("1") << "1" << true << true;
        QTest::newRow("0") << "0" << false << false;
        // Empty and unknown text split the two rules: str_jc reads them as on, the other three
        // keys as off.
        QTest::newRow("empty") << "" << true << false;
        QTest::newRow("other text") << "yes" << true << false;
    }
    void flagAccessors()
    {
        QFETCH(QString, stored);
        QFETCH(bool, warns);
        QFETCH(bool, others);
        const QString path = m_home.filePath(QStringLiteral("kestrow.ini"));
        // All four keys get the same stored text, so one row checks both rules.
        writeFile(path, QStringLiteral("[Judge]\nstr_jc=%1\nstr_cjys=%1\ncbdpxz=%1\nstr_dylx=%1\n")
                            .arg(stored));
        {
            ProgramSettings g;
            QCOMPARE(g.warnsOfOtherAddress(), warns);
            QCOMPARE(g.stableCapture(), others);
            QCOMPARE(g.senderByOrderShop(), others);
            QCOMPARE(g.noteAfterWaybill(), others);
            // Each flag is set to the opposite of what was read, so every key must be rewritten.
            g.setWarnsOfOtherAddress(!warns);
            g.setStableCapture(!others);
            g.setSenderByOrderShop(!others);
            g.setNoteAfterWaybill(!others);
        }
        const QString text = readFile(path);
        // The expected text is the negation: a flag read as on is written as "0", a flag read as
        // off as "1".
        const QString warnsText = warns ? QStringLiteral("0") : QStringLiteral("1");
        const QString othersText = others ? QStringLiteral("0") : QStringLiteral("1");
        QVERIFY(text.contains(QStringLiteral("str_jc=") + warnsText + QLatin1Char('\n')));
        for (const char *key : {"str_cjys", "cbdpxz", "str_dylx"})
            QVERIFY2(text.contains(QLatin1String(key) + QLatin1Char('=') + othersText +
                                   QLatin1Char('\n')),
                     qPrintable(text));
    }

private:
    // One folder for the whole run; init clears the two ini names before each test.
    QTemporaryDir m_home;
};

QTEST_GUILESS_MAIN(TestProgramSettings)
#include "test_programsettings.moc"

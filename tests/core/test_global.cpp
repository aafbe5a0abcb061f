/*
 * Tests TGlobal, whose public fields mirror the keys of a [Judge] section in an ini file kept in
 * the folder that KESTROW_HOME names. Before each test, init points KESTROW_HOME at one temporary
 * folder and deletes both ini names, so a test starts either with no file or with the bytes it
 * writes itself. Constructing a TGlobal only reads the file. The file is written when the object
 * is destroyed or when SaveSettings is called, so each check of the file comes after a closing
 * brace. The Capture variant uses qmvcj.ini, does not read strhttpt, and writes neither
 * str_exepath nor strhttpt back.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "global.h"
#include "marketplace.h"
#include "scriptedprompter.h"

namespace {

// A file that can't be opened reads as an empty string, so later contains() checks fail instead of
// crashing.
QString readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// On failure, QVERIFY returns only from this helper; the calling test goes on, and its later
// checks then fail on the unwritten file.
void writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// Collects, in file order, the trimmed text before the first '=' of each line. Headers, blank
// lines and lines that start with '=' add nothing: "[Judge]\nstr_dcwl=x\n" gives {"str_dcwl"}.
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

// The eleven keys in the order a fresh file must list them; the whole list is compared, so an
// extra or missing key anywhere also fails.
const QStringList tableOrder = {
    QStringLiteral("str_dcwl"),    QStringLiteral("str_dcdp"),  QStringLiteral("str_updy"),
    QStringLiteral("str_jc"),      QStringLiteral("str_cjys"),  QStringLiteral("cbdpxz"),
    QStringLiteral("str_mykd"),    QStringLiteral("str_myfhd"), QStringLiteral("str_dylx"),
    QStringLiteral("str_exepath"), QStringLiteral("strhttpt")};

} // namespace

// init runs before every slot; m_home lives as long as the test object, so files left by one test
// are removed only by the next init.
class TestGlobal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        QVERIFY(m_home.isValid());
        // TGlobal builds its default path from this variable, as the filePath comparisons check.
        qputenv("KESTROW_HOME", m_home.path().toUtf8());
        // Removing a missing file just fails quietly; removing both names stops an earlier test's
        // file from leaking into this one.
        QFile::remove(m_home.filePath(QStringLiteral("kestrow.ini")));
        QFile::remove(m_home.filePath(QStringLiteral("qmvcj.ini")));
    }

    void firstStartWritesDefaultsInOneJudgeSection()
    {
        const QString path = m_home.filePath(QStringLiteral("kestrow.ini"));
        {
            // The inner scope makes the destructor, which writes the defaults, run before the file
            // is read below.
            TGlobal g;
            QCOMPARE(g.filePath(), path);
            QCOMPARE(g.str_dcwl, QStringLiteral("申通09"));
            QCOMPARE(g.str_dcdp, TGlobal::defaultShopName());
            QCOMPARE(g.str_updy, QStringLiteral("打印发货单之后"));
            QCOMPARE(g.str_jc, QStringLiteral("1"));
            QCOMPARE(g.str_cjys, QStringLiteral("1"));
            QCOMPARE(g.cbdpxz, QStringLiteral("1"));
            QCOMPARE(g.str_mykd, QStringLiteral("申通批量打印"));
            QCOMPARE(g.str_myfhd, QStringLiteral("A4简明多单据批量打印"));
            QCOMPARE(g.str_dylx, QStringLiteral("1"));
            QCOMPARE(g.str_exepath, QString());
            QCOMPARE(g.strhttpt, Marketplace::taobaoHome());
            // This check runs inside the scope, before destruction, so it shows that construction
            // alone wrote nothing.
            QVERIFY(!QFile::exists(path)); // reading alone writes nothing
        }
        const QString text = readFile(path);
        // A single '[' means exactly one section header was written.
        QCOMPARE(text.count(QLatin1Char('[')), 1);
        QVERIFY(text.contains(QStringLiteral("[Judge]")));
        QCOMPARE(keyOrder(text), tableOrder);
        QVERIFY(text.contains(QStringLiteral("str_myfhd=A4简明多单据批量打印")));
    }

    void lowerCaseSectionIsReadAndRewrittenInPlace()
    {
        const QString path = m_home.filePath(QStringLiteral("kestrow.ini"));
        // A lower-case header, an unknown key, an empty value and a second section together check
        // that the rewrite edits the existing section in place.
        writeFile(path, QStringLiteral("[judge]\nstr_dcwl=圆通\nforeign=keep me\nstr_jc=\n"
                                       "[Other]\nx=1\n"));
        {
            TGlobal g;
            QCOMPARE(g.str_dcwl, QStringLiteral("圆通"));
            QCOMPARE(g.str_jc, QString()); // present but empty: not the default
            QCOMPARE(g.str_cjys, QStringLiteral("1"));
            g.str_dcwl = QStringLiteral("中通");
        }
        const QString text = readFile(path);
        // The case-insensitive, multiline pattern counts headers at line starts in any case, so a
        // "[Judge]" added beside "[judge]" would give 2.
        QCOMPARE(text.count(QRegularExpression(QStringLiteral("^\\[judge\\]"),
                                               QRegularExpression::CaseInsensitiveOption |
                                                   QRegularExpression::MultilineOption)),
                 1);
        QVERIFY(text.contains(QStringLiteral("str_dcwl=中通")));
        QVERIFY(text.contains(QStringLiteral("foreign=keep me")));
        QVERIFY(text.contains(QStringLiteral("[Other]\nx=1")));
        // The old value must be gone, not merely followed by the new one.
        QVERIFY(!text.contains(QStringLiteral("圆通")));
        // A second object reads the rewritten file, proving the empty str_jc survived the round
        // trip.
        TGlobal again;
        QCOMPARE(again.str_jc, QString());
        QCOMPARE(again.str_dcwl, QStringLiteral("中通"));
    }

    void captureProgramReadsTenAndWritesNine()
    {
        const QString path = m_home.filePath(QStringLiteral("qmvcj.ini"));
        // strhttpt in the file differs from the default, so the check below can show it was not
        // read.
        writeFile(path, QStringLiteral("[Judge]\nstr_dcdp=小店\nstr_exepath=/opt/kestrow/\n"
                                       "strhttpt=http://example.invalid/\n"));
        {
            TGlobal g(TGlobal::Program::Capture);
            QCOMPARE(g.filePath(), path);
            QCOMPARE(g.str_dcdp, QStringLiteral("小店"));
            QCOMPARE(g.str_exepath, QStringLiteral("/opt/kestrow/"));
            QCOMPARE(g.strhttpt, Marketplace::taobaoHome()); // not read
            g.str_exepath = QStringLiteral("/elsewhere/");
            g.strhttpt = QStringLiteral("changed");
            g.str_dcdp = QStringLiteral("大店");
        }
        const QString text = readFile(path);
        // str_exepath was read but its change is not written back; strhttpt is neither read nor
        // written; only str_dcdp's change reaches the file.
        QVERIFY(text.contains(QStringLiteral("str_exepath=/opt/kestrow/")));
        QVERIFY(text.contains(QStringLiteral("strhttpt=http://example.invalid/")));
        QVERIFY(text.contains(QStringLiteral("str_dcdp=大店")));
        // Keys missing from the file are written with their defaults, so str_myfhd appears though
        // this test never set it.
        QVERIFY(text.contains(QStringLiteral("str_myfhd=")));
    }

    void unwritableFileIsReportedNotLost()
    {
        ScriptedPrompter prompter;
        // A folder where the file should be makes every write fail, also as root.
        const QString path = m_home.filePath(QStringLiteral("blocked/kestrow.ini"));
        // mkpath turns the ini path itself into a directory, so opening it for writing fails
        // whatever the permissions.
        QVERIFY(QDir().mkpath(path));
        {
            // An explicit path replaces the one derived from KESTROW_HOME.
            TGlobal g(TGlobal::Program::Main, path);
            QCOMPARE(g.str_dcwl, QStringLiteral("申通09"));
            // A failing explicit save throws SettingsWriteError instead of only reporting.
            QVERIFY_THROWS_EXCEPTION(SettingsWriteError, g.SaveSettings());
            prompter.forget();
        }
        // The destructor's save fails too: shown once, never thrown.
        QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Failure).size(), 1);
        // The first recorded text must name the blocked path, so the user can tell which file
        // failed.
        QVERIFY(prompter.texts().first().contains(path));
    }

private:
    // Made once for the whole run; QTemporaryDir removes the folder and its files when the test
    // object is destroyed.
    QTemporaryDir m_home;
};

// QTEST_GUILESS_MAIN uses a core application only, since no widgets are involved.
QTEST_GUILESS_MAIN(TestGlobal)
#include "test_global.moc"

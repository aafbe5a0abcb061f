/*
 * Tests IniFile by writing raw bytes to a path, opening that path with IniFile, and checking
 * lookups, the exact bytes each save writes, and how failures are reported. Before every test
 * function, init creates a fresh temporary directory and sets m_path, so each test starts with no
 * file at that path. Data-driven tests pair a _data slot that adds rows with a slot that takes
 * them back with QFETCH. The rows cover section and key names matched without regard to case, the
 * first copy of a repeated name winning, edits made in place, kept line ends and byte order marks,
 * GBK files saved back as UTF-8, and files that must be left untouched.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "gbkbytes.h"
#include "inifile.h"

namespace {

// When the open fails this returns an empty array, so a check against expected bytes fails on the
// comparison itself and not inside this helper.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failing QVERIFY here returns only from this helper: the failure is recorded and the calling
// test goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The QFile closes when it leaves scope, so all bytes are on disk before the test opens the
    // path with IniFile.
    file.write(bytes);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name.
class TestIniFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void read_data();
    void read();
    void write_data();
    void write();
    void chineseRoundTrip();
    void keysAndRemoval();
    void missingFileIsEmpty();
    void unreadableFile();
    void malformedFile_data();
    void malformedFile();
    void gbkFileIsReadAndWrittenInUtf8_data();
    void gbkFileIsReadAndWrittenInUtf8();
    void unreadableTextIsNeverWritten_data();
    void unreadableTextIsNeverWritten();
    void readOnlyFileIsLeftAlone_data();
    void readOnlyFileIsLeftAlone();
    void saveFailureReported_data();
    void saveFailureReported();

private:
    QString m_path;
    // Held by pointer so init can swap in a new directory for every test.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestIniFile::init()
{
    // Replacing the pointer deletes the previous QTemporaryDir, which removes its folder, so no
    // file, folder or mode left by one test reaches the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("kestrow.ini"));
}

void TestIniFile::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "<default>" when the default is returned

    // The header is written in lower case and every row below looks it up as "Judge". str_jc has
    // an empty value, and str_dylx belongs only to [Other].
    const QByteArray judge = "[judge]\nstr_dcwl=申通09\nstr_jc=\n\n[Other]\nstr_dylx=7\n";
    QTest::newRow("section and key case ignored") << judge << "Judge"
                                                  << "STR_DCWL"
                                                  << "申通09";
    QTest::newRow("empty value is not the default") << judge << "Judge"
                                                    << "str_jc"
                                                    << "";
    QTest::newRow("missing key") << judge << "Judge"
                                 << "str_cjys"
                                 << "<default>";
    QTest::newRow("key of another section") << judge << "Judge"
                                            << "str_dylx"
                                            << "<default>";
    QTest::newRow("missing section") << judge << "Global"
                                     << "str_dcwl"
                                     << "<default>";
    QTest::newRow("blanks around name and value")
        << QByteArray("  [ Judge ]  \n  str_jc =  a b  \n") << "judge"
        << "str_jc"
        << "a b";
    QTest::newRow("equals sign inside value") << QByteArray("[s]\nurl=http://h/?a=b&c=d\n") << "s"
                                              << "url"
                                              << "http://h/?a=b&c=d";
    QTest::newRow("comment is not a key") << QByteArray("[s]\n;k=1\n#k=2\n") << "s"
                                          << "k"
                                          << "<default>";
    // k and K are the same key, and the first line, k=1, gives the value.
    QTest::newRow("first of twice written key") << QByteArray("[s]\nk=1\nK=2\n") << "s"
                                                << "k"
                                                << "1";
    // [s] and [S] are one section, so k=2 under the second header is never seen.
    QTest::newRow("first of twice written section") << QByteArray("[s]\nk=1\n[S]\nk=2\n") << "S"
                                                    << "k"
                                                    << "1";
    QTest::newRow("CRLF line ends") << QByteArray("[s]\r\nk=v\r\n") << "s"
                                    << "k"
                                    << "v";
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[s]\nk=v\n") << "s"
                                     << "k"
                                     << "v";
    QTest::newRow("no newline at end") << QByteArray("[s]\nk=v") << "s"
                                       << "k"
                                       << "v";
}

void TestIniFile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    writeBytes(m_path, content);
    // The constructor reads the file, so no load call is made before the lookups.
    const IniFile ini(m_path);
    QVERIFY2(ini.isWellFormed(), qPrintable(ini.errorString()));
    QCOMPARE(ini.value(section, key, QStringLiteral("<default>")), expected);
    // contains must agree with value, so the empty str_jc counts as present even though its value
    // is blank.
    QCOMPARE(ini.contains(section, key), expected != QLatin1String("<default>"));
}

void TestIniFile::write_data()
{
    QTest::addColumn<QByteArray>("before");  // "<none>" for no file
    QTest::addColumn<QStringList>("writes"); // section, key, value, section, key, value, ...
    QTest::addColumn<QByteArray>("after");

    // A new file takes the section and key names as the caller spelled them.
    QTest::newRow("new file gets the writer's section")
        << QByteArray("<none>")
        << QStringList{"Judge", "str_dcwl", "申通09", "Judge", "str_jc", "1"}
        << QByteArray("[Judge]\nstr_dcwl=申通09\nstr_jc=1\n");
    // The existing header and key spelling are kept, and only the value changes.
    QTest::newRow("one section when read as judge and written as Judge")
        << QByteArray("[judge]\nstr_jc=0\n") << QStringList{"Judge", "STR_JC", "1"}
        << QByteArray("[judge]\nstr_jc=1\n");
    QTest::newRow("line rewritten in place, order and foreign lines kept")
        << QByteArray("; kept\n[Other]\nx=1\n[judge]\nb=1\nunknown=u\na=2\n[Tail]\ny=2\n")
        << QStringList{"Judge", "a", "9", "Judge", "b", "8"}
        << QByteArray("; kept\n[Other]\nx=1\n[judge]\nb=8\nunknown=u\na=9\n[Tail]\ny=2\n");
    // The new key goes directly after x=1, so the blank line still separates [a] from [b].
    QTest::newRow("new key at the end of its section, before the blank line")
        << QByteArray("[a]\nx=1\n\n[b]\ny=2\n") << QStringList{"A", "z", "3"}
        << QByteArray("[a]\nx=1\nz=3\n\n[b]\ny=2\n");
    QTest::newRow("new key in the last section")
        << QByteArray("[a]\nx=1\n[b]\ny=2\n") << QStringList{"b", "z", "3"}
        << QByteArray("[a]\nx=1\n[b]\ny=2\nz=3\n");
    QTest::newRow("missing section appended")
        << QByteArray("[a]\nx=1\n") << QStringList{"Judge", "k", "v"}
        << QByteArray("[a]\nx=1\n[Judge]\nk=v\n");
    QTest::newRow("CRLF and byte order mark kept")
        << QByteArray("\xEF\xBB\xBF[a]\r\nx=1\r\n") << QStringList{"a", "x", "2", "a", "y", "3"}
        << QByteArray("\xEF\xBB\xBF[a]\r\nx=2\r\ny=3\r\n");
    QTest::newRow("empty value written")
        << QByteArray("[a]\nx=1\n") << QStringList{"a", "x", ""} << QByteArray("[a]\nx=\n");
    // Worked case: "1\r\n[b]\ny=2" becomes "1 [b] y=2". The CRLF pair turns into one space and the
    // lone LF into another, so no [b] section can appear.
    QTest::newRow("line breaks in a value cannot add lines")
        << QByteArray("<none>") << QStringList{"a", "x", "1\r\n[b]\ny=2"}
        << QByteArray("[a]\nx=1 [b] y=2\n");
}

void TestIniFile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, writes);
    QFETCH(QByteArray, after);

    if (before != "<none>")
        writeBytes(m_path, before);
    IniFile ini(m_path);
    // Consumes writes in groups of three. With six entries, i takes the values 0 and 3, and any
    // incomplete final group is skipped.
    for (int i = 0; i + 2 < writes.size(); i += 3)
        ini.setValue(writes.at(i), writes.at(i + 1), writes.at(i + 2));
    QString error;
    QVERIFY2(ini.save(&error), qPrintable(error));
    QCOMPARE(readBytes(m_path), after);
}

void TestIniFile::chineseRoundTrip()
{
    // No file exists yet, and save creates it.
    IniFile ini(m_path);
    ini.setValue(QStringLiteral("Judge"), QStringLiteral("str_myfhd"),
                 QStringLiteral("A4简明多单据批量打印"));
    ini.setValue(QStringLiteral("Judge"), QStringLiteral("str_exepath"),
                 QStringLiteral("/home/用户/发货/"));
    QVERIFY(ini.save());

    // Reopened from disk and looked up with other letter cases, which checks that the saved bytes
    // decode to the same text.
    const IniFile again(m_path);
    QVERIFY(again.isWellFormed());
    QCOMPARE(again.value(QStringLiteral("judge"), QStringLiteral("STR_MYFHD")),
             QStringLiteral("A4简明多单据批量打印"));
    QCOMPARE(again.value(QStringLiteral("judge"), QStringLiteral("str_exepath")),
             QStringLiteral("/home/用户/发货/"));
}

void TestIniFile::keysAndRemoval()
{
    // This content holds two lines for x, the header [a] twice in different case, and a comment
    // line inside [a].
    writeBytes(m_path, "[a]\nx=1\n; c\nY=2\nx=3\n\n[b]\nz=4\n[A]\nw=5\n");
    IniFile ini(m_path);
    // Each section is listed once, by its first spelling. The repeated x is listed once, and [A]'s
    // w is absent because only the first [a] counts.
    QCOMPARE(ini.sections(), (QStringList{"a", "b"}));
    QCOMPARE(ini.keys(QStringLiteral("A")), (QStringList{"x", "Y"}));

    ini.removeKey(QStringLiteral("A"), QStringLiteral("X"));
    QVERIFY(!ini.contains(QStringLiteral("a"), QStringLiteral("x")));
    QCOMPARE(ini.value(QStringLiteral("a"), QStringLiteral("y")), QStringLiteral("2"));

    ini.removeSection(QStringLiteral("B"));
    // removeKey dropped both x lines, x=1 and x=3, and left the comment and blank line.
    // removeSection dropped [b] with z=4, while the later [A] header and w=5 stay in the text.
    QCOMPARE(ini.text(), QStringLiteral("[a]\n; c\nY=2\n\n[A]\nw=5\n"));
}

void TestIniFile::missingFileIsEmpty()
{
    IniFile ini(m_path);
    // A missing file loads as empty, and the checks that follow show that nothing is created on
    // disk.
    QVERIFY(ini.load());
    QVERIFY(ini.isWellFormed());
    QVERIFY(ini.sections().isEmpty());
    QCOMPARE(ini.value(QStringLiteral("Judge"), QStringLiteral("str_jc"), QStringLiteral("1")),
             QStringLiteral("1"));
    QVERIFY(!QFile::exists(m_path));
}

void TestIniFile::unreadableFile()
{
    // A folder in the file's place cannot be read, even by root.
    QVERIFY(QDir().mkpath(m_path));
    IniFile ini(m_path);
    // The folder cannot be read as a file, so load fails, the error names the path, and lookups
    // fall back to their defaults.
    QVERIFY(!ini.load());
    QVERIFY(!ini.isWellFormed());
    QVERIFY(ini.errorString().contains(m_path));
    QCOMPARE(ini.value(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("d")),
             QStringLiteral("d"));
}

void TestIniFile::malformedFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("line without equals sign") << QByteArray("[s]\nk=v\njunk\n");
    QTest::newRow("unclosed section") << QByteArray("[s\nk=v\n");
}

void TestIniFile::malformedFile()
{
    QFETCH(QByteArray, content);
    writeBytes(m_path, content);
    IniFile ini(m_path);
    // The constructor has already found the fault, and a further load reports it again with a
    // message.
    QVERIFY(!ini.isWellFormed());
    QVERIFY(!ini.load());
    QVERIFY(!ini.errorString().isEmpty());
}

void TestIniFile::gbkFileIsReadAndWrittenInUtf8_data()
{
    QTest::addColumn<QString>("newCourier"); // empty: nothing set before the save
    QTest::newRow("changed") << "圆通";
    // Even a save that changes no value leaves the file in UTF-8.
    QTest::newRow("unchanged") << "";
}

void TestIniFile::gbkFileIsReadAndWrittenInUtf8()
{
    QFETCH(QString, newCourier);
    // The text uses CRLF and a leading comment, so the save must keep both once the file is
    // re-encoded.
    const QString text =
        QStringLiteral("; 旧程序写的设置\r\n[judge]\r\nstr_dcdp=我的老店\r\nstr_dcwl=申通09\r\n");
    writeBytes(m_path, gbkBytes(text));

    IniFile ini(m_path);
    QVERIFY2(ini.isWellFormed(), qPrintable(ini.errorString()));
    // The text was decoded, and GBK was chosen as its encoding.
    QVERIFY(ini.textWasRead());
    QVERIFY(ini.wasGbk());
    QCOMPARE(ini.value(QStringLiteral("Judge"), QStringLiteral("str_dcdp")),
             QStringLiteral("我的老店"));
    QString expected = text;
    if (!newCourier.isEmpty()) {
        ini.setValue(QStringLiteral("Judge"), QStringLiteral("str_dcwl"), newCourier);
        expected.replace(QStringLiteral("申通09"), newCourier);
    }
    QString error;
    QVERIFY2(ini.save(&error), qPrintable(error));
    // Even in the unchanged row the saved bytes are the same text in UTF-8, with its line ends and
    // comment intact.
    QCOMPARE(readBytes(m_path), expected.toUtf8());

    const IniFile again(m_path);
    // After the save the file decodes as UTF-8, so GBK is no longer detected.
    QVERIFY(!again.wasGbk());
    QCOMPARE(again.value(QStringLiteral("judge"), QStringLiteral("str_dcdp")),
             QStringLiteral("我的老店"));
}

void TestIniFile::unreadableTextIsNeverWritten_data()
{
    QTest::addColumn<QByteArray>("content");
    // Every row holds bytes that decode as neither UTF-8 nor GBK.
    QTest::newRow("neither UTF-8 nor GBK")
        << QByteArray("[judge]\nstr_dcdp=\xCE\xD2\x81\x20\xB5\xEA\n");
    QTest::newRow("half a character before the line break")
        << QByteArray("[judge]\nstr_dcdp=\xCE\xD2\xCE\n");
    QTest::newRow("character cut at the end") << QByteArray("[judge]\nstr_dcdp=\xCE\xD2\xC0");
    // A byte order mark says UTF-8: such a file is not taken for GBK.
    QTest::newRow("byte order mark before GBK")
        << (QByteArray("\xEF\xBB\xBF[judge]\nstr_dcdp=") + gbkBytes(QStringLiteral("我的老店")));
}

void TestIniFile::unreadableTextIsNeverWritten()
{
    QFETCH(QByteArray, content);
    writeBytes(m_path, content);

    IniFile ini(m_path);
    // Load fails, no text counts as read, and the error names both the path and GBK.
    QVERIFY(!ini.load());
    QVERIFY(!ini.textWasRead());
    QVERIFY(!ini.isWellFormed());
    QVERIFY2(ini.errorString().contains(m_path), qPrintable(ini.errorString()));
    QVERIFY(ini.errorString().contains(QLatin1String("GBK")));
    // Nothing garbled is handed out as a value.
    QCOMPARE(ini.value(QStringLiteral("judge"), QStringLiteral("str_dcdp"), QStringLiteral("d")),
             QStringLiteral("d"));

    ini.setValue(QStringLiteral("Judge"), QStringLiteral("str_dcwl"), QStringLiteral("圆通"));
    QString error;
    // A file whose text could not be read is never overwritten: save fails, and the bytes on disk
    // stay as written.
    QVERIFY(!ini.save(&error));
    QVERIFY2(error.contains(m_path), qPrintable(error));
    QCOMPARE(readBytes(m_path), content);
}

void TestIniFile::readOnlyFileIsLeftAlone_data()
{
    QTest::addColumn<int>("mode"); // QFile::Permissions
    QTest::addColumn<bool>("change");
    QTest::addColumn<bool>("saved");
    // owner grants only reading, everyone adds group and other reads, and writable adds owner
    // writes on top of everyone.
    const QFile::Permissions owner = QFile::ReadOwner | QFile::ReadUser;
    const QFile::Permissions everyone = owner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions writable = everyone | QFile::WriteOwner | QFile::WriteUser;
    // Tests run as root as well: root could replace the file, and still must not.
    QTest::newRow("nobody may write") << int(everyone.toInt()) << true << false;
    QTest::newRow("only the owner may read") << int(owner.toInt()) << true << false;
    // With nothing changed, a save of a read-only file still reports success and writes nothing.
    QTest::newRow("nobody may write, nothing changed") << int(everyone.toInt()) << false << true;
    QTest::newRow("the owner may write") << int(writable.toInt()) << true << true;
}

void TestIniFile::readOnlyFileIsLeftAlone()
{
    QFETCH(int, mode);
    QFETCH(bool, change);
    QFETCH(bool, saved);
    const QByteArray before = "[judge]\nstr_jc=1\n";
    writeBytes(m_path, before);
    QVERIFY(QFile::setPermissions(m_path, QFile::Permissions::fromInt(mode)));
    // Recorded so the test can show that save never alters the file's mode.
    const QFile::Permissions modeBefore = QFileInfo(m_path).permissions();

    IniFile ini(m_path);
    if (change)
        ini.setValue(QStringLiteral("Judge"), QStringLiteral("str_jc"), QStringLiteral("0"));
    QString error;
    QCOMPARE(ini.save(&error), saved);
    QCOMPARE(QFileInfo(m_path).permissions(), modeBefore);
    if (saved) {
        QVERIFY(error.isEmpty());
        QCOMPARE(readBytes(m_path), change ? QByteArray("[judge]\nstr_jc=0\n") : before);
    } else {
        // A refused save names the file and includes the text 只读, and the bytes on disk stay
        // unchanged.
        QVERIFY2(error.contains(m_path) && error.contains(QStringLiteral("只读")),
                 qPrintable(error));
        QCOMPARE(readBytes(m_path), before);
    }
    // Gives the owner read and write back before the next init replaces the directory.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}

void TestIniFile::saveFailureReported_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("obstacle"); // made as a folder or file before saving

    QTest::newRow("folder in the file's place") << "kestrow.ini"
                                                << "folder:kestrow.ini";
    QTest::newRow("file in the folder's place") << "sub/kestrow.ini"
                                                << "file:sub";
}

void TestIniFile::saveFailureReported()
{
    QFETCH(QString, relative);
    QFETCH(QString, obstacle);

    // section(':', 1) takes the part after the colon: "folder:kestrow.ini" gives "kestrow.ini",
    // and "file:sub" gives "sub".
    const QString obstaclePath = m_dir->filePath(obstacle.section(QLatin1Char(':'), 1));
    if (obstacle.startsWith(QLatin1String("folder:")))
        QVERIFY(QDir().mkpath(obstaclePath));
    else
        writeBytes(obstaclePath, "x");

    // In the second row "sub" is a plain file, so no folder can hold sub/kestrow.ini.
    const QString path = m_dir->filePath(relative);
    IniFile ini(path);
    ini.setValue(QStringLiteral("Judge"), QStringLiteral("str_jc"), QStringLiteral("1"));
    QString error;
    QVERIFY(!ini.save(&error));
    // The error must name the full path the caller gave.
    QVERIFY2(error.contains(path), qPrintable(error));
}

// No application object is created, since these tests use only files.
QTEST_APPLESS_MAIN(TestIniFile)
#include "test_inifile.moc"

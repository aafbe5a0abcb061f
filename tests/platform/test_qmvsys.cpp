/*
 * Checks lock and unlock, which turn a password and a key setting into printable text prefixed
 * "k1:" and back, using a 32-byte key file that lock makes on first use under the program-files
 * folder with mode 0600. A fresh TestFolders per test function, made in init and dropped in
 * cleanup, means each test starts with no key file and its own registry. unlock throws QmvsysError
 * on altered text, another key setting, or a missing or wrong-sized key file, while empty stored
 * text needs no key. qmvsysKey reads the registry value Key and falls back to "wq".
 */
#include <sys/stat.h>

#include <QFile>
#include <QTest>

#include "qmvsys.h"
#include "registry.h"
#include "testfolders.h"

namespace {

// Returns only the permission bits, or 0 when stat fails, so a missing file never matches 0600.
mode_t fileMode(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 0777;
}

// WriteOnly truncates, so afterwards the file holds exactly these bytes.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that is missing or cannot be opened reads as empty.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestQmvsys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void roundTrip_data();
    void roundTrip();
    void sameTextLocksDifferently();
    void keyFileMadeOnceAndPrivate();
    void looseKeyFileTightened();
    void damagedStoredText_data();
    void damagedStoredText();
    void otherKeyFails();
    void damagedKeyFile_data();
    void damagedKeyFile();
    void missingKeyFileOnUnlock();
    void emptyStoredTextNeedsNoKey();
    void keySetting_data();
    void keySetting();

private:
    // Rebuilt for every test function and data row, so key files and registry values never carry
    // over between them.
    std::unique_ptr<TestFolders> m_folders;
};

void TestQmvsys::init()
{
    m_folders = std::make_unique<TestFolders>();
}

void TestQmvsys::cleanup()
{
    m_folders.reset();
}

void TestQmvsys::roundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii") << QStringLiteral("abc123");
    QTest::newRow("Chinese and symbols") << QStringLiteral("密码 p@ss=w;o\"rd'");
    QTest::newRow("long") << QString(300, QLatin1Char('x'));
}

void TestQmvsys::roundTrip()
{
    QFETCH(QString, password);
    const QString stored = lock(password, QStringLiteral("wq"));
    QVERIFY(!stored.isEmpty());
    QVERIFY(stored.startsWith(QLatin1String("k1:")));
    // Skipped for the empty row, since every string contains the empty one.
    if (!password.isEmpty())
        QVERIFY(!stored.contains(password));
    // Printable text for a text column.
    for (const QChar c : stored)
        QVERIFY(c.unicode() > 32 && c.unicode() < 127);
    QCOMPARE(unlock(stored, QStringLiteral("wq")), password);
}

void TestQmvsys::sameTextLocksDifferently()
{
    const QString first = lock(QStringLiteral("secret"), QStringLiteral("wq"));
    const QString second = lock(QStringLiteral("secret"), QStringLiteral("wq"));
    // Equal inputs give different text, yet both unlock to the same password.
    QVERIFY(first != second);
    QCOMPARE(unlock(first, QStringLiteral("wq")), QStringLiteral("secret"));
    QCOMPARE(unlock(second, QStringLiteral("wq")), QStringLiteral("secret"));
}

void TestQmvsys::keyFileMadeOnceAndPrivate()
{
    const QString keyFile = m_folders->programFiles() + QStringLiteral("/nvsoft/qmvsys.key");
    QCOMPARE(qmvsysKeyFile(), keyFile);
    // TestFolders does not make the key file; the first lock does.
    QVERIFY(!QFile::exists(keyFile));

    const QString stored = lock(QStringLiteral("secret"), QStringLiteral("wq"));
    QVERIFY(QFile::exists(keyFile));
    QCOMPARE(fileMode(keyFile), mode_t(0600));
    const QByteArray key = readBytes(keyFile);
    QCOMPARE(key.size(), 32);

    // A second lock must reuse the key file byte for byte.
    lock(QStringLiteral("other"), QStringLiteral("wq"));
    QCOMPARE(readBytes(keyFile), key); // kept, not made anew
    QCOMPARE(unlock(stored, QStringLiteral("wq")), QStringLiteral("secret"));
}

void TestQmvsys::looseKeyFileTightened()
{
    const QString stored = lock(QStringLiteral("secret"), QStringLiteral("wq"));
    // Widened to 0644; unlock still works and narrows it back to 0600.
    QVERIFY(QFile::setPermissions(qmvsysKeyFile(), QFile::ReadOwner | QFile::WriteOwner |
                                                       QFile::ReadGroup | QFile::ReadOther));
    QCOMPARE(unlock(stored, QStringLiteral("wq")), QStringLiteral("secret"));
    QCOMPARE(fileMode(qmvsysKeyFile()), mode_t(0600));
}

void TestQmvsys::damagedStoredText_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("one character changed") << "flip";
    QTest::newRow("cut short") << "cut";
    QTest::newRow("prefix missing") << "prefix";
    QTest::newRow("not base64") << "junk";
    QTest::newRow("plain password") << "plain";
    QTest::newRow("too short for a box") << "short";
}

void TestQmvsys::damagedStoredText()
{
    QFETCH(QString, change);
    QString stored = lock(QStringLiteral("secret"), QStringLiteral("wq"));
    if (change == QLatin1String("flip")) {
        // Ten characters from the end lies past the "k1:" prefix, and swapping 'A' and 'B' always
        // changes the character.
        const int at = int(stored.size()) - 10;
        stored[at] = stored.at(at) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    } else if (change == QLatin1String("cut")) {
        stored.chop(4);
    } else if (change == QLatin1String("prefix")) {
        stored.remove(0, 3);
    } else if (change == QLatin1String("junk")) {
        stored = QStringLiteral("k1:***not base64***");
    } else if (change == QLatin1String("plain")) {
        stored = QStringLiteral("secret");
    } else {
        // Valid base64 after the right prefix, so only its 20-byte length makes it fail.
        stored = QStringLiteral("k1:") + QString::fromLatin1(QByteArray(20, 'x').toBase64());
    }
    QVERIFY_THROWS_EXCEPTION(QmvsysError, unlock(stored, QStringLiteral("wq")));
}

void TestQmvsys::otherKeyFails()
{
    const QString stored = lock(QStringLiteral("secret"), QStringLiteral("wq"));
    // Both another key setting and an empty one must fail.
    QVERIFY_THROWS_EXCEPTION(QmvsysError, unlock(stored, QStringLiteral("wx")));
    QVERIFY_THROWS_EXCEPTION(QmvsysError, unlock(stored, QString()));

    // Another installation's key file cannot open it either.
    QVERIFY(QFile::remove(qmvsysKeyFile()));
    // This lock makes a new key file, which cannot open text stored under the old one.
    lock(QStringLiteral("new key file"), QStringLiteral("wq"));
    QVERIFY_THROWS_EXCEPTION(QmvsysError, unlock(stored, QStringLiteral("wq")));
}

void TestQmvsys::damagedKeyFile_data()
{
    QTest::addColumn<QByteArray>("keyBytes");
    // Lengths either side of 32, and none at all.
    QTest::newRow("short") << QByteArray(5, 'k');
    QTest::newRow("long") << QByteArray(33, 'k');
    QTest::newRow("empty") << QByteArray();
}

void TestQmvsys::damagedKeyFile()
{
    QFETCH(QByteArray, keyBytes);
    const QString stored = lock(QStringLiteral("secret"), QStringLiteral("wq"));
    writeBytes(qmvsysKeyFile(), keyBytes);

    QVERIFY_THROWS_EXCEPTION(QmvsysError, unlock(stored, QStringLiteral("wq")));
    // lock must also refuse; its message names the key file and never the password.
    try {
        lock(QStringLiteral("secret"), QStringLiteral("wq"));
        QFAIL("locked under a damaged key file");
    } catch (const QmvsysError &error) {
        QVERIFY(error.message().contains(qmvsysKeyFile()));
        QVERIFY(!error.message().contains(QLatin1String("secret")));
    }
    // Left for the user to look at, never replaced behind their back.
    QCOMPARE(readBytes(qmvsysKeyFile()), keyBytes);
}

void TestQmvsys::missingKeyFileOnUnlock()
{
    const QString stored = lock(QStringLiteral("secret"), QStringLiteral("wq"));
    QVERIFY(QFile::remove(qmvsysKeyFile()));
    QVERIFY_THROWS_EXCEPTION(QmvsysError, unlock(stored, QStringLiteral("wq")));
    // The failed unlock does not make a key file in its place.
    QVERIFY(!QFile::exists(qmvsysKeyFile()));
}

void TestQmvsys::emptyStoredTextNeedsNoKey()
{
    // A shop without a stored password logs in with an empty one.
    QCOMPARE(unlock(QString(), QStringLiteral("wq")), QString());
    // No key file is made either.
    QVERIFY(!QFile::exists(qmvsysKeyFile()));
}

void TestQmvsys::keySetting_data()
{
    QTest::addColumn<QString>("registryValue"); // "<none>" when not written
    QTest::addColumn<QString>("expected");
    QTest::newRow("not set") << "<none>"
                             << "wq";
    QTest::newRow("empty") << ""
                           << "wq";
    QTest::newRow("set") << "ab"
                         << "ab";
}

void TestQmvsys::keySetting()
{
    QFETCH(QString, registryValue);
    QFETCH(QString, expected);
    // The registry path and value name that qmvsysKey reads; an empty value counts as unset and
    // gives "wq".
    if (registryValue != QLatin1String("<none>"))
        Registry::setValue(QStringLiteral("HKEY_CURRENT_USER\\Software\\nvsoft\\qmvsys"),
                           QStringLiteral("Key"), registryValue);
    QCOMPARE(qmvsysKey(), expected);
}

QTEST_APPLESS_MAIN(TestQmvsys)
#include "test_qmvsys.moc"

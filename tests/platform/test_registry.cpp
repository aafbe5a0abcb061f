/*
 * Tests the Registry facade, which stores key paths and named values in a text file of [key]
 * section headers and name=value lines. The file is the one set with Registry::setFileName, or the
 * TestFolders default when that name is empty. Each test gets fresh folders from init. cleanup
 * clears the file choice before dropping those folders, so no test inherits another's file. The
 * tests cover case-blind key paths, writing over existing values, removing a subtree, and
 * RegistryError on a corrupt or unwritable file, where the file is left untouched.
 */
#include <QFile>
#include <QTest>

#include "registry.h"
#include "testfolders.h"

namespace {

// The full path from HKEY_CURRENT_USER that several tests use as a parent key.
const QString menuExt =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\MenuExt");

// Gives an empty array when the file can't be opened, so a missing file compares as empty instead
// of stopping the test.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void roundTrip();
    void keyPathsMatchWithoutCase();
    void removeKeyTakesItsSubtreeOnly();
    void fileChoice();
    void corruptFile_data();
    void corruptFile();
    void unwritableFile();

private:
    // Rebuilt by init for every test function and released by cleanup.
    std::unique_ptr<TestFolders> m_folders;
};

void TestRegistry::init()
{
    m_folders = std::make_unique<TestFolders>();
}

void TestRegistry::cleanup()
{
    // The file choice is reset first, so the next test falls back to its own folders' default
    // file. fileChoice shows that an empty name means the default.
    Registry::setFileName({});
    m_folders.reset();
}

void TestRegistry::roundTrip()
{
    // A non-ASCII key name checks that such names survive being written to the file and read back.
    const QString key = menuExt + QStringLiteral("\\淘宝订单采集");
    QVERIFY(!Registry::containsKey(key));
    // The third argument is what value returns when the value is absent.
    QCOMPARE(Registry::value(key, QString(), QStringLiteral("none")), QStringLiteral("none"));

    // An empty value name addresses the key's own default value.
    Registry::setValue(key, QString(), QStringLiteral("/opt/发货/qmvcj.htm"));
    Registry::setValue(key, QStringLiteral("Contexts"), QStringLiteral("243"));

    QVERIFY(Registry::containsKey(key));
    QVERIFY(Registry::containsKey(menuExt)); // a parent exists through its children
    QVERIFY(Registry::contains(key, QString()));
    QVERIFY(!Registry::contains(key, QStringLiteral("Other")));
    QCOMPARE(Registry::value(key, QString()), QStringLiteral("/opt/发货/qmvcj.htm"));
    // Value names match without case as well: the value is written as "Contexts" and read as
    // "contexts".
    QCOMPARE(Registry::value(key, QStringLiteral("contexts")), QStringLiteral("243"));
    // Here the names come back in the order they were written, with the default value's empty name
    // first.
    QCOMPARE(Registry::valueNames(key), (QStringList{QString(), QStringLiteral("Contexts")}));
    // subKeys gives only the child's last path segment, not its full path.
    QCOMPARE(Registry::subKeys(menuExt), QStringList{QStringLiteral("淘宝订单采集")});

    // Removing one value leaves the key and its other values in place.
    Registry::removeValue(key, QStringLiteral("Contexts"));
    QVERIFY(!Registry::contains(key, QStringLiteral("Contexts")));
    QVERIFY(Registry::contains(key, QString()));
}

void TestRegistry::keyPathsMatchWithoutCase()
{
    Registry::setValue(QStringLiteral("HKEY_CURRENT_USER\\Software\\nvsoft\\qmvsys"),
                       QStringLiteral("Key"), QStringLiteral("ab"));
    // The case differs in every segment and there is a trailing backslash, yet the path still
    // finds the value.
    QCOMPARE(Registry::value(QStringLiteral("hkey_current_user\\SOFTWARE\\NvSoft\\qmvsys\\"),
                             QStringLiteral("KEY")),
             QStringLiteral("ab"));
    Registry::setValue(QStringLiteral("HKEY_CURRENT_USER\\software\\NVSOFT\\QMVSYS"),
                       QStringLiteral("key"), QStringLiteral("cd"));
    // Written over, not beside: one section and one line.
    const QByteArray file = readBytes(m_folders->registryFile());
    // "qmvsys]" matches only the section header, so a count of 1 means the differently cased path
    // reused the section instead of adding one.
    QCOMPARE(file.count("qmvsys]"), 1);
    QCOMPARE(file.count("=cd"), 1);
    QVERIFY(!file.contains("=ab"));
}

void TestRegistry::removeKeyTakesItsSubtreeOnly()
{
    Registry::setValue(menuExt + QStringLiteral("\\abc"), QString(), QStringLiteral("1"));
    Registry::setValue(menuExt + QStringLiteral("\\abc\\sub"), QString(), QStringLiteral("2"));
    Registry::setValue(menuExt + QStringLiteral("\\abcd"), QString(), QStringLiteral("3"));

    // The path is given in upper case, so removal matches without case too.
    Registry::removeKey(menuExt + QStringLiteral("\\ABC"));

    QVERIFY(!Registry::containsKey(menuExt + QStringLiteral("\\abc")));
    QVERIFY(!Registry::containsKey(menuExt + QStringLiteral("\\abc\\sub")));
    // "abcd" shares the prefix "abc", yet it survives. Removal therefore matches whole path
    // segments, not string prefixes.
    QCOMPARE(Registry::value(menuExt + QStringLiteral("\\abcd"), QString()), QStringLiteral("3"));
    // Removing a key that doesn't exist returns quietly.
    Registry::removeKey(menuExt + QStringLiteral("\\missing")); // no error
}

void TestRegistry::fileChoice()
{
    QCOMPARE(Registry::fileName(), m_folders->registryFile());
    const QString other = m_folders->root() + QStringLiteral("/other.ini");
    // Once another file is chosen, writes go only there, and the default file is never created.
    Registry::setFileName(other);
    Registry::setValue(QStringLiteral("HKEY_CURRENT_USER\\x"), QStringLiteral("v"),
                       QStringLiteral("1"));
    QVERIFY(QFile::exists(other));
    QVERIFY(!QFile::exists(m_folders->registryFile()));
    // An empty name brings back the default file.
    Registry::setFileName({});
    QCOMPARE(Registry::fileName(), m_folders->registryFile());
}

void TestRegistry::corruptFile_data()
{
    QTest::addColumn<QByteArray>("content");
    // A readable section and value, followed by a line of control bytes. The file as a whole is
    // treated as corrupt, even though v is readable.
    QTest::newRow("junk line") << QByteArray("[HKEY_CURRENT_USER\\x]\nv=1\n\x01\x02garbage\n");
    // The length is given explicitly because the bytes contain a zero, which would end a C string
    // early.
    QTest::newRow("binary bytes") << QByteArray("\xFF\xFE\x00\x01\x80", 5);
}

void TestRegistry::corruptFile()
{
    QFETCH(QByteArray, content);
    QFile file(m_folders->registryFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    // Reading throws as well, not only writing.
    QVERIFY_THROWS_EXCEPTION(RegistryError,
                             Registry::value(QStringLiteral("HKEY_CURRENT_USER\\x"), "v"));
    try {
        Registry::setValue(QStringLiteral("HKEY_CURRENT_USER\\x"), QStringLiteral("v"),
                           QStringLiteral("2"));
        QFAIL("a corrupt file was written over");
    } catch (const RegistryError &error) {
        // The message names the file's path.
        QVERIFY(error.message().contains(m_folders->registryFile()));
    }
    // A failed write leaves the file byte for byte as it was.
    QCOMPARE(readBytes(m_folders->registryFile()), content);
}

void TestRegistry::unwritableFile()
{
    // A file where the folder should be: the write must fail loudly.
    Registry::setFileName(m_folders->registryFile() + QStringLiteral("/registry.ini"));
    // This creates a plain file where the chosen name needs a folder, so the registry file can't
    // be created under it.
    QFile blocker(m_folders->registryFile());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The write must throw rather than fail silently.
    QVERIFY_THROWS_EXCEPTION(RegistryError,
                             Registry::setValue(QStringLiteral("HKEY_CURRENT_USER\\x"),
                                                QStringLiteral("v"), QStringLiteral("1")));
}

QTEST_APPLESS_MAIN(TestRegistry)
#include "test_registry.moc"

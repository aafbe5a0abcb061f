/*
 * Builds a temporary root holding the home and programfiles folders and the registry file path. It
 * points three environment variables at them and restores them on destruction. point records each
 * variable's earlier state before overwriting it, and the destructor replays those records in
 * reverse order.
 */
#include "testfolders.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include "registry.h"

TestFolders::TestFolders()
{
    // Without its own folders a test would fall back on the real home folder.
    if (!m_root.isValid())
        qFatal("TestFolders: cannot create a temporary folder");
    QDir(root()).mkpath(QStringLiteral("home"));
    QDir(root()).mkpath(QStringLiteral("programfiles"));
    // m_saved has room for three records, so these three calls fill it.
    point("KESTROW_HOME", home());
    point("KESTROW_PROGRAM_FILES", programFiles());
    point("KESTROW_REGISTRY_FILE", registryFile());
    // Resets any file name set earlier through Registry::setFileName to an empty one.
    Registry::setFileName({});
}

TestFolders::~TestFolders()
{
    for (int i = m_savedCount - 1; i >= 0; --i) {
        const Saved &saved = m_saved[i];
        // A variable that was unset before the test is unset again, not set to an empty value.
        if (saved.set)
            qputenv(saved.name, saved.value);
        else
            qunsetenv(saved.name);
    }
}

QString TestFolders::home() const
{
    return root() + QLatin1String("/home");
}

QString TestFolders::programFiles() const
{
    return root() + QLatin1String("/programfiles");
}

QString TestFolders::registryFile() const
{
    return root() + QLatin1String("/registry.ini");
}

QString TestFolders::homeFile(const QString &relative) const
{
    return home() + QLatin1Char('/') + relative;
}

QString TestFolders::writeHomeFile(const QString &relative, const QByteArray &bytes) const
{
    const QString path = homeFile(relative);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("TestFolders: cannot write %s", qPrintable(path));
    return path;
}

void TestFolders::point(const char *name, const QString &path)
{
    m_saved[m_savedCount++] = {name, qEnvironmentVariableIsSet(name), qgetenv(name)};
    qputenv(name, QFile::encodeName(path));
}

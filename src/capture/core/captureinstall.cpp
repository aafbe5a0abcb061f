/*
 * Sets up the capture program beside the main one: folders, copied files, a settings copy, a
 * browser context-menu registry entry and a registration call into an outside library. refresh
 * runs these steps in turn, each failure only logged to stderr, and keeps the first-run state in
 * szb.mm. File copies go through copyFile, which writes a .new file and renames it; library calls
 * go through callLibrary, which loads the library at libraryPath.
 */
#include "captureinstall.h"

#include <cstdio>
#include <exception>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include "dumpfile.h"
#include "paths.h"
#include "query.h"
#include "registry.h"

namespace {

// A function-local static shared by libraryPath and setLibraryPath; empty means the usual library.
QString &libraryOverride()
{
    static QString path;
    return path;
}

QString captureFile(const QString &name)
{
    return QDir(DumpFile::captureFolder()).filePath(name);
}

// Copies unless the target is there (or always when replace), by way of a temporary file, so
// that a copy cut short never stands in the target's place.
bool copyFile(const QString &source, const QString &target, bool replace)
{
    // When the target exists and replace is false, the existing copy counts as success and the
    // source is not checked.
    if (!replace && QFileInfo::exists(target))
        return true;
    if (!QFileInfo(source).isFile())
        return false;
    const QString temporary = target + QStringLiteral(".new");
    // A stale .new left by an earlier copy goes first, since QFile::copy does not overwrite.
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary))
        return false;
    // The target goes before the rename because QFile::rename does not overwrite an existing file.
    QFile::remove(target);
    if (!QFile::rename(temporary, target)) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

int callLibrary(const char *function, QString *error)
{
    // resolve loads the library; the entry takes no arguments and its return value is passed on
    // unchanged.
    QLibrary library(CaptureInstall::libraryPath());
    using Entry = int (*)();
    const auto entry = reinterpret_cast<Entry>(library.resolve(function));
    if (!entry) {
        if (error)
            *error = library.errorString();
        return -1;
    }
    const int result = entry();
    library.unload();
    return result;
}

void logError(const char *step, const QString &text)
{
    std::fprintf(stderr, "capture install, %s: %s\n", step, qPrintable(text));
}

} // namespace

namespace CaptureInstall {

QString menuText()
{
    return QStringLiteral("下载订单到Norvane淘宝网店快递发货单打印发货系统");
}

QString menuKey()
{
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\MenuExt\\") +
           menuText();
}

QString pagePath()
{
    return captureFile(QStringLiteral("Brevlin.htm"));
}

QString libraryPath()
{
    return libraryOverride().isEmpty() ? Paths::programFile(QStringLiteral("brevlin"))
                                       : libraryOverride();
}

void setLibraryPath(const QString &path)
{
    libraryOverride() = path;
}

int registerLibrary(QString *error)
{
    return callLibrary("DllRegisterServer", error);
}

int unregisterLibrary(QString *error)
{
    return callLibrary("DllUnregisterServer", error);
}

QString messageBoxModule()
{
    return QStringLiteral("qmvcjboxes.so");
}

bool copyProgram(bool replace)
{
    // The program's message boxes come with it; without them it finds those of the main
    // program's folder.
    copyFile(Paths::programFile(messageBoxModule()), captureFile(messageBoxModule()), replace);
    return copyFile(Paths::programFile(QStringLiteral("qmvcj")),
                    captureFile(QStringLiteral("qmvcj")), replace);
}

void writeMenuEntry()
{
    Registry::setValue(menuKey(), QString(), QDir::toNativeSeparators(pagePath()));
}

void deleteMenuEntry()
{
    Registry::removeKey(menuKey());
}

bool menuEntryExists()
{
    try {
        return Registry::containsKey(menuKey());
    } catch (const RegistryError &error) {
        // Taken as missing: it is written again.
        std::fprintf(stderr, "%s\n", error.message().toUtf8().constData());
        return false;
    }
}

void refresh(const Connection &db, const QString &settingsFile)
{
    // Each step catches std::exception and logs it under its name, so a failing step never stops
    // the ones after it.
    const auto step = [](const char *name, const auto &work) {
        try {
            work();
        } catch (const std::exception &error) {
            logError(name, QString::fromUtf8(error.what()));
        }
    };
    step("folders", [] {
        QDir().mkpath(DumpFile::captureFolder());
        QDir().mkpath(Paths::programFilesFile(QStringLiteral("nvsoft")));
    });
    step("files", [] {
        // Both copies pass replace false, so an existing page or program is left as it is; their
        // results are not checked.
        copyFile(Paths::programFile(QStringLiteral("Brevlinh.htm")), pagePath(), false);
        copyProgram(false);
    });
    step("settings", [&settingsFile] {
        // The capture program learns the main program's folder and settings from this copy.
        const QString target = captureFile(QStringLiteral("qmvcj.ini"));
        // replace is true here, so the settings copy is written again at every call.
        if (!copyFile(settingsFile, target, true))
            logError("settings", QStringLiteral("cannot copy %1").arg(settingsFile));
    });
    step("first run", [&db] {
        Query read(db);
        read.setSql(QStringLiteral("select * from szb "));
        read.exec();
        // Only the first szb row is read; without a row, or with mm other than "1", the first-run
        // work is skipped.
        if (!read.next() || read.value(QStringLiteral("mm")).toString() != QLatin1String("1"))
            return;
        const auto setState = [&db](const QString &state) {
            Query update(db);
            update.setSql(QStringLiteral("update szb set mm= :mm "));
            update.bindText(QStringLiteral("mm"), state);
            update.exec();
        };
        // Example: mm "1" becomes "2"; if registerLibrary then returns -1 because the library is
        // missing, its error is logged and mm goes back to "1", so the next refresh repeats the
        // entry and the registration.
        setState(QStringLiteral("2"));
        try {
            // A failed menu entry is only logged and leaves mm at "2"; only a registration result
            // other than 0 puts it back to "1".
            writeMenuEntry();
        } catch (const RegistryError &error) {
            logError("menu entry", error.message());
        }
        // Any failure, a missing library included, tries again at the next start.
        QString error;
        if (registerLibrary(&error) != 0) {
            // A nonzero result from the library's own function comes with no error text, so only
            // the reset of mm records it.
            if (!error.isEmpty())
                logError("register", error);
            setState(QStringLiteral("1"));
        }
    });
}

} // namespace CaptureInstall

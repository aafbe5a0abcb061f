#include "capturemenuentry.h"

#include <stdexcept>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include "captureinstall.h"
#include "dumpfile.h"
#include "handlerguard.h"
#include "webbrowser.h"

namespace {

const QString programName = QStringLiteral("qmvcj");

bool isProgram(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QString CaptureMenuEntry::name()
{
    return CaptureInstall::menuText();
}

void CaptureMenuEntry::install(WebBrowser *browser)
{
    // Offered while the entry is registered, as the browser's own menu would.
    browser->addContextMenuEntry(
        name(), [](const PageDump &page) { guarded([&page] { handOver(page); }); },
        CaptureInstall::menuEntryExists);
}

void CaptureMenuEntry::handOver(const PageDump &page)
{
    DumpFile::write(DumpFile::path(), page.url.toString(), page.text);
    const QString program = captureProgram();
    // It reads the settings copy beside it, whatever program folder this program was told.
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KESTROW_HOME"), QFileInfo(program).absolutePath());
    process.setProcessEnvironment(environment);
    if (!isProgram(program) || !process.startDetached()) {
        throw std::runtime_error(QStringLiteral("The capture program \"%1\" cannot be started.")
                                     .arg(QDir::toNativeSeparators(program))
                                     .toUtf8()
                                     .toStdString());
    }
}

QString CaptureMenuEntry::captureProgram()
{
    // The installed copy only: it reads the settings copy the main program left beside it.
    return QDir(DumpFile::captureFolder()).filePath(programName);
}

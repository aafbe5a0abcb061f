#include "capturemenuentry.h"

#include <stdexcept>

#include <QDir>
#include <QFileInfo>

#include "captureinstall.h"
#include "dumpfile.h"
#include "handlerguard.h"
#include "shell.h"
#include "webbrowser.h"

namespace {

const QString programName = QStringLiteral("qmvcj");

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
    // It reads the settings copy beside it, whatever program folder this program was told;
    // the settings lead it back to this program's folder.
    if (!StartProgramFor(program, QFileInfo(program).absolutePath())) {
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

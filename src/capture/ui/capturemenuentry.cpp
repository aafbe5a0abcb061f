#include "capturemenuentry.h"

#include <stdexcept>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "dumpfile.h"
#include "handlerguard.h"
#include "paths.h"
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
    return QStringLiteral("下载订单到Norvane淘宝网店快递发货单打印发货系统");
}

void CaptureMenuEntry::install(WebBrowser *browser)
{
    browser->addContextMenuEntry(
        name(), [](const PageDump &page) { guarded([&page] { handOver(page); }); });
}

void CaptureMenuEntry::handOver(const PageDump &page)
{
    DumpFile::write(DumpFile::path(), page.url.toString(), page.text);
    const QString program = captureProgram();
    if (!QProcess::startDetached(program, {}, QFileInfo(program).absolutePath())) {
        throw std::runtime_error(QStringLiteral("The capture program \"%1\" cannot be started.")
                                     .arg(QDir::toNativeSeparators(program))
                                     .toUtf8()
                                     .toStdString());
    }
}

QString CaptureMenuEntry::captureProgram()
{
    const QString installed = QDir(DumpFile::captureFolder()).filePath(programName);
    if (isProgram(installed))
        return installed;
    return Paths::programFile(programName);
}

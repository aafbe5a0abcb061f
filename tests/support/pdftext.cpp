#include "pdftext.h"

#include <QProcess>
#include <QStandardPaths>

QString pdfText(const QString &file, bool keepLayout)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return QStringLiteral("pdftotext is not installed (poppler-utils)");
    QStringList arguments{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (keepLayout)
        arguments << QStringLiteral("-layout");
    arguments << file << QStringLiteral("-");
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QStringLiteral("pdftotext failed on %1: %2")
            .arg(file, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

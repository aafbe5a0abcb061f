/*
 * Runs the pdftotext tool as a child process and turns its output either into plain text or into
 * words with their boxes, parsed from the -bbox listing line by line.
 */
#include "pdftext.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

QString pdfText(const QString &file, bool keepLayout)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return QStringLiteral("pdftotext is not installed (poppler-utils)");
    QStringList arguments{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (keepLayout)
        arguments << QStringLiteral("-layout");
    // An output name of "-" sends the text to standard output, which is read once the tool has
    // finished.
    arguments << file << QStringLiteral("-");
    QProcess process;
    process.start(tool, arguments);
    // Waits at most two minutes; a timeout, a crash and a non-zero exit all give the failure text
    // with whatever the tool wrote to standard error.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QStringLiteral("pdftotext failed on %1: %2")
            .arg(file, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

QList<PdfWord> pdfWords(const QString &file)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return {};
    QProcess process;
    process.start(tool, {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                         file, QStringLiteral("-")});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    // Starts below zero because each "<page " line raises it before its words come, so words on
    // the first page get 0.
    int page = -1;
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
    for (const QString &line : lines) {
        if (line.trimmed().startsWith(QLatin1String("<page ")))
            ++page;
        const QRegularExpressionMatch match = word.match(line);
        // Lines holding no word element, such as page and flow tags, are skipped.
        if (!match.hasMatch())
            continue;
        PdfWord w;
        w.page = page;
        w.rectPt = QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                          QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()));
        // &amp; is undone last, so an escaped "&amp;lt;" comes out as "&lt;" rather than "<".
        w.text = match.captured(5)
                     .replace(QLatin1String("&lt;"), QLatin1String("<"))
                     .replace(QLatin1String("&gt;"), QLatin1String(">"))
                     .replace(QLatin1String("&quot;"), QLatin1String("\""))
                     .replace(QLatin1String("&apos;"), QLatin1String("'"))
                     .replace(QLatin1String("&amp;"), QLatin1String("&"));
        words << w;
    }
    return words;
}

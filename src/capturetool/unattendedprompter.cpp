/*
 * Answers boxes without showing them: each box becomes one tab-separated line, written to standard
 * error and appended to the file named at construction. fromEnvironment makes one only when
 * KESTROW_PROMPT_LOG is set and not empty. Questions return false, and the file and folder dialogs
 * return an empty string.
 */
#include "unattendedprompter.h"

#include <cstdio>

#include <QCoreApplication>
#include <QFile>

UnattendedPrompter::UnattendedPrompter(const QString &logPath) : m_logPath(logPath) {}

std::unique_ptr<UnattendedPrompter> UnattendedPrompter::fromEnvironment()
{
    const QString path = qEnvironmentVariable("KESTROW_PROMPT_LOG");
    if (path.isEmpty())
        return nullptr;
    return std::make_unique<UnattendedPrompter>(path);
}

bool UnattendedPrompter::ask(const QString &title, const QString &text)
{
    write("question", title, text);
    return false;
}

void UnattendedPrompter::notice(const QString &title, const QString &text)
{
    write("notice", title, text);
}

void UnattendedPrompter::failure(const QString &text)
{
    // A failure carries no title, so its line takes the application name in that field.
    write("failure", QCoreApplication::applicationName(), text);
}

QString UnattendedPrompter::openFileName(const QString &, const QString &, const QString &)
{
    return {};
}

QString UnattendedPrompter::saveFileName(const QString &, const QString &, const QString &,
                                         QString *)
{
    return {};
}

QString UnattendedPrompter::folderName(const QString &, const QString &)
{
    return {};
}

void UnattendedPrompter::write(const char *kind, const QString &title, const QString &text)
{
    // Line breaks in the text become spaces so that each box stays on one line; CR LF gives two
    // spaces.
    QString flat = text;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray line = QByteArray(kind) + '\t' + title.toUtf8() + '\t' + flat.toUtf8() + '\n';
    // Standard error gets the line first and is flushed, so the line is there even when the file
    // cannot be opened.
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
    // The file is opened again for each line. When it cannot be opened, the line goes to standard
    // error only and nothing is reported.
    QFile file(m_logPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line);
}

/*
 * Picks the prompter in use from two globals: an installed one (tests) comes first, then the
 * program's default, then a console prompter kept for the whole run. saveFileWritten is built on
 * the virtual saveFileName, so every subclass gets it. The console prompter prints each box to
 * standard error and answers every question No and every dialog as cancelled.
 */
#include "prompter.h"

#include <cstdio>

#include <QCoreApplication>

namespace {

Prompter *installedPrompter = nullptr;
Prompter *defaultPrompter = nullptr;

void printBox(const QString &title, const QString &text)
{
    std::fprintf(stderr, "%s: %s\n", title.toUtf8().constData(), text.toUtf8().constData());
}

} // namespace

Prompter &Prompter::instance()
{
    // A function-local static is built on the first call and lives until the program ends, so the
    // fallback reference never dangles.
    static ConsolePrompter console;
    if (installedPrompter)
        return *installedPrompter;
    return defaultPrompter ? *defaultPrompter : console;
}

QString Prompter::saveFileWritten(const QString &caption, const QString &fileName,
                                  const QString &filter, QString *chosenFilter,
                                  const WrittenFile &writtenFile)
{
    // The caller's filter is the dialog's starting choice and is written back only when the caller
    // passed a place for it.
    QString chosen = chosenFilter ? *chosenFilter : QString();
    const QString typed = saveFileName(caption, fileName, filter, &chosen);
    if (chosenFilter)
        *chosenFilter = chosen;
    // Empty means cancelled, so writtenFile is not called; otherwise a typed "report" under a CSV
    // filter might come back as the name writtenFile builds, such as "report.csv".
    return typed.isEmpty() ? typed : writtenFile(typed, chosen);
}

void Prompter::install(Prompter *prompter)
{
    installedPrompter = prompter;
}

void Prompter::setDefault(Prompter *prompter)
{
    defaultPrompter = prompter;
}

bool ConsolePrompter::ask(const QString &title, const QString &text)
{
    printBox(title, text);
    // Answering No makes callers take the branch that changes nothing.
    return false;
}

void ConsolePrompter::notice(const QString &title, const QString &text)
{
    printBox(title, text);
}

void ConsolePrompter::failure(const QString &text)
{
    failureWithDetail(text, {});
}

void ConsolePrompter::failureWithDetail(const QString &text, const QString &detail)
{
    printBox(QCoreApplication::applicationName(),
             detail.isEmpty() ? text : text + QLatin1Char('\n') + detail);
}

QString ConsolePrompter::openFileName(const QString &, const QString &, const QString &)
{
    return {};
}

QString ConsolePrompter::saveFileName(const QString &, const QString &, const QString &, QString *)
{
    return {};
}

QString ConsolePrompter::folderName(const QString &, const QString &)
{
    return {};
}

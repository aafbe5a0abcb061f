/*
 * Plays the prompter for tests. Every box or dialog is appended to shown before any answer is
 * given. Questions and file dialogs draw from two separate queues, filled by answer and
 * answerPath. The destructor uninstalls only if this object is still the installed one, so a
 * prompter installed over it stays in place.
 */
#include "scriptedprompter.h"

#include <QCoreApplication>

ScriptedPrompter::ScriptedPrompter()
{
    Prompter::install(this);
}

ScriptedPrompter::~ScriptedPrompter()
{
    if (&Prompter::instance() == this)
        Prompter::install(nullptr);
}

void ScriptedPrompter::answer(bool yes)
{
    m_answers.append(yes);
}

void ScriptedPrompter::answerPath(const QString &path, const QString &chosenFilter)
{
    m_paths.append({path, chosenFilter});
}

QStringList ScriptedPrompter::texts() const
{
    QStringList result;
    for (const Shown &box : shown)
        result.append(box.text);
    return result;
}

QStringList ScriptedPrompter::texts(Shown::Kind kind) const
{
    QStringList result;
    for (const Shown &box : shown) {
        if (box.kind == kind)
            result.append(box.text);
    }
    return result;
}

bool ScriptedPrompter::ask(const QString &title, const QString &text)
{
    shown.append({Shown::Question, title, text});
    // Once the queue is empty, every question returns defaultAnswer.
    return m_answers.isEmpty() ? defaultAnswer : m_answers.takeFirst();
}

bool ScriptedPrompter::askByClick(const QString &title, const QString &text,
                                  const std::function<void(const QKeyEvent *)> &keyRefused)
{
    (void)keyRefused;
    // The key callback is ignored; byClick marks the record so a test can tell this question from
    // one made by ask.
    shown.append({Shown::Question, title, text, {}, true});
    return m_answers.isEmpty() ? defaultAnswer : m_answers.takeFirst();
}

void ScriptedPrompter::notice(const QString &title, const QString &text)
{
    shown.append({Shown::Notice, title, text});
}

void ScriptedPrompter::failure(const QString &text)
{
    // A failure box has no title of its own, so the application name is recorded as its title.
    shown.append({Shown::Failure, QCoreApplication::applicationName(), text});
}

void ScriptedPrompter::failureWithDetail(const QString &text, const QString &detail)
{
    shown.append({Shown::Failure, QCoreApplication::applicationName(), text, detail});
}

QString ScriptedPrompter::openFileName(const QString &caption, const QString &folder,
                                       const QString &)
{
    // The folder is kept in the text field. openFileName, saveFileName and folderName share one
    // path queue, so answers are taken in call order across all three.
    shown.append({Shown::OpenFile, caption, folder});
    return m_paths.isEmpty() ? QString() : m_paths.takeFirst().first;
}

QString ScriptedPrompter::saveFileName(const QString &caption, const QString &fileName,
                                       const QString &, QString *chosenFilter)
{
    shown.append({Shown::SaveFile, caption, fileName});
    if (m_paths.isEmpty())
        return {};
    const auto [path, filter] = m_paths.takeFirst();
    // The filter is written only for a non-empty path, so a scripted cancel leaves the caller's
    // filter unchanged.
    if (chosenFilter && !path.isEmpty())
        *chosenFilter = filter;
    return path;
}

QString ScriptedPrompter::folderName(const QString &caption, const QString &folder)
{
    shown.append({Shown::Folder, caption, folder});
    return m_paths.isEmpty() ? QString() : m_paths.takeFirst().first;
}

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "prompter.h"

// Records every box and answers questions and dialogs from a script, so no test waits
// on a modal window. Installs itself for its lifetime.
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        enum Kind { Question, Notice, Failure, OpenFile, SaveFile, Folder } kind;
        QString title;
        QString text;
        QString detail = {}; // of a failure box
        // A question only a click answers.
        bool byClick = false;
    };

    ScriptedPrompter();
    ~ScriptedPrompter() override;

    // Answers for the next questions, in order; when none is left a question gets defaultAnswer.
    void answer(bool yes);
    bool defaultAnswer = false;
    // Answers for the next file and folder dialogs, in order; empty means cancel.
    void answerPath(const QString &path, const QString &chosenFilter = {});

    QList<Shown> shown;
    QStringList texts() const; // texts of everything shown, in order
    QStringList texts(Shown::Kind kind) const;
    void forget() { shown.clear(); }

    bool ask(const QString &title, const QString &text) override;
    bool askByClick(const QString &title, const QString &text,
                    const std::function<void(const QKeyEvent *)> &keyRefused) override;
    void notice(const QString &title, const QString &text) override;
    void failure(const QString &text) override;
    void failureWithDetail(const QString &text, const QString &detail) override;
    QString openFileName(const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &fileName, const QString &filter,
                         QString *chosenFilter) override;
    QString folderName(const QString &caption, const QString &folder) override;

private:
    QList<bool> m_answers;
    QList<QPair<QString, QString>> m_paths;
};

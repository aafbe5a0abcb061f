#pragma once

#include <QList>
#include <QString>

#include "prompter.h"

// The boxes of a run that shows no window, kept in order and shown when the run has ended,
// so that the run does without the widget application (platform plugin, fonts, style), whose
// making costs more than a whole capture. The capture run asks nothing: a question is kept to
// be shown and answered No, and file dialogs are cancelled, as in an unattended run.
class KeptNotices : public Prompter {
public:
    bool ask(const QString &title, const QString &text) override;
    void notice(const QString &title, const QString &text) override;
    void failure(const QString &text) override;
    void failureWithDetail(const QString &text, const QString &detail) override;
    QString openFileName(const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &fileName, const QString &filter,
                         QString *chosenFilter) override;
    QString folderName(const QString &caption, const QString &folder) override;

    bool isEmpty() const { return m_kept.isEmpty(); }
    // Shows every kept box through the prompter, in the order they came, and forgets them.
    void showThrough(Prompter &prompter);

private:
    struct Kept {
        bool failure = false;
        QString title;
        QString text;
        QString detail;
    };
    QList<Kept> m_kept;
};

#pragma once

#include <memory>

#include <QString>

#include "prompter.h"

// Answers every box at once instead of showing it, and writes it as one line to a file and to
// standard error: "<kind>\t<title>\t<text>", kind being question, notice or failure. Questions
// are answered No and file dialogs cancelled. For unattended runs of the capture program (tests
// start it as a process), chosen by the environment variable KESTROW_PROMPT_LOG naming the file.
class UnattendedPrompter : public Prompter {
public:
    explicit UnattendedPrompter(const QString &logPath);

    // The prompter KESTROW_PROMPT_LOG asks for, or nullptr when it is not set.
    static std::unique_ptr<UnattendedPrompter> fromEnvironment();

    bool ask(const QString &title, const QString &text) override;
    void notice(const QString &title, const QString &text) override;
    void failure(const QString &text) override;
    QString openFileName(const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &fileName, const QString &filter,
                         QString *chosenFilter) override;
    QString folderName(const QString &caption, const QString &folder) override;

private:
    void write(const char *kind, const QString &title, const QString &text);

    QString m_logPath;
};

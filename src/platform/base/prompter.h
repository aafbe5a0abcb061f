#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class QKeyEvent;

// Every question, notice, failure box and file or folder dialog goes through the prompter,
// so that tests can answer them without a modal box.
class Prompter {
public:
    // Object names of the message-box prompter's boxes. The watchdog closes failure boxes
    // and leaves questions and notices alone, so it tells them apart by these names.
    static constexpr const char *questionBoxName = "questionBox";
    static constexpr const char *noticeBoxName = "noticeBox";
    static constexpr const char *failureBoxName = "failureBox";

    virtual ~Prompter() = default;

    // A Yes/No question with the question icon; true on Yes.
    virtual bool ask(const QString &title, const QString &text) = 0;
    // The same question with a Cancel button beside Yes and No; true on Yes only. A prompter
    // without such a box asks the Yes/No question.
    virtual bool askWithCancel(const QString &title, const QString &text)
    {
        return ask(title, text);
    }
    // The Yes/No question where a barcode scanner works: only a click answers it. It has no
    // default button and no mnemonics; Enter, Space, Y, N and every other key a scanner types
    // leave it open, and each such key press goes to keyRefused, so that the caller can
    // refuse the scan it belongs to. Escape (no scanner sends it) answers No. A prompter
    // without such a box asks the Yes/No question.
    virtual bool askByClick(const QString &title, const QString &text,
                            const std::function<void(const QKeyEvent *)> &keyRefused)
    {
        (void)keyRefused;
        return ask(title, text);
    }
    // A notice with an OK button.
    virtual void notice(const QString &title, const QString &text) = 0;
    // The failure box, titled with the application title.
    virtual void failure(const QString &text) = 0;
    // The failure box with a technical detail the user can unfold. A prompter that cannot
    // show one shows the text alone.
    virtual void failureWithDetail(const QString &text, const QString &detail)
    {
        (void)detail;
        failure(text);
    }

    // File and folder dialogs; an empty result means cancelled.
    virtual QString openFileName(const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &fileName,
                                 const QString &filter, QString *chosenFilter = nullptr) = 0;
    // The file a caller writes for a name typed into the save dialog under the chosen filter,
    // where that is not the name as typed (the filter's extension added, say).
    using WrittenFile = std::function<QString(const QString &typed, const QString &filter)>;
    // The save dialog for such a caller: the question before replacing a file names the file
    // that will be written, not the name typed, and that file is returned (empty when
    // cancelled). A prompter without such a dialog passes saveFileName()'s answer through
    // writtenFile.
    virtual QString saveFileWritten(const QString &caption, const QString &fileName,
                                    const QString &filter, QString *chosenFilter,
                                    const WrittenFile &writtenFile);
    virtual QString folderName(const QString &caption, const QString &folder) = 0;

    // The prompter in use: the installed one, else the program's default.
    static Prompter &instance();
    // Installs a prompter (tests); nullptr restores the default. Not owned.
    static void install(Prompter *prompter);
    // The program's own prompter, set at start (the running programs make their message boxes
    // the default, see MessageBoxPrompter); nullptr restores the console prompter. Not owned.
    static void setDefault(Prompter *prompter);
};

// The prompter without any window: texts go to standard error, questions are answered No and
// file dialogs cancelled. The default until the program makes its own prompter the default.
class ConsolePrompter : public Prompter {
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
};

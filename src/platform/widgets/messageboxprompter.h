#pragma once

#include "prompter.h"

class QWidget;

// The prompter of the running programs: Qt message boxes and file dialogs. Questions have the
// question icon and Yes/No (Yes is the default button), notices an OK button, and the failure
// box the critical icon and QCoreApplication::applicationName() as its title, with a detail
// as the box's detailed text. Without a
// QApplication (console use) it answers as the console prompter does.
class MessageBoxPrompter : public Prompter {
public:
    // Makes the message boxes the program's default prompter; the programs call it at start.
    static void installAsDefault();
    // Parent for boxes; the active window when not set.
    static void setParentWindow(QWidget *parent);

    bool ask(const QString &title, const QString &text) override;
    bool askWithCancel(const QString &title, const QString &text) override;
    bool askByClick(const QString &title, const QString &text,
                    const std::function<void(const QKeyEvent *)> &keyRefused) override;
    void notice(const QString &title, const QString &text) override;
    void failure(const QString &text) override;
    void failureWithDetail(const QString &text, const QString &detail) override;
    QString openFileName(const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &fileName, const QString &filter,
                         QString *chosenFilter) override;
    QString saveFileWritten(const QString &caption, const QString &fileName, const QString &filter,
                            QString *chosenFilter, const WrittenFile &writtenFile) override;
    QString folderName(const QString &caption, const QString &folder) override;

private:
    ConsolePrompter m_console;
};

#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Every question, notice, failure box and file or folder dialog goes through the prompter,
// so that tests can answer them without a modal box.
class Prompter {
public:
    virtual ~Prompter() = default;

    // A Yes/No question with the question icon; true on Yes.
    virtual bool ask(const QString &title, const QString &text) = 0;
    // A notice with an OK button.
    virtual void notice(const QString &title, const QString &text) = 0;
    // The failure box, titled with the application title.
    virtual void failure(const QString &text) = 0;

    // File and folder dialogs; an empty result means cancelled.
    virtual QString openFileName(const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &fileName,
                                 const QString &filter, QString *chosenFilter = nullptr) = 0;
    virtual QString folderName(const QString &caption, const QString &folder) = 0;

    // The prompter in use: the message-box prompter unless one was installed.
    static Prompter &instance();
    // Installs a prompter (tests); nullptr restores the message-box prompter. Not owned.
    static void install(Prompter *prompter);
    // Parent for boxes; the active window when not set.
    static void setParentWindow(QWidget *parent);
};

// The prompter of the running program: Qt message boxes and file dialogs.
class MessageBoxPrompter : public Prompter {
public:
    bool ask(const QString &title, const QString &text) override;
    void notice(const QString &title, const QString &text) override;
    void failure(const QString &text) override;
    QString openFileName(const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &fileName, const QString &filter,
                         QString *chosenFilter) override;
    QString folderName(const QString &caption, const QString &folder) override;
};

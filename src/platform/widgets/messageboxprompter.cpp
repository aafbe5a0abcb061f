#include "messageboxprompter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget> parentWindow;

QWidget *boxParent()
{
    if (parentWindow)
        return parentWindow;
    return QApplication::activeWindow();
}

bool haveWidgets()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

void MessageBoxPrompter::installAsDefault()
{
    static MessageBoxPrompter messageBoxes;
    Prompter::setDefault(&messageBoxes);
}

void MessageBoxPrompter::setParentWindow(QWidget *parent)
{
    parentWindow = parent;
}

bool MessageBoxPrompter::ask(const QString &title, const QString &text)
{
    if (!haveWidgets())
        return m_console.ask(title, text);
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    boxParent());
    box.setObjectName(QLatin1String(questionBoxName));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

bool MessageBoxPrompter::askWithCancel(const QString &title, const QString &text)
{
    if (!haveWidgets())
        return m_console.ask(title, text);
    QMessageBox box(QMessageBox::Question, title, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, boxParent());
    box.setObjectName(QLatin1String(questionBoxName));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void MessageBoxPrompter::notice(const QString &title, const QString &text)
{
    if (!haveWidgets()) {
        m_console.notice(title, text);
        return;
    }
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, boxParent());
    box.setObjectName(QLatin1String(noticeBoxName));
    box.exec();
}

void MessageBoxPrompter::failure(const QString &text)
{
    failureWithDetail(text, {});
}

void MessageBoxPrompter::failureWithDetail(const QString &text, const QString &detail)
{
    if (!haveWidgets()) {
        m_console.failureWithDetail(text, detail);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), text,
                    QMessageBox::Ok, boxParent());
    box.setObjectName(QLatin1String(failureBoxName));
    box.setDetailedText(detail);
    box.exec();
}

QString MessageBoxPrompter::openFileName(const QString &caption, const QString &folder,
                                         const QString &filter)
{
    if (!haveWidgets())
        return {};
    return QFileDialog::getOpenFileName(boxParent(), caption, folder, filter);
}

QString MessageBoxPrompter::saveFileName(const QString &caption, const QString &fileName,
                                         const QString &filter, QString *chosenFilter)
{
    if (!haveWidgets())
        return {};
    return QFileDialog::getSaveFileName(boxParent(), caption, fileName, filter, chosenFilter);
}

QString MessageBoxPrompter::folderName(const QString &caption, const QString &folder)
{
    if (!haveWidgets())
        return {};
    return QFileDialog::getExistingDirectory(boxParent(), caption, folder);
}

#include "messageboxprompter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTreeView>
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

// The file dialog's list in the program's locale: its own model writes dates and sizes in the
// system's, which may be English whatever the program speaks.
class FileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case 1:
            return files->isDir(source) ? QString()
                                        : QLocale().formattedDataSize(files->size(source));
        case 3:
            return files->lastModified(source).toString(QStringLiteral("yyyy-MM-dd H:mm"));
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

// Qt's own dialog on every desktop, so that it speaks the program's Chinese (a desktop's
// dialog follows the system's language), with columns as wide as what they show.
QString runFileDialog(QFileDialog &dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new FileColumns(&dialog));
    dialog.setViewMode(QFileDialog::Detail);
    if (auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    dialog.resize(dialog.sizeHint().expandedTo(QSize(760, 460)));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

// A file name given with the folder it is in: the dialog opens in that folder on that name.
void startAt(QFileDialog &dialog, const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    const QFileInfo info(fileName);
    if (info.isDir()) {
        dialog.setDirectory(info.absoluteFilePath());
        return;
    }
    dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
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
    QFileDialog dialog(boxParent(), caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    startAt(dialog, folder);
    return runFileDialog(dialog);
}

QString MessageBoxPrompter::saveFileName(const QString &caption, const QString &fileName,
                                         const QString &filter, QString *chosenFilter)
{
    if (!haveWidgets())
        return {};
    QFileDialog dialog(boxParent(), caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    startAt(dialog, fileName);
    if (chosenFilter && !chosenFilter->isEmpty())
        dialog.selectNameFilter(*chosenFilter);
    const QString chosen = runFileDialog(dialog);
    if (chosenFilter && !chosen.isEmpty())
        *chosenFilter = dialog.selectedNameFilter();
    return chosen;
}

QString MessageBoxPrompter::folderName(const QString &caption, const QString &folder)
{
    if (!haveWidgets())
        return {};
    QFileDialog dialog(boxParent(), caption, QString());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    startAt(dialog, folder);
    return runFileDialog(dialog);
}

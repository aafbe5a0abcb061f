#include "messageboxprompter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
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

// A save dialog whose caller writes another file than the name typed: the question before
// replacing a file is asked about the file that will be written. Qt's own question would name
// the typed one, which may not be touched at all, and let the written one be replaced unasked.
class WrittenFileDialog : public QFileDialog {
public:
    WrittenFileDialog(QWidget *parent, const QString &caption, const QString &filter,
                      const Prompter::WrittenFile &writtenFile)
        : QFileDialog(parent, caption, QString(), filter), m_writtenFile(writtenFile)
    {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        setOption(QFileDialog::DontConfirmOverwrite);
    }

    // The file written for what the dialog holds now.
    QString writtenFile() const
    {
        const QString typed = selectedFiles().value(0);
        return typed.isEmpty() ? typed : m_writtenFile(typed, selectedNameFilter());
    }

    void accept() override
    {
        // A folder typed is opened by the dialog itself, which then stays.
        const QStringList typed = selectedFiles();
        if (typed.size() == 1 && !QFileInfo(typed.first()).isDir()) {
            const QFileInfo written(writtenFile());
            if (written.exists() && !written.isDir() && !replaceAllowed(written))
                return;
        }
        QFileDialog::accept();
    }

private:
    bool replaceAllowed(const QFileInfo &written)
    {
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        QStringLiteral("“%1”已经存在。\n要替换它吗？").arg(written.fileName()),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setObjectName(QLatin1String(Prompter::questionBoxName));
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

    Prompter::WrittenFile m_writtenFile;
};

// Keeps a box's keys from its buttons: a barcode scanner types letters, digits and Enter, which
// a box takes as mnemonics, its default button or the focused button. Escape passes (it answers
// No). Accepting the shortcut check keeps the keys from every shortcut as well.
class ScannerProofKeys : public QObject {
public:
    explicit ScannerProofKeys(const std::function<void(const QKeyEvent *)> &refused)
        : m_refused(refused)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
            type != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)
            return false;
        event->accept();
        if (type == QEvent::KeyPress && m_refused)
            m_refused(key);
        return true;
    }

private:
    std::function<void(const QKeyEvent *)> m_refused;
};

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

bool MessageBoxPrompter::askByClick(const QString &title, const QString &text,
                                    const std::function<void(const QKeyEvent *)> &keyRefused)
{
    if (!haveWidgets())
        return m_console.ask(title, text);
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    boxParent());
    box.setObjectName(QLatin1String(questionBoxName));
    box.setInformativeText(
        QStringLiteral("请用鼠标点击“是”或“否”回答。扫描枪和回车键不会回答这个问题。"));
    // No button is the default, none takes the focus, none has a mnemonic.
    static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)|&"));
    for (QAbstractButton *button : box.buttons()) {
        button->setText(button->text().remove(mnemonic).trimmed());
        button->setFocusPolicy(Qt::NoFocus);
        if (auto *push = qobject_cast<QPushButton *>(button)) {
            push->setAutoDefault(false);
            push->setDefault(false);
        }
    }
    ScannerProofKeys keys(keyRefused);
    box.installEventFilter(&keys);
    for (QWidget *child : box.findChildren<QWidget *>())
        child->installEventFilter(&keys);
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

QString MessageBoxPrompter::saveFileWritten(const QString &caption, const QString &fileName,
                                            const QString &filter, QString *chosenFilter,
                                            const WrittenFile &writtenFile)
{
    if (!haveWidgets())
        return {};
    WrittenFileDialog dialog(boxParent(), caption, filter, writtenFile);
    startAt(dialog, fileName);
    if (chosenFilter && !chosenFilter->isEmpty())
        dialog.selectNameFilter(*chosenFilter);
    if (runFileDialog(dialog).isEmpty())
        return {};
    if (chosenFilter)
        *chosenFilter = dialog.selectedNameFilter();
    return dialog.writtenFile();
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

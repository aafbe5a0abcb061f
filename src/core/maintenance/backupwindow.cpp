/*
 * A fixed-size dialog that backs up the order data, either to BackupService's default folder or to
 * a folder the user types or picks. The two radio buttons switch the folder box and its "..."
 * button on and off. The event filter shows "..." only while the box or the button has the focus.
 * The backup runs as a JobService job, so the dialog keeps painting. The job's end callback
 * enables the buttons again and has the service finish, and on Done the dialog accepts. While a
 * job runs for the dialog, reject does nothing.
 */
#include "backupwindow.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "backupservice.h"
#include "controltable.h"
#include "handlerguard.h"
#include "jobservice.h"
#include "programtitles.h"
#include "prompter.h"

namespace {

// Initialised with the file's statics; used as the title of the notice that reports the backup's
// result.
const QString messageTitle = ProgramTitle::mainProgram();
const JobType backupJob{
    QStringLiteral("backup"),
    QStringLiteral("备份"),
    {JobLook::Window::Wait, QStringLiteral("请稍候"), QStringLiteral("正在备份数据…")}};

using Control = BackupWindow::Control;
// Each row ties a Control to its object name, its caption and, for clickable ones, its handler;
// the make and connect helpers look controls up in this table.
const ControlInfo<BackupWindow, Control> controls[] = {
    {Control::DefaultFolder, "RadioButton1", "备份到系统默认路径",
     &BackupWindow::chooseDefaultFolder},
    {Control::OwnFolder, "RadioButton2", "备份到指定路径", &BackupWindow::chooseOwnFolder},
    {Control::Folder, "Edit1", "路径:"},
    {Control::Browse, "BitBtn4", "...", &BackupWindow::browseFolder},
    {Control::BackUp, "spSkinButton12", "备份", &BackupWindow::backUp},
    {Control::Back, "spSkinButton1", "返回", &BackupWindow::back},
};

// The click is wired to the row's handler, so the two choices call chooseDefaultFolder and
// chooseOwnFolder.
QRadioButton *makeChoice(Control control, BackupWindow *window)
{
    auto *choice = makeCaptioned<QRadioButton>(controls, control, window);
    connectClick(controls, control, choice, window);
    return choice;
}

} // namespace

BackupWindow::BackupWindow(OrderDataModule &dataModule, Opened opened, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_dataModule(dataModule), m_opened(opened)
{
    setObjectName(QStringLiteral("Formxtbf"));
    setWindowTitle(QStringLiteral("系统备份"));

    // The dialog starts on the default folder: the box and "..." are disabled and "..." hidden
    // until chooseOwnFolder.
    m_defaultFolder = makeChoice(Control::DefaultFolder, this);
    m_defaultFolder->setChecked(true);
    m_ownFolder = makeChoice(Control::OwnFolder, this);

    m_folder = named(controls, Control::Folder, new QLineEdit(this));
    m_folder->setEnabled(false);
    // The dialog sees the box's focus events in eventFilter, which shows and hides "...".
    m_folder->installEventFilter(this);
    m_browse = makeButton(controls, Control::Browse, this);
    m_browse->setFixedWidth(44);
    m_browse->setEnabled(false);
    m_browse->hide();

    auto *backup = m_backup = makeButton(controls, Control::BackUp, this);
    auto *back = m_back = makeButton(controls, Control::Back, this);

    auto *group = new QGroupBox(this);
    auto *choices = new QVBoxLayout(group);
    choices->addWidget(m_defaultFolder);
    choices->addWidget(m_ownFolder);
    auto *folder = new QHBoxLayout;
    folder->addWidget(new QLabel(controlCaption(controls, Control::Folder), this));
    folder->addWidget(m_folder, 1);
    folder->addWidget(m_browse);
    choices->addLayout(folder);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(backup);
    buttons->addWidget(back);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // The width is fixed at 420 and the height at what the layout asks for, so the dialog cannot
    // be resized.
    setFixedSize(420, sizeHint().height());
}

void BackupWindow::showAtExit(OrderDataModule &dataModule, QWidget *parent)
{
    BackupWindow window(dataModule, Opened::AtExit, parent);
    window.exec();
}

void BackupWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show that the program asks for refills the folder box, not one the window system
    // sends. guarded catches an error from BackupService there.
    if (!event->spontaneous())
        guarded([this] { showDefaultFolder(); });
}

bool BackupWindow::eventFilter(QObject *watched, QEvent *event)
{
    // "..." is there while the folder box has the focus, and while it has the focus itself.
    if (watched == m_folder && m_folder->isEnabled()) {
        // The check against focusWidget keeps "..." shown when the focus moves from the box to it.
        // Nothing happens while the box is disabled, so with the default choice "..." stays
        // hidden.
        if (event->type() == QEvent::FocusIn)
            m_browse->show();
        else if (event->type() == QEvent::FocusOut && QApplication::focusWidget() != m_browse)
            m_browse->hide();
    }
    return QDialog::eventFilter(watched, event);
}

void BackupWindow::showDefaultFolder()
{
    m_folder->setText(QDir::toNativeSeparators(BackupService::defaultFolder()));
}

void BackupWindow::chooseDefaultFolder()
{
    m_defaultFolder->setChecked(true);
    m_folder->setText(QDir::toNativeSeparators(BackupService::defaultFolder()));
    m_folder->setEnabled(false);
    m_browse->setEnabled(false);
    m_browse->hide();
}

void BackupWindow::chooseOwnFolder()
{
    m_ownFolder->setChecked(true);
    m_folder->setEnabled(true);
    m_browse->setEnabled(true);
    m_browse->show();
    // Giving the box the focus sends FocusIn through the filter, which keeps "..." shown.
    m_folder->setFocus();
}

void BackupWindow::browseFolder()
{
    // The chooser stays until it gives a folder that can take the backup, or is cancelled.
    QString start = m_folder->text();
    for (;;) {
        const QString folder = Prompter::instance().folderName(QStringLiteral("确定路径"), start);
        // An empty name ends the loop and leaves the box unchanged.
        if (folder.isEmpty())
            return;
        switch (BackupService::checkFolder(folder)) {
        case BackupService::FolderCheck::Ok:
            // cleanPath drops redundant separators, dots and a trailing separator before the
            // native form is shown: C:/data/./backup/ becomes C:\data\backup.
            m_folder->setText(QDir::toNativeSeparators(QDir::cleanPath(folder)));
            return;
        case BackupService::FolderCheck::DatabaseFolder:
            Prompter::instance().notice(
                QStringLiteral("提示"),
                QStringLiteral("不能和系统在用的数据库路径相同，请重新选择!"));
            break;
        case BackupService::FolderCheck::NotWritable:
            Prompter::instance().notice(QStringLiteral("Vesmar软件提示"),
                                        QStringLiteral("文件夹不可写，不能保存备份，请重新选择!"));
            break;
        }
        // The next chooser opens on the refused folder instead of the box's text.
        start = folder;
    }
}

void BackupWindow::backUp()
{
    // With the default choice, the box's text is ignored whatever it holds. Otherwise the text is
    // used as typed, with surrounding spaces trimmed.
    const QString target =
        m_defaultFolder->isChecked() ? BackupService::defaultFolder() : m_folder->text().trimmed();
    // The window goes on painting while the backup runs, a job of the program: a second start
    // is refused and the window stays until the backup has ended.
    JobService &jobs = JobService::instance();
    // When the job is refused, backUp returns before touching the buttons, the cursor or the
    // database.
    if (jobs.refuse(backupJob))
        return;
    // Shared with the end callback, which calls finish after the work. prepare runs here, before
    // the work starts.
    auto service = std::make_shared<BackupService>(&m_dataModule);
    // Decided before the work starts and handed to finish when the job ends.
    const bool reconnect = programGoesOn();
    m_backup->setEnabled(false);
    m_back->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    service->prepare();
    // The pointer becomes null if the dialog is destroyed before the job ends. The callback then
    // skips the buttons and accept, but it still restores the cursor and finishes the service.
    const QPointer<BackupWindow> window(this);
    jobs.run<BackupService::Result>(
        backupJob, this, [target](const JobContext &) { return BackupService::take(target); },
        [window, service, reconnect](JobResult<BackupService::Result> &result) {
            QApplication::restoreOverrideCursor();
            if (window) {
                window->m_backup->setEnabled(true);
                window->m_back->setEnabled(true);
            }
            service->finish(reconnect); // throws when the database cannot be opened again
            // A failed job shows no notice here and leaves the dialog open, with its buttons
            // enabled again.
            if (!result.succeeded())
                return;
            Prompter::instance().notice(messageTitle, result->message);
            // Only Done closes the dialog. Any other outcome shows its message and leaves the
            // dialog open for another try.
            if (window && result->outcome == BackupService::Outcome::Done)
                window->accept();
        });
}

void BackupWindow::back()
{
    reject();
}

void BackupWindow::reject()
{
    // Escape and 返回 both end up here, so neither one closes the dialog while its backup job runs.
    if (!JobService::instance().runsFor(this))
        QDialog::reject();
}

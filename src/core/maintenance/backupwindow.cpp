#include "formxtbf.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "backupservice.h"
#include "handlerguard.h"
#include "programtitles.h"
#include "prompter.h"

namespace {

const QString messageTitle = ProgramTitle::mainProgram();

} // namespace

TFormxtbf::TFormxtbf(Tdbhouse &dbhouse, Opened opened, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_dbhouse(dbhouse), m_opened(opened)
{
    setObjectName(QStringLiteral("Formxtbf"));
    setWindowTitle(QStringLiteral("系统备份"));

    m_radioButton1 = new QRadioButton(QStringLiteral("备份到系统默认路径"), this);
    m_radioButton1->setObjectName(QStringLiteral("RadioButton1"));
    m_radioButton1->setChecked(true);
    m_radioButton2 = new QRadioButton(QStringLiteral("备份到指定路径"), this);
    m_radioButton2->setObjectName(QStringLiteral("RadioButton2"));

    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setEnabled(false);
    m_edit1->installEventFilter(this);
    m_bitBtn4 = new QPushButton(QStringLiteral("..."), this);
    m_bitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    m_bitBtn4->setAutoDefault(false);
    m_bitBtn4->setFixedWidth(44);
    m_bitBtn4->setEnabled(false);
    m_bitBtn4->hide();

    auto *backup = m_backup = new QPushButton(QStringLiteral("备份"), this);
    backup->setObjectName(QStringLiteral("spSkinButton12"));
    backup->setAutoDefault(false);
    auto *back = m_back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("spSkinButton1"));
    back->setAutoDefault(false);

    auto *group = new QGroupBox(this);
    auto *choices = new QVBoxLayout(group);
    choices->addWidget(m_radioButton1);
    choices->addWidget(m_radioButton2);
    auto *folder = new QHBoxLayout;
    folder->addWidget(new QLabel(QStringLiteral("路径:"), this));
    folder->addWidget(m_edit1, 1);
    folder->addWidget(m_bitBtn4);
    choices->addLayout(folder);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(backup);
    buttons->addWidget(back);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setFixedSize(420, sizeHint().height());

    connectGuarded(m_radioButton1, &QRadioButton::clicked, this, &TFormxtbf::RadioButton1Click);
    connectGuarded(m_radioButton2, &QRadioButton::clicked, this, &TFormxtbf::RadioButton2Click);
    connectGuarded(m_bitBtn4, &QPushButton::clicked, this, &TFormxtbf::BitBtn4Click);
    connectGuarded(backup, &QPushButton::clicked, this, &TFormxtbf::spSkinButton12Click);
    connectGuarded(back, &QPushButton::clicked, this, &TFormxtbf::spSkinButton1Click);
}

void TFormxtbf::showAtExit(Tdbhouse &dbhouse, QWidget *parent)
{
    TFormxtbf window(dbhouse, Opened::AtExit, parent);
    window.exec();
}

void TFormxtbf::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

bool TFormxtbf::eventFilter(QObject *watched, QEvent *event)
{
    // "..." is there while the folder box has the focus, and while it has the focus itself.
    if (watched == m_edit1 && m_edit1->isEnabled()) {
        if (event->type() == QEvent::FocusIn)
            m_bitBtn4->show();
        else if (event->type() == QEvent::FocusOut && QApplication::focusWidget() != m_bitBtn4)
            m_bitBtn4->hide();
    }
    return QDialog::eventFilter(watched, event);
}

void TFormxtbf::FormShow()
{
    m_edit1->setText(QDir::toNativeSeparators(BackupService::defaultFolder()));
}

void TFormxtbf::RadioButton1Click()
{
    m_radioButton1->setChecked(true);
    m_edit1->setText(QDir::toNativeSeparators(BackupService::defaultFolder()));
    m_edit1->setEnabled(false);
    m_bitBtn4->setEnabled(false);
    m_bitBtn4->hide();
}

void TFormxtbf::RadioButton2Click()
{
    m_radioButton2->setChecked(true);
    m_edit1->setEnabled(true);
    m_bitBtn4->setEnabled(true);
    m_bitBtn4->show();
    m_edit1->setFocus();
}

void TFormxtbf::BitBtn4Click()
{
    // The chooser stays until it gives a folder that can take the backup, or is cancelled.
    QString start = m_edit1->text();
    for (;;) {
        const QString folder = Prompter::instance().folderName(QStringLiteral("确定路径"), start);
        if (folder.isEmpty())
            return;
        switch (BackupService::checkFolder(folder)) {
        case BackupService::FolderCheck::Ok:
            m_edit1->setText(QDir::toNativeSeparators(QDir::cleanPath(folder)));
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
        start = folder;
    }
}

void TFormxtbf::spSkinButton12Click()
{
    const QString target =
        m_radioButton1->isChecked() ? BackupService::defaultFolder() : m_edit1->text().trimmed();
    // The window goes on painting while the backup runs: a second start is refused and the
    // window stays until the backup has ended.
    if (m_backingUp) {
        Prompter::instance().notice(messageTitle, QStringLiteral("备份正在进行，请稍候。"));
        return;
    }
    m_backingUp = true;
    m_backup->setEnabled(false);
    m_back->setEnabled(false);
    const auto ended = [this] {
        m_backingUp = false;
        m_backup->setEnabled(true);
        m_back->setEnabled(true);
        QApplication::restoreOverrideCursor();
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BackupService::Result result;
    try {
        result = BackupService(&m_dbhouse).backup(target, programGoesOn());
    } catch (...) {
        ended();
        throw;
    }
    ended();
    Prompter::instance().notice(messageTitle, result.message);
    if (result.outcome == BackupService::Outcome::Done)
        accept();
}

void TFormxtbf::spSkinButton1Click()
{
    reject();
}

void TFormxtbf::reject()
{
    if (!m_backingUp)
        QDialog::reject();
}

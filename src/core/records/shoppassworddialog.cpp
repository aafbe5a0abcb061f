/*
 * Builds the window that sets one sender record's marketplace password: a read-only shop box, a
 * masked password box, a masked confirmation box, and OK and Cancel buttons. setShop chooses the
 * record before the window is shown. savePassword passes the kept iid and both typed texts to
 * SenderStore::setPassword and reports the verdict. Whenever the dialog finishes, whether by
 * accept or reject, both password boxes are emptied.
 */
#include "shoppassworddialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controltable.h"
#include "explainederror.h"
#include "handlerguard.h"
#include "programtitles.h"
#include "prompter.h"

namespace {

const QString messageTitle = ProgramTitle::mainProgram();

using Control = ShopPasswordDialog::Control;
const ControlInfo<ShopPasswordDialog, Control> controls[] = {
    {Control::Shop, "Edit1"},
    {Control::Password, "Edit2"},
    {Control::Confirmation, "Edit3"},
    {Control::Save, "BitBtn1", "确定", &ShopPasswordDialog::savePassword},
    {Control::Cancel, "BitBtn2", "取消", &ShopPasswordDialog::cancel},
};

// Both password boxes are made here, so their names come from the table and they share the masked
// echo mode.
QLineEdit *passwordBox(QWidget *parent, Control control)
{
    auto *edit = named(controls, control, new QLineEdit(parent));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

ShopPasswordDialog::ShopPasswordDialog(OrderDataModule &dataModule, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_store(dataModule)
{
    setObjectName(QStringLiteral("Formmmxg"));
    setWindowTitle(QStringLiteral("设置卖家淘宝店密码"));

    m_shop = named(controls, Control::Shop, new QLineEdit(this));
    // The shop box is for display only; NoFocus keeps it out of the Tab chain and out of Enter's
    // path.
    m_shop->setReadOnly(true);
    m_shop->setFocusPolicy(Qt::NoFocus);
    m_password = passwordBox(this, Control::Password);
    m_confirmation = passwordBox(this, Control::Confirmation);
    // Enter in the password box moves focus to the confirmation box, and Enter in the confirmation
    // box saves just as the OK button does.
    connect(m_password, &QLineEdit::returnPressed, m_confirmation,
            [this] { m_confirmation->setFocus(); });
    connectGuarded(m_confirmation, &QLineEdit::returnPressed, this,
                   &ShopPasswordDialog::savePassword);

    auto *ok = makeButton(controls, Control::Save, this);
    auto *cancel = makeButton(controls, Control::Cancel, this);

    auto *boxes = new QFormLayout;
    boxes->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    boxes->addRow(QStringLiteral("店名："), m_shop);
    boxes->addRow(QStringLiteral("密码："), m_password);
    boxes->addRow(QStringLiteral("确认密码："), m_confirmation);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    // The width is fixed at 340, and the height follows the three-row form plus the button row.
    setFixedSize(340, sizeHint().height());

    // Typed passwords do not outlive the window's showing.
    connect(this, &QDialog::finished, this, [this] { clearPasswords(); });
}

// Only stores the values, without checking them; the iid given here is the one the next save
// updates.
void ShopPasswordDialog::setShop(const QString &shop, qint64 iid)
{
    m_shop->setText(shop);
    m_iid = iid;
}

void ShopPasswordDialog::clearPasswords()
{
    m_password->clear();
    m_confirmation->clear();
}

// The store decides whether the password is empty or does not match its confirmation; this window
// only turns each verdict into a message. Empty and Mismatch both put focus back on the first
// password box and keep the typed text until the dialog finishes.
void ShopPasswordDialog::savePassword()
{
    const SenderStore::PasswordResult result =
        explainFailure(QStringLiteral("密码没有保存。"), [this] {
            return m_store.setPassword(m_iid, m_password->text(), m_confirmation->text());
        });
    switch (result) {
    case SenderStore::PasswordResult::Empty:
        Prompter::instance().notice(messageTitle, QStringLiteral("密码不能为空！"));
        m_password->setFocus();
        return;
    case SenderStore::PasswordResult::Mismatch:
        Prompter::instance().notice(messageTitle, QStringLiteral("密码和确认密码不相同！"));
        m_password->setFocus();
        return;
    case SenderStore::PasswordResult::Saved:
        break;
    }
    // accept emits finished, which clears both password boxes after the success notice.
    Prompter::instance().notice(messageTitle, QStringLiteral("密码设置成功！"));
    accept();
}

void ShopPasswordDialog::cancel()
{
    reject();
}

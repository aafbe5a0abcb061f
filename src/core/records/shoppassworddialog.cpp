#include "formmmxg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "explainederror.h"
#include "handlerguard.h"
#include "programtitles.h"
#include "prompter.h"

namespace {

const QString messageTitle = ProgramTitle::mainProgram();

QLineEdit *passwordBox(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

TFormmmxg::TFormmmxg(Tdbhouse &dbhouse, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_store(dbhouse)
{
    setObjectName(QStringLiteral("Formmmxg"));
    setWindowTitle(QStringLiteral("设置卖家淘宝店密码"));

    m_shop = new QLineEdit(this);
    m_shop->setObjectName(QStringLiteral("Edit1"));
    m_shop->setReadOnly(true);
    m_shop->setFocusPolicy(Qt::NoFocus);
    m_password = passwordBox(this, "Edit2");
    m_confirmation = passwordBox(this, "Edit3");
    connect(m_password, &QLineEdit::returnPressed, m_confirmation,
            [this] { m_confirmation->setFocus(); });
    connectGuarded(m_confirmation, &QLineEdit::returnPressed, this, &TFormmmxg::BitBtn1Click);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);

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
    setFixedSize(340, sizeHint().height());

    connectGuarded(ok, &QPushButton::clicked, this, &TFormmmxg::BitBtn1Click);
    connectGuarded(cancel, &QPushButton::clicked, this, &TFormmmxg::BitBtn2Click);
    // Typed passwords do not outlive the window's showing.
    connect(this, &QDialog::finished, this, [this] { clearPasswords(); });
}

void TFormmmxg::setShop(const QString &shop, qint64 iid)
{
    m_shop->setText(shop);
    m_iid = iid;
}

void TFormmmxg::clearPasswords()
{
    m_password->clear();
    m_confirmation->clear();
}

void TFormmmxg::BitBtn1Click()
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
    Prompter::instance().notice(messageTitle, QStringLiteral("密码设置成功！"));
    accept();
}

void TFormmmxg::BitBtn2Click()
{
    reject();
}

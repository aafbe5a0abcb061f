#include "formcjys.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "handlerguard.h"
#include "programtitles.h"
#include "prompter.h"

namespace {

const QString messageTitle = ProgramTitle::mainProgram();

QLabel *boldBlueLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QStringLiteral("font-weight: bold; color: blue;"));
    return label;
}

} // namespace

TFormcjys::TFormcjys(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Formcjys"));
    setWindowTitle(QStringLiteral("Formcjys"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    resize(395, 178);

    m_edit1 = new QLineEdit(QStringLiteral("30"), this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setMaximumWidth(60);
    m_edit1->installEventFilter(this);

    auto *set = new QPushButton(QStringLiteral("设置"), this);
    set->setObjectName(QStringLiteral("BitBtn1"));
    auto *noLimit = new QPushButton(QStringLiteral("不设置"), this);
    noLimit->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *button : {set, noLimit})
        button->setAutoDefault(false);
    connectGuarded(set, &QPushButton::clicked, this, &TFormcjys::BitBtn1Click);
    connectGuarded(noLimit, &QPushButton::clicked, this, &TFormcjys::BitBtn2Click);

    auto *pageRow = new QHBoxLayout;
    pageRow->addWidget(boldBlueLabel(QStringLiteral("第"), "Label2", this));
    pageRow->addWidget(m_edit1);
    pageRow->addWidget(boldBlueLabel(QStringLiteral("页停止采集"), "Label3", this));
    pageRow->addStretch();
    pageRow->addWidget(set);
    pageRow->addWidget(noLimit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        boldBlueLabel(QStringLiteral("系统检测到您需要采集的订单页数多，建议您设置采集到如下："),
                      "Label1", this));
    layout->addLayout(pageRow);
    layout->addWidget(
        boldBlueLabel(QStringLiteral("提示：点“不设置”按钮为采集全部订单！！！"), "Label4", this));
    m_edit1->setFocus();
}

std::optional<qint32> TFormcjys::ask(QWidget *owner)
{
    TFormcjys dialog(owner);
    dialog.exec();
    return dialog.limit();
}

void TFormcjys::BitBtn1Click()
{
    const QString text = m_edit1->text();
    if (text.isEmpty()) {
        Prompter::instance().notice(messageTitle, QStringLiteral("第几页不能为空！"));
        m_edit1->setFocus();
        throw SilentAbort();
    }
    bool ok = false;
    const qint32 limit = text.toInt(&ok);
    // Only a pasted text can be no page number, or one past the 32-bit range.
    if (!ok || limit < 0) {
        Prompter::instance().notice(messageTitle, QStringLiteral("请输入正确的页数！"));
        m_edit1->setFocus();
        throw SilentAbort();
    }
    m_limit = limit;
    accept();
}

void TFormcjys::BitBtn2Click()
{
    m_limit = 0;
}

bool TFormcjys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit1 || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // Typed characters: digits and backspace only. Keys without text (arrows, Delete) pass.
    const QString text = static_cast<QKeyEvent *>(event)->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QChar(8))
        return false;
    QApplication::beep();
    return true;
}

/*
 * Builds the page-limit dialog from its control table and turns the user's answer into an optional
 * page limit. ask runs the dialog modally and returns m_limit. setLimit stores a typed
 * non-negative number and accepts, while setNoLimit stores 0 and leaves the dialog open. Closing
 * the window keeps whatever was stored last, or nothing. Invalid input is reported, and setLimit
 * then throws SilentAbort before accepting, so the dialog stays open.
 */
#include "pagelimitdialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controltable.h"
#include "handlerguard.h"
#include "helpers.h"
#include "programtitles.h"
#include "prompter.h"

namespace {

const QString messageTitle = ProgramTitle::mainProgram();

using Control = PageLimitDialog::Control;
// The Page row's caption "30" doubles as the box's starting text.
const ControlInfo<PageLimitDialog, Control> controls[] = {
    {Control::Proposal, "Label1", "系统检测到您需要采集的订单页数多，建议您设置采集到如下："},
    {Control::Before, "Label2", "第"},
    {Control::Page, "Edit1", "30"},
    {Control::After, "Label3", "页停止采集"},
    {Control::Hint, "Label4", "提示：点“不设置”按钮为采集全部订单！！！"},
    {Control::SetLimit, "BitBtn1", "设置", &PageLimitDialog::setLimit},
    {Control::NoLimit, "BitBtn2", "不设置", &PageLimitDialog::setNoLimit},
};

// The three caption labels and the hint share this bold blue style.
QLabel *boldBlueLabel(Control control, QWidget *parent)
{
    auto *label = makeCaptioned<QLabel>(controls, control, parent);
    label->setStyleSheet(QStringLiteral("font-weight: bold; color: blue;"));
    return label;
}

} // namespace

PageLimitDialog::PageLimitDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Formcjys"));
    setWindowTitle(QStringLiteral("Formcjys"));
    // CustomizeWindowHint drops the default decorations, so the title bar keeps only the close
    // button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    resize(395, 178);

    // The box starts with the proposed limit.
    m_page = named(controls, Control::Page,
                   new QLineEdit(controlCaption(controls, Control::Page), this));
    m_page->setMaximumWidth(60);
    // Key presses on the box pass through the dialog's eventFilter.
    m_page->installEventFilter(this);

    auto *set = makeButton(controls, Control::SetLimit, this);
    auto *noLimit = makeButton(controls, Control::NoLimit, this);

    auto *pageRow = new QHBoxLayout;
    pageRow->addWidget(boldBlueLabel(Control::Before, this));
    pageRow->addWidget(m_page);
    pageRow->addWidget(boldBlueLabel(Control::After, this));
    pageRow->addStretch();
    pageRow->addWidget(set);
    pageRow->addWidget(noLimit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(boldBlueLabel(Control::Proposal, this));
    layout->addLayout(pageRow);
    layout->addWidget(boldBlueLabel(Control::Hint, this));
    m_page->setFocus();
}

std::optional<qint32> PageLimitDialog::ask(QWidget *owner)
{
    // The dialog lives on the stack and is freed when ask returns.
    PageLimitDialog dialog(owner);
    dialog.exec();
    // Example: pressing 不设置 and then closing gives 0; pressing 设置 with 12 gives 12; closing at
    // once gives nothing.
    return dialog.limit();
}

void PageLimitDialog::setLimit()
{
    const QString text = m_page->text();
    if (text.isEmpty()) {
        Prompter::instance().notice(messageTitle, QStringLiteral("第几页不能为空！"));
        m_page->setFocus();
        // The throw leaves m_limit unchanged and the dialog open for another try.
        throw SilentAbort();
    }
    bool ok = false;
    // Example: the starting text "30" gives 30.
    const qint32 limit = text.toInt(&ok);
    // Only a pasted text can be no page number, or one past the 32-bit range.
    if (!ok || limit < 0) {
        Prompter::instance().notice(messageTitle, QStringLiteral("请输入正确的页数！"));
        m_page->setFocus();
        throw SilentAbort();
    }
    m_limit = limit;
    accept();
}

void PageLimitDialog::setNoLimit()
{
    // A later valid setLimit replaces this 0 and closes the dialog.
    m_limit = 0;
}

bool PageLimitDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_page || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // A true result from DropsNonDigitKey keeps the key out of the page box.
    return DropsNonDigitKey(static_cast<QKeyEvent *>(event), EnterKey::Dropped);
}

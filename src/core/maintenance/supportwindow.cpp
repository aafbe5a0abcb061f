/*
 * Builds the support dialog: an intro text, two buttons and two link labels, each opening a
 * marketplace home page through openPage. openPage passes the address to ShellOpen and shows a
 * notice with the address when the call returns nonzero. The layout's fixed size constraint sizes
 * the dialog to its contents.
 */
#include "supportwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controltable.h"
#include "handlerguard.h"
#include "marketplace.h"
#include "programtitles.h"
#include "prompter.h"
#include "shell.h"

namespace {

using Control = SupportWindow::Control;
// The link labels take only object names from this table; they have no caption and no handler.
const ControlInfo<SupportWindow, Control> controls[] = {
    {Control::TaobaoButton, "spSkinButton2", "淘宝网", &SupportWindow::openTaobaoHome},
    {Control::PaipaiButton, "spSkinButton3", "拍拍网", &SupportWindow::openPaipaiHome},
    {Control::TaobaoLink, "Label1"},
    {Control::PaipaiLink, "Label2"},
    {Control::Back, "spSkinButton1", "返回", &SupportWindow::back},
};

// Makes a label that shows caption as an HTML link to address; both are escaped, so a "&", "<" or
// quote in them cannot break the markup.
QLabel *linkLabel(QWidget *parent, Control control, const QString &caption, const QString &address)
{
    auto *label = named(controls, control, new QLabel(parent));
    label->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                       .arg(address.toHtmlEscaped(), caption.toHtmlEscaped()));
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With external opening off, a click only emits linkActivated, so each link goes through
    // openPage and its failure notice.
    label->setOpenExternalLinks(false);
    return label;
}

} // namespace

SupportWindow::SupportWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Formzxbz"));
    setWindowTitle(QStringLiteral("在线技术支持"));

    auto *intro =
        new QLabel(QStringLiteral("订单采集、自动发货等操作请以淘宝网、拍拍网卖家中心的页面为准。\n"
                                  "点击下面的按钮或链接，用系统默认的浏览器打开网页。"),
                   this);
    intro->setWordWrap(true);
    intro->setFixedWidth(360);

    auto *taobao = makeButton(controls, Control::TaobaoButton, this);
    auto *paipai = makeButton(controls, Control::PaipaiButton, this);
    auto *back = makeButton(controls, Control::Back, this);

    auto *links = new QVBoxLayout;
    // Each link's caption is its own address, so the label shows the address it opens.
    QLabel *labels[] = {
        linkLabel(this, Control::TaobaoLink, Marketplace::taobaoHome(), Marketplace::taobaoHome()),
        linkLabel(this, Control::PaipaiLink, Marketplace::paipaiHome(), Marketplace::paipaiHome())};
    for (QLabel *label : labels) {
        links->addWidget(label);
        // openPage is static, so the lambda captures nothing from the window.
        connectGuarded(label, &QLabel::linkActivated, this,
                       [](const QString &address) { openPage(address); });
    }

    auto *pages = new QHBoxLayout;
    pages->addWidget(taobao);
    pages->addWidget(paipai);
    pages->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(back);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(pages);
    layout->addLayout(links);
    layout->addLayout(buttons);
    // The dialog takes the size the layout needs and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void SupportWindow::openPage(const QString &address)
{
    // Any nonzero result from ShellOpen counts as a failure.
    if (ShellOpen(address) != 0)
        Prompter::instance().notice(ProgramTitle::mainProgram(),
                                    QStringLiteral("无法打开网页：") + address);
}

void SupportWindow::openTaobaoHome()
{
    openPage(Marketplace::taobaoHome());
}

void SupportWindow::openPaipaiHome()
{
    openPage(Marketplace::paipaiHome());
}

void SupportWindow::back()
{
    reject();
}

#include "formzxbz.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "handlerguard.h"
#include "marketplace.h"
#include "programtitles.h"
#include "prompter.h"
#include "shell.h"

namespace {

QLabel *linkLabel(QWidget *parent, const char *name, const QString &caption, const QString &address)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                       .arg(address.toHtmlEscaped(), caption.toHtmlEscaped()));
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setOpenExternalLinks(false);
    return label;
}

} // namespace

TFormzxbz::TFormzxbz(QWidget *parent)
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

    auto *taobao = new QPushButton(QStringLiteral("淘宝网"), this);
    taobao->setObjectName(QStringLiteral("spSkinButton2"));
    taobao->setAutoDefault(false);
    auto *paipai = new QPushButton(QStringLiteral("拍拍网"), this);
    paipai->setObjectName(QStringLiteral("spSkinButton3"));
    paipai->setAutoDefault(false);
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("spSkinButton1"));
    back->setAutoDefault(false);

    auto *links = new QVBoxLayout;
    QLabel *labels[] = {
        linkLabel(this, "Label1", Marketplace::taobaoHome(), Marketplace::taobaoHome()),
        linkLabel(this, "Label2", Marketplace::paipaiHome(), Marketplace::paipaiHome())};
    for (QLabel *label : labels) {
        links->addWidget(label);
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
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connectGuarded(taobao, &QPushButton::clicked, this, &TFormzxbz::spSkinButton2Click);
    connectGuarded(paipai, &QPushButton::clicked, this, &TFormzxbz::spSkinButton3Click);
    connectGuarded(back, &QPushButton::clicked, this, &TFormzxbz::spSkinButton1Click);
}

void TFormzxbz::openPage(const QString &address)
{
    if (ShellOpen(address) != 0)
        Prompter::instance().notice(ProgramTitle::mainProgram(),
                                    QStringLiteral("无法打开网页：") + address);
}

void TFormzxbz::spSkinButton2Click()
{
    openPage(Marketplace::taobaoHome());
}

void TFormzxbz::spSkinButton3Click()
{
    openPage(Marketplace::paipaiHome());
}

void TFormzxbz::spSkinButton1Click()
{
    reject();
}

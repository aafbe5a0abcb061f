#include "formiesz.h"

#include <cstdio>

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "browserversion.h"
#include "captureinstall.h"
#include "dbware.h"
#include "handlerguard.h"
#include "programtitles.h"
#include "prompter.h"
#include "registry.h"

namespace {

void tell(const QString &text)
{
    Prompter::instance().notice(ProgramTitle::mainProgram(), text);
}

} // namespace

TFormIESZ::TFormIESZ(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormIESZ"));
    setWindowTitle(QStringLiteral("IE菜单设置"));
    auto *grid = new QGridLayout;
    grid->addWidget(addButton("spSkinButton12", QStringLiteral("加载IE右键菜单"),
                              &TFormIESZ::spSkinButton12Click),
                    0, 0);
    grid->addWidget(addButton("spSkinButton1", QStringLiteral("删除IE右键菜单"),
                              &TFormIESZ::spSkinButton1Click),
                    0, 1);
    grid->addWidget(
        addButton("spSkinButton3", QStringLiteral("设置为IE7以上"), &TFormIESZ::spSkinButton3Click),
        1, 0);
    grid->addWidget(
        addButton("spSkinButton4", QStringLiteral("设置为IE7以下"), &TFormIESZ::spSkinButton4Click),
        1, 1);
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("spSkinButton2"));
    connect(back, &QPushButton::clicked, this, &QDialog::close);
    grid->addWidget(back, 2, 1);
    auto *hint =
        new QLabel(QStringLiteral("提示：如果您选择在发货页，只能采集到一个订单，那么请您根据您的\n"
                                  "IE版本点击上面两上对应的按钮进行设置！"),
                   this);
    hint->setObjectName(QStringLiteral("hint"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(hint);

    // The pop-up menu offers the version settings too.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *ie7 = new QAction(QStringLiteral("修改注册表为IE7以上"), this);
    ie7->setObjectName(QStringLiteral("IE71"));
    auto *ie6 = new QAction(QStringLiteral("修改注册表为IE6以下"), this);
    ie6->setObjectName(QStringLiteral("IE61"));
    connectGuarded(ie7, &QAction::triggered, this, [this] { spSkinButton3Click(); });
    connectGuarded(ie6, &QAction::triggered, this, [this] { spSkinButton4Click(); });
    addAction(ie7);
    addAction(ie6);
}

void TFormIESZ::open(QWidget *owner)
{
    TFormIESZ window(owner);
    window.exec();
}

QPushButton *TFormIESZ::addButton(const char *name, const QString &caption,
                                  void (TFormIESZ::*handler)())
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    connectGuarded(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    return button;
}

void TFormIESZ::spSkinButton12Click()
{
    // A newer capture program reaches the capture folder only this way.
    CaptureInstall::copyProgram(true);
    CaptureInstall::writeMenuEntry();
    QString error;
    const int result = CaptureInstall::registerLibrary(&error);
    if (result != 0) {
        tell(error.isEmpty() ? QStringLiteral("右键菜单注册失败（返回值 %1）。").arg(result)
                             : QStringLiteral("右键菜单注册失败：") + error);
        return;
    }
    tell(QStringLiteral("添加成功！"));
    close();
}

void TFormIESZ::spSkinButton1Click()
{
    if (!Prompter::instance().ask(QStringLiteral("询问"), QStringLiteral("您确定要删除吗?")))
        return;
    try {
        CaptureInstall::deleteMenuEntry();
    } catch (const RegistryError &error) {
        // The entry goes with the next try; the library is still asked to let go.
        std::fprintf(stderr, "%s\n", error.message().toUtf8().constData());
    }
    CaptureInstall::unregisterLibrary();
    tell(QStringLiteral("删除成功！"));
    close();
}

void TFormIESZ::spSkinButton3Click()
{
    setBrowserVersion(QStringLiteral("8"), 8.0);
}

void TFormIESZ::spSkinButton4Click()
{
    setBrowserVersion(QStringLiteral("6"), 6.0);
}

void TFormIESZ::setBrowserVersion(const QString &text, double version)
{
    try {
        Registry::setValue(QString::fromLatin1(BrowserVersionKey), QStringLiteral("IE"), text);
    } catch (const RegistryError &error) {
        tell(QStringLiteral("浏览器版本没有设置：") + error.message());
        return;
    }
    dbware().ieVersion = version;
    tell(QStringLiteral("设置成功！"));
}
